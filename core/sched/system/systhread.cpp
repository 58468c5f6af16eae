/*
 * Wraps POSIX threads, mutexes, conditions, keys and named semaphores behind opaque handles,
 * mostly answering 0 for success. A new thread runs through a common start routine that applies
 * its priority, sets floating-point mode and calls the given function. Thread-kind marks live in
 * thread-local storage, and the main-thread answer is cached per thread against a shared count
 * that rises on each recording. Critical regions are recursive mutexes, with one global region
 * behind the null handle.
 */
#include "core/sched/system/systhread.h"

#include "core/symbols/utils/mach_timeconstraint_utils.h"
#include "zov/logging.h"
#include "zov/post.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

// Handles carry the bytes of the pthread_t itself, copied with memcpy, so nothing is allocated for
// them or has to be freed.
static_assert(sizeof(pthread_t) <= sizeof(t_systhread), "a thread fits its handle");

ZOV_LOCAL_TLS constinit thread_local intptr_t t_istimerthread = 0;
ZOV_LOCAL_TLS constinit thread_local intptr_t t_isaudiothread = 0;
ZOV_LOCAL_TLS constinit thread_local intptr_t t_inaudioperform = 0;
std::atomic<uint32_t> g_systhread_mainepoch{0};
// This count and the shared one both start at 0, so until a main thread is recorded each thread
// finds them equal and answers no from the cached false.
ZOV_LOCAL_TLS constinit thread_local uint32_t t_mainepoch = 0;
ZOV_LOCAL_TLS constinit thread_local bool t_ismain = false;

namespace {

std::atomic<pthread_t> s_systhread_mainthread{};
std::atomic<bool> s_systhread_mainthread_set{false};

// Static, so lazy creation works even before core start-up has run.
pthread_mutex_t s_systhread_newlock_mutex = PTHREAD_MUTEX_INITIALIZER;

std::atomic<pthread_mutex_t *> s_global_critical{nullptr};
pthread_mutex_t s_global_critical_standin = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

std::atomic<void (*)()> s_timerthread_exit{nullptr};

constexpr long kPriorityLowest = -30;
constexpr long kPriorityHighest = 30;

// What a new thread needs before it calls its function.
struct systhread_start {
    method fn;
    void *arg;
    int32_t priority;
};

t_systhread to_handle(pthread_t t)
{
    t_systhread h = nullptr;
    std::memcpy(&h, &t, sizeof t);
    return h;
}

pthread_t from_handle(t_systhread h)
{
    pthread_t t{};
    std::memcpy(&t, &h, sizeof t);
    return t;
}

pthread_mutex_t *as_mutex(void *x)
{
    return static_cast<pthread_mutex_t *>(x);
}

pthread_mutex_t *critical_resolve(t_critical x)
{
    // Null and the all-ones value both stand for the global region; other values are a mutex of
    // their own.
    if (x && x != reinterpret_cast<t_critical>(~uintptr_t(0)))
        return as_mutex(x);
    pthread_mutex_t *global = s_global_critical.load(std::memory_order_acquire);
    return global ? global : &s_global_critical_standin;
}

// Keys are stored one above the system's key, so that 0 means "no key".
bool key_native(t_systhread_key key, pthread_key_t *out)
{
    if (key == 0)
        return false;
    *out = static_cast<pthread_key_t>(key - 1);
    return true;
}

// Returns -1 when memory runs out and otherwise the system's error number; out is written on
// success alone.
long mutex_make(pthread_mutex_t **out, int type)
{
    auto *m = static_cast<pthread_mutex_t *>(sysmem_newptrclear(sizeof(pthread_mutex_t)));
    if (!m)
        return -1;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, type);
    int err = pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
    if (err) {
        sysmem_freeptr(m);
        return err;
    }
    *out = m;
    return 0;
}

int mutex_type(long flags)
{
    // Recursive wins when both flags are given.
    if (flags & SYSTHREAD_MUTEX_RECURSIVE)
        return PTHREAD_MUTEX_RECURSIVE;
    if (flags & SYSTHREAD_MUTEX_ERRORCHECK)
        return PTHREAD_MUTEX_ERRORCHECK;
    return PTHREAD_MUTEX_NORMAL;
}

void *systhread_threadproc(void *p)
{
    auto *start = static_cast<systhread_start *>(p);
    auto fn = reinterpret_cast<void *(*)(void *)>(start->fn);
    void *arg = start->arg;
    int32_t priority = start->priority;
    // The fields were copied out first, so the block can go before the function runs, which may
    // last as long as the program.
    sysmem_freeptr(start);

    // Priority 0 leaves the scheduling the thread was created with.
    if (priority)
        systhread_setpriority(systhread_self(), priority);
    // The floating-point mode belongs to each thread, so it is set here before any user code
    // computes.
    systhread_eliminatedenormals();
    void *result = fn(arg);
    // This point is reached when the function returns. A thread that ends through systhread_exit
    // does not come back here, and the hook is not called for it.
    if (systhread_istimerthread()) {
        if (auto hook = s_timerthread_exit.load(std::memory_order_acquire))
            hook();
    }
    return result;
}

} // namespace

void systhread_init()
{
    systhread_recordmainthread();
}

void systhread_shutdown() {}

void systhread_recordmainthread()
{
    // The order matters: identity, then flag, then count. A thread that sees the new count also
    // sees the new identity; were the count raised first, it could cache the old answer under the
    // new number.
    s_systhread_mainthread.store(pthread_self(), std::memory_order_release);
    s_systhread_mainthread_set.store(true, std::memory_order_release);
    g_systhread_mainepoch.fetch_add(1, std::memory_order_acq_rel);
}

long systhread_ismainthread_refresh(uint32_t epoch)
{
    // A pthread_t has no value that means none, hence the separate flag.
    bool main = s_systhread_mainthread_set.load(std::memory_order_acquire) &&
                pthread_equal(pthread_self(), s_systhread_mainthread.load(std::memory_order_acquire));
    t_ismain = main;
    // The count stored is the one the caller read, not a fresh one. If another recording slips in
    // meanwhile, the next call sees a difference and looks again.
    t_mainepoch = epoch;
    return main ? 1 : 0;
}

void systhread_marktimerthread()
{
    t_istimerthread = 1;
}

void systhread_set_timerthread_exit(void (*fn)())
{
    s_timerthread_exit.store(fn, std::memory_order_release);
}

void critical_setglobal(t_systhread_mutex poll_mutex)
{
    // A global region must not be held across this call, because its exit would then unlock a
    // different mutex from the one that was locked.
    s_global_critical.store(as_mutex(poll_mutex), std::memory_order_release);
}

int systhread_priority_to_native(long priority, int lowest, int highest)
{
    if (priority < kPriorityLowest)
        priority = kPriorityLowest;
    if (priority > kPriorityHighest)
        priority = kPriorityHighest;
    // Maps -30..30 linearly and cuts off the fraction. For a native range of 1 to 99, priority 0
    // gives t = 0.5 and 50, while 15 gives t = 0.75 and 74.5, which becomes 74.
    double t = double(priority - kPriorityLowest) / double(kPriorityHighest - kPriorityLowest);
    return static_cast<int>(t * highest + (1.0 - t) * lowest);
}

// A policy whose range is a single value (the normal Linux policy) has no
// scale to map back onto; its one priority reads as the default.
long systhread_priority_from_native(int native, int lowest, int highest)
{
    if (highest <= lowest)
        return 0;
    // The inverse also cuts toward zero, so a round trip can lose a step: 74 in 1 to 99 gives
    // about 14.69 and reads as 14, though 15 was set.
    double t = double(native - lowest) / double(highest - lowest);
    return static_cast<long>(kPriorityHighest * t + kPriorityLowest * (1.0 - t));
}

extern "C" {

// Stack size and flags have no effect here. Each thread starts joinable, so it needs one
// systhread_join or systhread_detach.
long systhread_create(method entryproc, void *arg, long stacksize, long priority, long flags,
                      t_systhread *thread)
{
    (void)stacksize;
    (void)flags;
    if (!entryproc || !thread)
        return -1;
    auto *start = static_cast<systhread_start *>(sysmem_newptr(sizeof(systhread_start)));
    if (!start)
        return -1;
    start->fn = entryproc;
    start->arg = arg;
    start->priority = static_cast<int32_t>(priority);
    pthread_t t;
    // The new thread may run before the handle is stored for the caller, so its function should
    // ask systhread_self instead of reading that variable.
    int err = pthread_create(&t, nullptr, systhread_threadproc, start);
    if (err) {
        sysmem_freeptr(start);
        return err;
    }
    *thread = to_handle(t);
    return 0;
}

long systhread_join(t_systhread thread, unsigned int *retval)
{
    if (!thread)
        return -1;
    void *result = nullptr;
    int err = pthread_join(from_handle(thread), &result);
    // The low 32 bits of the result are kept: a thread that leaves with systhread_exit(-1) reports
    // 4294967295.
    if (!err && retval)
        *retval = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(result));
    return err;
}

// The system has a timed join of its own, which leaves a thread that runs on
// joinable; a helper thread that joins on our behalf could not.
long systhread_timedjoin(t_systhread thread, unsigned int *retval, long timeout_ms)
{
    if (!thread)
        return -1;
    // A negative timeout counts as zero, which just asks whether the thread has already ended.
    if (timeout_ms < 0)
        timeout_ms = 0;
    timespec deadline;
    // pthread_timedjoin_np takes an absolute time on the realtime clock, not a duration.
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += timeout_ms / 1000;
    deadline.tv_nsec += (timeout_ms % 1000) * 1000000L;
    // The nanoseconds must stay below one second or the call is refused. With 800 ms on the clock
    // and a timeout of 1500 ms, the sum is 1 s and 1300 ms, carried over to 2 s and 300 ms.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    void *result = nullptr;
    if (pthread_timedjoin_np(from_handle(thread), &result, &deadline) != 0)
        return SYSTHREAD_TIMEDOUT;
    if (retval)
        *retval = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(result));
    return 0;
}

long systhread_detach(t_systhread thread)
{
    if (!thread)
        return -1;
    return pthread_detach(from_handle(thread));
}

void systhread_exit(long status)
{
    pthread_exit(reinterpret_cast<void *>(static_cast<intptr_t>(status)));
}

t_systhread systhread_self(void)
{
    return to_handle(pthread_self());
}

long systhread_equal(t_systhread a, t_systhread b)
{
    return pthread_equal(from_handle(a), from_handle(b)) ? 1 : 0;
}

// Positive times are milliseconds and negative ones microseconds, so -250 sleeps for 250
// microseconds. Zero returns at once. The smallest long has no positive counterpart, so the
// largest long replaces it.
void systhread_sleep(long time)
{
    if (time > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(time));
    else if (time < 0)
        std::this_thread::sleep_for(std::chrono::microseconds(time == LONG_MIN ? LONG_MAX : -time));
}

// The system limits thread names to 15 bytes; longer names are cut.
void systhread_set_name(const char *name)
{
    if (!name)
        return;
    // The system rejects a name that is too long instead of shortening it, so without the cut the
    // thread would get no name. For example, sysprocesswatcher becomes sysprocesswatch.
    char cut[16];
    std::strncpy(cut, name, sizeof cut - 1);
    cut[sizeof cut - 1] = 0;
    pthread_setname_np(pthread_self(), cut);
}

long systhread_setpriority(t_systhread thread, long priority)
{
    if (!thread)
        return -1;
    pthread_t t = from_handle(thread);
    int policy;
    sched_param param;
    int err = pthread_getschedparam(t, &policy, &param);
    if (err)
        return err;
    // The policy is kept and the priority scaled to its range. Under the normal Linux policy that
    // range is 0 to 0, so each priority maps to 0.
    param.sched_priority =
        systhread_priority_to_native(priority, sched_get_priority_min(policy), sched_get_priority_max(policy));
    return pthread_setschedparam(t, policy, &param);
}

long systhread_getpriority(t_systhread thread)
{
    if (!thread)
        return 0;
    int policy;
    sched_param param;
    // A failed query gives 0, the same as the default priority.
    if (pthread_getschedparam(from_handle(thread), &policy, &param))
        return 0;
    return systhread_priority_from_native(param.sched_priority, sched_get_priority_min(policy),
                                          sched_get_priority_max(policy));
}

void systhread_setrealtime(double period, double computation, double constraint)
{
    auto ns = [](double ms) -> uint64_t {
        double v = ms * 1000000.0;
        // Converting a double outside the integer's range is undefined, so such values, and NaN,
        // which fails both comparisons, become 0. The bound lies just under 2 to the 64th; 1.5 ms
        // gives 1500000.
        return v > 0 && v < 1.8e19 ? static_cast<uint64_t>(v) : 0;
    };
    if (mach_set_realtime(ns(period), ns(computation), ns(constraint)) != 0)
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "systhread_setrealtime(%.3f, %.3f, %.3f): failed", period,
                      computation, constraint);
    mach_dump_realtime_constraints("mactimer");
}

void systhread_eliminatedenormals(void)
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr(_mm_getcsr() | 0x8040); // flush-to-zero and denormals-are-zero
#elif defined(__aarch64__)
    uint64_t fpcr;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    // Bit 24 is the flush-to-zero bit; the other bits keep their values.
    __asm__ volatile("msr fpcr, %0" ::"r"(fpcr | (uint64_t(1) << 24)));
#endif
}

long systhread_terminate(void)
{
    return 0;
}

long systhread_ismainthread(void)
{
    return systhread_ismainthread_inline();
}

long systhread_istimerthread(void)
{
    return systhread_istimerthread_inline();
}

void systhread_markasaudiothread_begin(void)
{
    // A count rather than a flag, so that marked stretches can nest. Begin and end must pair up on
    // the same thread.
    ++t_isaudiothread;
}

void systhread_markasaudiothread_end(void)
{
    --t_isaudiothread;
}

long systhread_isaudiothread(void)
{
    return t_isaudiothread ? 1 : 0;
}

void systhread_inaudioperform_begin(void)
{
    ++t_inaudioperform;
}

void systhread_inaudioperform_end(void)
{
    --t_inaudioperform;
}

long systhread_inaudioperform(void)
{
    return systhread_inaudioperform_inline();
}

long systhread_key_create(t_systhread_key *key, void (*destructor)(void *))
{
    // With no destructor, nothing releases a thread's value when the thread ends; whoever stored
    // it has to do so.
    if (destructor) {
        error("systhread_key_create: destructor must be NULL!");
        return -1;
    }
    if (!key)
        return -1;
    pthread_key_t k;
    int err = pthread_key_create(&k, nullptr);
    if (err)
        return err;
    *key = static_cast<t_systhread_key>(k) + 1;
    return 0;
}

long systhread_key_delete(t_systhread_key key)
{
    pthread_key_t k;
    if (!key_native(key, &k))
        return -1;
    return pthread_key_delete(k);
}

void *systhread_getspecific(t_systhread_key key)
{
    pthread_key_t k;
    if (!key_native(key, &k))
        return nullptr;
    return pthread_getspecific(k);
}

long systhread_setspecific(t_systhread_key key, const void *value)
{
    pthread_key_t k;
    if (!key_native(key, &k))
        return -1;
    return pthread_setspecific(k, value);
}

long systhread_mutex_new(t_systhread_mutex *pmutex, long flags)
{
    if (!pmutex)
        return -1;
    pthread_mutex_t *m = nullptr;
    long err = mutex_make(&m, mutex_type(flags));
    if (err)
        return err;
    *pmutex = m;
    return 0;
}

long systhread_mutex_free(t_systhread_mutex mutex)
{
    if (!mutex)
        return -1;
    // The mutex must be unlocked and out of use, since its memory is released right after.
    int err = pthread_mutex_destroy(as_mutex(mutex));
    sysmem_freeptr(mutex);
    return err;
}

long systhread_mutex_lock(t_systhread_mutex mutex)
{
    return mutex ? pthread_mutex_lock(as_mutex(mutex)) : -1;
}

long systhread_mutex_unlock(t_systhread_mutex mutex)
{
    return mutex ? pthread_mutex_unlock(as_mutex(mutex)) : -1;
}

long systhread_mutex_trylock(t_systhread_mutex mutex)
{
    return mutex ? pthread_mutex_trylock(as_mutex(mutex)) : -1;
}

// The slot is read again under the creation lock: a second thread that found
// it empty must lock the first thread's mutex, not make another.
long systhread_mutex_newlock(t_systhread_mutex *pmutex, long flags)
{
    if (!pmutex)
        return -1;
    // The caller's slot is a plain variable, viewed as atomic here. It must hold null before the
    // first call.
    std::atomic_ref<t_systhread_mutex> slot(*pmutex);
    t_systhread_mutex m = slot.load(std::memory_order_acquire);
    if (!m) {
        pthread_mutex_lock(&s_systhread_newlock_mutex);
        m = slot.load(std::memory_order_acquire);
        if (!m) {
            // The flags matter just for the call that creates the mutex; later callers lock
            // whatever kind is there.
            long err = systhread_mutex_new(&m, flags);
            if (err) {
                pthread_mutex_unlock(&s_systhread_newlock_mutex);
                return err;
            }
            // The release store comes after the mutex is initialised, so a thread that finds the
            // pointer without the creation lock sees a finished mutex.
            slot.store(m, std::memory_order_release);
        }
        pthread_mutex_unlock(&s_systhread_newlock_mutex);
    }
    // Locked after the creation lock is let go, so waiting for a busy mutex does not hold up the
    // creation of others.
    return systhread_mutex_lock(m);
}

void critical_new(t_critical *pcritical)
{
    if (!pcritical)
        return;
    // A failed creation leaves null, which enter and exit take as the global region, so callers
    // still exclude each other, only more broadly.
    pthread_mutex_t *m = nullptr;
    *pcritical = mutex_make(&m, PTHREAD_MUTEX_RECURSIVE) ? nullptr : m;
}

void critical_free(t_critical critical)
{
    if (!critical || critical_resolve(critical) != as_mutex(critical))
        return;
    pthread_mutex_destroy(as_mutex(critical));
    sysmem_freeptr(critical);
}

void critical_enter(t_critical critical)
{
    // The mutex is recursive, so a thread may enter again, and each enter needs its own exit.
    pthread_mutex_lock(critical_resolve(critical));
}

void critical_exit(t_critical critical)
{
    pthread_mutex_unlock(critical_resolve(critical));
}

long critical_tryenter(t_critical critical)
{
    return pthread_mutex_trylock(critical_resolve(critical)) ? -1 : 0;
}

long systhread_cond_new(t_systhread_cond *pcond, long flags)
{
    (void)flags;
    if (!pcond)
        return -1;
    auto *c = static_cast<pthread_cond_t *>(sysmem_newptrclear(sizeof(pthread_cond_t)));
    if (!c)
        return -1;
    int err = pthread_cond_init(c, nullptr);
    if (err) {
        sysmem_freeptr(c);
        return err;
    }
    *pcond = c;
    return 0;
}

long systhread_cond_free(t_systhread_cond cond)
{
    if (!cond)
        return -1;
    int err = pthread_cond_destroy(static_cast<pthread_cond_t *>(cond));
    sysmem_freeptr(cond);
    return err;
}

long systhread_cond_wait(t_systhread_cond cond, t_systhread_mutex mutex)
{
    if (!cond || !mutex)
        return -1;
    // The caller must hold the mutex, which is released during the wait and held again on return.
    // Wakeups can come without a signal, so the condition has to be tested in a loop.
    return pthread_cond_wait(static_cast<pthread_cond_t *>(cond), as_mutex(mutex));
}

long systhread_cond_signal(t_systhread_cond cond)
{
    return cond ? pthread_cond_signal(static_cast<pthread_cond_t *>(cond)) : -1;
}

long systhread_cond_broadcast(t_systhread_cond cond)
{
    return cond ? pthread_cond_broadcast(static_cast<pthread_cond_t *>(cond)) : -1;
}

// O_EXCL after the unlink: the semaphore made here starts from the given
// count even when another process races to create the same name.
long syssem_create(t_syssem *psem, const char *name, long unused, long count)
{
    (void)unused;
    if (!psem || !name || count < 0)
        return -1;
    sem_unlink(name);
    sem_t *s = sem_open(name, O_CREAT | O_EXCL, 0666, static_cast<unsigned>(count));
    if (s == SEM_FAILED)
        return -1;
    *psem = s;
    return 0;
}

long syssem_open(t_syssem *psem, const char *name)
{
    if (!psem || !name)
        return -1;
    // Without the create flag this fails when no semaphore has the name.
    sem_t *s = sem_open(name, 0);
    if (s == SEM_FAILED)
        return -1;
    *psem = s;
    return 0;
}

long syssem_close(t_syssem sem)
{
    if (!sem)
        return 0;
    // Closing ends this process's use but leaves the name in place, so others can still open the
    // semaphore.
    return sem_close(static_cast<sem_t *>(sem)) ? -1 : 0;
}

long syssem_wait(t_syssem sem)
{
    if (!sem)
        return -1;
    int r;
    // A signal handler can interrupt the wait before the count was taken, so EINTR starts it
    // again; other errors end the loop and give -1.
    while ((r = sem_wait(static_cast<sem_t *>(sem))) != 0 && errno == EINTR) {
    }
    return r ? -1 : 0;
}

long syssem_trywait(t_syssem sem)
{
    if (!sem)
        return -1;
    // A count of zero and a real error both give -1.
    return sem_trywait(static_cast<sem_t *>(sem)) ? -1 : 0;
}

long syssem_post(t_syssem sem)
{
    if (!sem)
        return -1;
    return sem_post(static_cast<sem_t *>(sem)) ? -1 : 0;
}

void sysatomic_memorybarrier(void)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

}
