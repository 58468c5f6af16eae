/*
 * Makes reader-writer locks of two kinds and sends each operation through the table that a lock's
 * record starts with. The dispatching functions fetch that table, answer -1 for a null lock and
 * otherwise return what the kind's function returns. One kind hands the work to pthread; the other
 * keeps atomic counts of readers and writers, with a mutex to hold writers apart. That second kind
 * depends on order: each side raises its own count before it looks at the other's. Its waits go
 * through backoff and can end at a spin-time limit. A lock has to be out of use before it is
 * freed.
 */
#include "core/sched/system/rwlock.h"

#include "zov/sysmem.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <pthread.h>
#include <thread>

namespace {

// The table pointer has to stay the first member: ops_of reads it through rwlock_record before the
// kind is known.
struct pthread_rwlock_record {
    const systhread_rwlock_ops *ops;
    pthread_rwlock_t lock;
};

// writers is raised only under writer_mutex, so with matched calls it is 0 or 1. readers also
// counts threads that are just probing for a writer, so it can briefly exceed the number of actual
// holders.
struct lite_rwlock_record {
    const systhread_rwlock_ops *ops;
    std::atomic<double> spintime; // ms; 0 or less waits without a limit
    std::atomic<int32_t> readers;
    std::atomic<int32_t> writers;
    t_systhread_mutex writer_mutex;
};
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t), "atomic counters keep their width");
static_assert(sizeof(std::atomic<double>) == sizeof(double), "the spin time keeps its width");

// Every record begins with its kind's table.
struct rwlock_record {
    const systhread_rwlock_ops *ops;
};

// The tables are engine blocks made once; without them no lock can work.
const systhread_rwlock_ops *make_table(const systhread_rwlock_ops &entries)
{
    auto *t = static_cast<systhread_rwlock_ops *>(sysmem_newptr(sizeof(systhread_rwlock_ops)));
    if (!t)
        std::abort();
    *t = entries;
    return t;
}

const systhread_rwlock_ops *pthread_table()
{
    // C++ runs the initialiser of a local static once even when several threads arrive together,
    // so all locks of this kind share one table. The entries are positional and must follow the
    // member order of systhread_rwlock_ops; the two nulls make the spin-time dispatchers answer
    // -1.
    static const systhread_rwlock_ops *t = make_table({
        systhread_pthread_rwlock_rdlock,
        systhread_pthread_rwlock_tryrdlock,
        systhread_pthread_rwlock_rdunlock,
        systhread_pthread_rwlock_wrlock,
        systhread_pthread_rwlock_trywrlock,
        systhread_pthread_rwlock_wrunlock,
        systhread_pthread_rwlock_free,
        nullptr,
        nullptr,
    });
    return t;
}

const systhread_rwlock_ops *lite_table()
{
    static const systhread_rwlock_ops *t = make_table({
        systhread_lite_rwlock_rdlock,
        systhread_lite_rwlock_tryrdlock,
        systhread_lite_rwlock_rdunlock,
        systhread_lite_rwlock_wrlock,
        systhread_lite_rwlock_trywrlock,
        systhread_lite_rwlock_wrunlock,
        systhread_lite_rwlock_free,
        systhread_lite_rwlock_setspintime,
        systhread_lite_rwlock_getspintime,
    });
    return t;
}

// The lock must be non-null and of the pthread kind; neither is checked here. The dispatchers turn
// null away before they get this far.
pthread_rwlock_t *native(t_systhread_rwlock lock)
{
    return &static_cast<pthread_rwlock_record *>(lock)->lock;
}

lite_rwlock_record *lite(t_systhread_rwlock lock)
{
    return static_cast<lite_rwlock_record *>(lock);
}

const systhread_rwlock_ops *ops_of(t_systhread_rwlock lock)
{
    return lock ? static_cast<rwlock_record *>(lock)->ops : nullptr;
}

// A waiter spins briefly, then yields, then sleeps in short steps, so a
// long wait does not take a core from the thread it waits for.
class backoff {
public:
    // The first 64 calls spin, the next 192 yield and later ones sleep 50 microseconds. The count
    // lasts as long as the object, so a reader that retries goes on from the stage it had reached.
    void pause()
    {
        if (n_ < 64) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else if (n_ < 256) {
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        ++n_;
    }

private:
    unsigned n_ = 0;
};

// The spin-time limit of one wait, taken from the steady clock.
class deadline {
public:
    // A limit of 2.5 ends the wait 2.5 ms after construction. With 0 or less the clock is not read
    // at all and passed() stays false.
    explicit deadline(double spintime_ms) : limited_(spintime_ms > 0)
    {
        if (limited_)
            end_ = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double, std::milli>(spintime_ms));
    }
    bool passed() const { return limited_ && std::chrono::steady_clock::now() > end_; }

private:
    bool limited_;
    std::chrono::steady_clock::time_point end_;
};

} // namespace

extern "C" {

// Returns 0 with the lock in *plock, or a nonzero value with *plock null. An unknown kind or lack
// of memory gives -1; a failed pthread or mutex creation gives that call's own error.
long systhread_rwlock_new(t_systhread_rwlock *plock, long kind)
{
    if (!plock)
        return -1;
    if (kind == SYSTHREAD_RWLOCK_NORMAL) {
        auto *x = static_cast<pthread_rwlock_record *>(sysmem_newptrclear(sizeof(pthread_rwlock_record)));
        if (!x) {
            *plock = nullptr;
            return -1;
        }
        x->ops = pthread_table();
        int err = pthread_rwlock_init(&x->lock, nullptr);
        if (err) {
            sysmem_freeptr(x);
            *plock = nullptr;
            return err;
        }
        *plock = x;
        return 0;
    }
    if (kind == SYSTHREAD_RWLOCK_LITE) {
        auto *x = static_cast<lite_rwlock_record *>(sysmem_newptrclear(sizeof(lite_rwlock_record)));
        if (!x) {
            *plock = nullptr;
            return -1;
        }
        x->ops = lite_table();
        // The record is raw zeroed memory, so placement new is what starts the lifetime of the
        // atomics. The spin time of 0 means that a new lock waits without a limit.
        new (&x->spintime) std::atomic<double>(0.0);
        new (&x->readers) std::atomic<int32_t>(0);
        new (&x->writers) std::atomic<int32_t>(0);
        long err = systhread_mutex_new(&x->writer_mutex, SYSTHREAD_MUTEX_NORMAL);
        if (err) {
            sysmem_freeptr(x);
            *plock = nullptr;
            return err;
        }
        *plock = x;
        return 0;
    }
    *plock = nullptr;
    return -1;
}

// The record is released even when the kind's own free reports an error, so the lock is gone
// whatever comes back and the call must not be repeated.
long systhread_rwlock_free(t_systhread_rwlock lock)
{
    const systhread_rwlock_ops *ops = ops_of(lock);
    if (!ops)
        return -1;
    long err = ops->free(lock);
    sysmem_freeptr(lock);
    return err;
}

long systhread_rwlock_rdlock(t_systhread_rwlock lock)
{
    const systhread_rwlock_ops *ops = ops_of(lock);
    return ops ? ops->rdlock(lock) : -1;
}

long systhread_rwlock_tryrdlock(t_systhread_rwlock lock)
{
    const systhread_rwlock_ops *ops = ops_of(lock);
    return ops ? ops->tryrdlock(lock) : -1;
}

long systhread_rwlock_rdunlock(t_systhread_rwlock lock)
{
    const systhread_rwlock_ops *ops = ops_of(lock);
    return ops ? ops->rdunlock(lock) : -1;
}

long systhread_rwlock_wrlock(t_systhread_rwlock lock)
{
    const systhread_rwlock_ops *ops = ops_of(lock);
    return ops ? ops->wrlock(lock) : -1;
}

long systhread_rwlock_trywrlock(t_systhread_rwlock lock)
{
    const systhread_rwlock_ops *ops = ops_of(lock);
    return ops ? ops->trywrlock(lock) : -1;
}

long systhread_rwlock_wrunlock(t_systhread_rwlock lock)
{
    const systhread_rwlock_ops *ops = ops_of(lock);
    return ops ? ops->wrunlock(lock) : -1;
}

long systhread_rwlock_setspintime(t_systhread_rwlock lock, double spintime_ms)
{
    const systhread_rwlock_ops *ops = ops_of(lock);
    return ops && ops->setspintime ? ops->setspintime(lock, spintime_ms) : -1;
}

long systhread_rwlock_getspintime(t_systhread_rwlock lock, double *spintime_ms)
{
    const systhread_rwlock_ops *ops = ops_of(lock);
    return ops && ops->getspintime ? ops->getspintime(lock, spintime_ms) : -1;
}

// The pthread functions return the system's code unchanged: 0, or a positive error such as EBUSY
// from a try. The lite functions fail with -1, so callers should test for nonzero rather than for
// one value.
long systhread_pthread_rwlock_rdlock(t_systhread_rwlock lock)
{
    return pthread_rwlock_rdlock(native(lock));
}

long systhread_pthread_rwlock_tryrdlock(t_systhread_rwlock lock)
{
    return pthread_rwlock_tryrdlock(native(lock));
}

long systhread_pthread_rwlock_rdunlock(t_systhread_rwlock lock)
{
    return pthread_rwlock_unlock(native(lock));
}

long systhread_pthread_rwlock_wrlock(t_systhread_rwlock lock)
{
    return pthread_rwlock_wrlock(native(lock));
}

long systhread_pthread_rwlock_trywrlock(t_systhread_rwlock lock)
{
    return pthread_rwlock_trywrlock(native(lock));
}

long systhread_pthread_rwlock_wrunlock(t_systhread_rwlock lock)
{
    return pthread_rwlock_unlock(native(lock));
}

long systhread_pthread_rwlock_free(t_systhread_rwlock lock)
{
    return pthread_rwlock_destroy(native(lock));
}

// A reader that finds a writer lowers its count again while it waits: a
// writer waiting for the readers to leave can then go on, so a reader and a
// writer arriving together never wait for each other.
long systhread_lite_rwlock_rdlock(t_systhread_rwlock lock)
{
    lite_rwlock_record *x = lite(lock);
    if (!x)
        return -1;
    // Set once, before the loop, so the limit covers the whole wait across retries, and a spin
    // time changed meanwhile affects later waits only.
    deadline limit(x->spintime.load(std::memory_order_relaxed));
    backoff wait;
    for (;;) {
        // Raising readers before loading writers mirrors the writer's order. Under sequential
        // consistency at least one of two simultaneous arrivals sees the other; with weaker
        // ordering both could read 0 and enter.
        x->readers.fetch_add(1, std::memory_order_seq_cst);
        if (x->writers.load(std::memory_order_seq_cst) == 0)
            return 0;
        x->readers.fetch_sub(1, std::memory_order_seq_cst);
        while (x->writers.load(std::memory_order_seq_cst) != 0) {
            // The count is already lowered here, so a timed-out reader holds nothing and must not
            // unlock.
            if (limit.passed())
                return -1;
            wait.pause();
        }
    }
}

long systhread_lite_rwlock_tryrdlock(t_systhread_rwlock lock)
{
    lite_rwlock_record *x = lite(lock);
    if (!x)
        return -1;
    // Even a failing try shows up in readers for a moment, which can make a simultaneous
    // systhread_lite_rwlock_trywrlock fail although nobody holds the lock.
    x->readers.fetch_add(1, std::memory_order_seq_cst);
    if (x->writers.load(std::memory_order_seq_cst) == 0)
        return 0;
    x->readers.fetch_sub(1, std::memory_order_seq_cst);
    return -1;
}

long systhread_lite_rwlock_rdunlock(t_systhread_rwlock lock)
{
    lite_rwlock_record *x = lite(lock);
    if (!x)
        return -1;
    // Must match one successful read lock. An extra call would take readers to -1, and a writer
    // waits for exactly 0.
    x->readers.fetch_sub(1, std::memory_order_seq_cst);
    return 0;
}

long systhread_lite_rwlock_wrlock(t_systhread_rwlock lock)
{
    lite_rwlock_record *x = lite(lock);
    if (!x)
        return -1;
    if (systhread_mutex_lock(x->writer_mutex))
        return -1;
    // From here new readers are turned back while the present ones leave, so a steady stream of
    // readers cannot hold off the writer. A thread that still holds a read lock would be waiting
    // for itself.
    x->writers.fetch_add(1, std::memory_order_seq_cst);
    // The limit starts after the mutex is obtained, so time spent behind another writer is not
    // counted.
    deadline limit(x->spintime.load(std::memory_order_relaxed));
    backoff wait;
    while (x->readers.load(std::memory_order_seq_cst) != 0) {
        if (limit.passed()) {
            // Lowering writers lets the held-back readers in again; the mutex goes last, as in
            // systhread_lite_rwlock_wrunlock.
            x->writers.fetch_sub(1, std::memory_order_seq_cst);
            systhread_mutex_unlock(x->writer_mutex);
            return -1;
        }
        wait.pause();
    }
    return 0;
}

long systhread_lite_rwlock_trywrlock(t_systhread_rwlock lock)
{
    lite_rwlock_record *x = lite(lock);
    if (!x || systhread_mutex_trylock(x->writer_mutex))
        return -1;
    x->writers.fetch_add(1, std::memory_order_seq_cst);
    if (x->readers.load(std::memory_order_seq_cst) == 0)
        return 0;
    x->writers.fetch_sub(1, std::memory_order_seq_cst);
    systhread_mutex_unlock(x->writer_mutex);
    return -1;
}

long systhread_lite_rwlock_wrunlock(t_systhread_rwlock lock)
{
    lite_rwlock_record *x = lite(lock);
    if (!x)
        return -1;
    // Lowered while the mutex is still held. In the other order the next writer could raise the
    // count to 2 before this one had left.
    x->writers.fetch_sub(1, std::memory_order_seq_cst);
    return systhread_mutex_unlock(x->writer_mutex) ? -1 : 0;
}

long systhread_lite_rwlock_free(t_systhread_rwlock lock)
{
    lite_rwlock_record *x = lite(lock);
    if (!x)
        return -1;
    // Only the mutex is given up here; systhread_rwlock_free releases the record itself
    // afterwards.
    long err = systhread_mutex_free(x->writer_mutex);
    x->writer_mutex = nullptr;
    return err ? -1 : 0;
}

long systhread_lite_rwlock_setspintime(t_systhread_rwlock lock, double spintime_ms)
{
    lite_rwlock_record *x = lite(lock);
    if (!x)
        return -1;
    // Relaxed order is enough because the value stands alone and publishes no other data.
    x->spintime.store(spintime_ms, std::memory_order_relaxed);
    return 0;
}

long systhread_lite_rwlock_getspintime(t_systhread_rwlock lock, double *spintime_ms)
{
    lite_rwlock_record *x = lite(lock);
    if (!x || !spintime_ms)
        return -1;
    *spintime_ms = x->spintime.load(std::memory_order_relaxed);
    return 0;
}

}
