// The global scheduler's poll, the main-thread queue service, stop and
// resume, throttles, trigger functions and the console listings.
#include "core/sched/timing/sched_poll.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/eventcontext.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/sched/timing/clock_poll.h"
#include "core/sched/timing/qelem.h"
#include "core/sched/timing/sched_midi.h"
#include "core/sched/timing/scheduler.h"
#include "audio/midi/sysmidi.h"
#include "core/sched/system/systhread.h"
#include "core/sched/timing/systimer.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/itm.h"
#include "zov/kernel.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <vector>

extern "C" {
// Fires due clocks and pending MIDI packets of the global scheduler and serves the main-thread
// queue in bounded batches. sched_poll reads the timer and hands over to sched_takepoll, which
// holds the poll mutex for the whole pass but the list mutex just around list work, so clocks fire
// without the list lock. The queue services likewise drop the qelem lock around each callback. The
// stop count is shared by both paths: a poll that sees it non-zero empties the clock list and
// returns, while the queue is still served.
char g_zov_preempt = 0;
long g_zov_ouchstop = 0;
uint64_t g_zov_serialno = 1; // 0 marks a patcher that never received load-bang
long s_sched_throttle = 40;
long s_sched_qthrottle = 100;
double s_sched_slop = 25.0;
}

std::atomic<bool> g_sched_inpoll{false};

namespace {

std::atomic<bool> s_inqueue{false};
std::atomic<bool> s_closing{false};
// Only null or non-null matters here; the pointer is never followed.
std::atomic<void *> s_queuedisabled{nullptr};
std::atomic<long (*)(void)> s_shouldstop{nullptr};
std::atomic<void (*)(void)> s_triggerpoll{nullptr};
std::atomic<void (*)(void)> s_triggerdequeue{nullptr};

// Packets older than this are dispatched at the poll time.
constexpr double kStalePacket = 1000.0;

// Gives atomic access to a global that keeps its plain type, as its C declaration requires.
template <typename T>
std::atomic_ref<T> shared(T &value)
{
    return std::atomic_ref<T>(value);
}

bool embedded()
{
    return zov_target_flags_get() & ZOV_TARGET_PLUGIN;
}

// After the stop count went to 1: every pending clock is dropped.
void stop_rest()
{
    // The caller has just raised the count to 1. It is set before the list is emptied, so a poll
    // starting now drops its clocks too.
    shared(g_zov_ouchstop).store(1);
    scheduler_emptyclocks(g_global_scheduler);
    zovcore_ouchstring("Choose Resume to restart the scheduler.");
    if (t_itm *transport = itm_getglobal())
        object_notify(transport, gensym("schedsuspended"), nullptr);
}

// One pending MIDI packet dispatched at the poll time T; false when none.
bool poll_midi(double time)
{
    t_sysmidi_packetheader header{};
    t_sysmidi_packetdata bytes{};
    if (sched_midiinput_rcvpacket(&header, &bytes) != 0)
        return false;
    // The block is used when there is one, the inline bytes otherwise.
    unsigned char *data = bytes.block ? bytes.block : bytes.bytes;
    double stamp = header.time;
    // At poll time 5000 a packet stamped 3900 is 1100 ms old and goes out at 5000; one stamped
    // 4500 keeps 4500.
    if (time - stamp > kStalePacket)
        stamp = time;
    // An unusable header comes back with no port: nothing to parse.
    if (header.port)
        sched_midipacket_scheduler_impl(header.port, data, static_cast<long>(header.length), nullptr, 1, stamp);
    // The block belongs to this function once received, so it is released even when the packet had
    // no port.
    if (bytes.block)
        sysmem_freeptr(bytes.block);
    // True also for a packet without a port, so that the poll goes on to the ones behind it.
    return true;
}

// Runs n qelems of a queue (qelem lock held on entry and exit); fewer when
// it runs dry.
long run_qelems(long n, bool idle)
{
    long ran = 0;
    while (ran < n) {
        t_qelem *q = qelem_takehead(idle);
        if (!q)
            break;
        // A qelem with a null function still counts as run.
        ++ran;
        // Argument and function are copied while the lock still protects the qelem.
        void *arg = q->q_arg;
        auto fn = fn_cast<void (*)(void *)>(q->q_fn);
        qelem_unlock();
        // The callback may free the qelem: nothing of it is read after.
        t_eventcontext *ec = eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, static_cast<t_object *>(arg));
        if (fn)
            fn(arg);
        if (ec)
            eventcontext_end();
        qelem_lock();
    }
    return ran;
}

} // namespace

bool sched_isclosing()
{
    return s_closing.load(std::memory_order_relaxed);
}

bool sched_isstopped()
{
    return shared(g_zov_ouchstop).load(std::memory_order_relaxed) != 0;
}

double sched_currentslop()
{
    // The larger value wins: a minimum of 40 against a slop of 25 gives 40, a minimum of 10 gives
    // 25.
    double minimum = systimer_minimumslop();
    return minimum > s_sched_slop ? minimum : s_sched_slop;
}

void sched_raiseserialno()
{
    shared(g_zov_serialno).fetch_add(1, std::memory_order_relaxed);
}

void sched_triggerscheddequeue()
{
    // Loaded once into a local, so that clearing the hook on another thread cannot turn it null
    // between the test and the call.
    if (auto fn = s_triggerdequeue.load(std::memory_order_acquire))
        fn();
}

extern "C" {

void sched_poll(long flag)
{
    sched_takepoll(flag, systimer_gettime());
}

void sched_takepoll(long flag, double time)
{
    t_object *g = g_global_scheduler;
    if (!g)
        return;
    // Slop, throttle and driver state are read once, so a change made by a callback takes effect
    // at the next poll.
    double slop = sched_currentslop();
    long budget = s_sched_throttle;
    bool midi = sched_midiinput_usingdriver() != 0;

    if (sched_isstopped()) {
        scheduler_emptyclocks(g);
        return;
    }
    if (!flag && !systhread_ismainthread())
        systhread_marktimerthread();
    t_systhread_mutex pollmutex = scheduler_pollmutex(g);
    // Non-zero means the mutex is taken: this poll gives up instead of waiting for the one in
    // progress.
    if (systhread_mutex_trylock(pollmutex) != 0)
        return;

    t_scheduler *gs = scheduler_record(g);
    t_systhread_mutex listmutex = gs->s_listmutex;
    t_clock **list = &gs->s_clocks;
    gs->s_lastpoll = systimer_gettime();
    g_sched_inpoll.store(true, std::memory_order_relaxed);
    bool throttled = false;
    for (;;) {
        // Each pass takes at most one packet and one clock. With a throttle of 40, 39 due clocks
        // leave a pass that finds nothing and ends the loop normally; 40 due clocks use up the
        // budget and count as throttled even if none is left.
        if (budget <= 0) {
            throttled = true;
            break;
        }
        --budget;
        // The previous pass may have left the time at its clock's logical time.
        gs->s_time = time;
        bool got_packet = midi && poll_midi(time);
        if (got_packet)
            gs->s_time = time;

        if (listmutex)
            systhread_mutex_lock_known(listmutex);
        double logical = time;
        t_clock *c = clock_takedue(list, time, slop, &logical);
        if (c)
            gs->s_time = logical;
        if (listmutex)
            systhread_mutex_unlock_known(listmutex);
        // Fired after the list mutex is released, so the callback can set or unset clocks.
        if (c) {
            clock_firefrompoll(c);
            continue;
        }
        // A pass that took a packet but no clock goes round again, as more packets may wait; the
        // loop ends when both are exhausted.
        if (!got_packet)
            break;
    }
    // Outside the loop the scheduler stands at the poll time, not at the last clock's.
    gs->s_time = time;
    g_sched_inpoll.store(false, std::memory_order_relaxed);
    // The last callback's re-arm, when the throttle ended the loop.
    if (!flag && clock_haspending()) {
        systhread_mutex_lock(listmutex);
        clock_settle(list);
        systhread_mutex_unlock(listmutex);
    }
    if (flag) {
        systhread_mutex_lock(listmutex);
        clock_settle(list);
        // The timer thread recomputes its wait for what is left.
        if (*list)
            systimer_signal();
        systhread_mutex_unlock(listmutex);
    }
    systhread_mutex_unlock(pollmutex);
    // Logged after the poll and list mutexes are released.
    if (throttled)
        zovlogger_log(nullptr, ZOVLOG_LEVEL_DEBUG, "global scheduler throttled!");
}

void sched_dequeue(void)
{
    // A disabled queue asks for another service, so the request is deferred and not lost.
    if (s_queuedisabled.load(std::memory_order_acquire)) {
        sched_triggerscheddequeue();
        return;
    }
    sched_raiseserialno();
    if (embedded())
        systhread_recordmainthread();
    // Every true answer raises the count, but only the step from 0 to 1 drops the clocks and
    // announces the stop.
    if (auto shouldstop = s_shouldstop.load(std::memory_order_acquire))
        if (shouldstop() && shared(g_zov_ouchstop).fetch_add(1) + 1 == 1)
            stop_rest();

    s_inqueue.store(true, std::memory_order_relaxed);
    qelem_lock();
    long throttle = s_sched_qthrottle;
    // Counted before anything runs, so a callback that queues itself again cannot prolong this
    // service; what remains is served after the trigger below.
    long n = throttle > 0 ? qelem_countqueue(throttle) : 0;
    run_qelems(n, false);
    bool left = qelem_countqueue(1) > 0;
    qelem_unlock();
    s_inqueue.store(false, std::memory_order_relaxed);
    // The hook is called without the qelem lock.
    if (left)
        sched_triggerscheddequeue();
}

long sched_idledequeue(void)
{
    qelem_lock();
    long throttle = s_sched_qthrottle;
    long n = throttle > 0 ? qelem_countqueue(throttle) : 0;
    long ran = run_qelems(n, true);
    qelem_unlock();
    // Returns 1 when fewer than 10 of the counted qelems were left: 60 counted and 55 run gives 1,
    // 60 and 40 gives 0.
    return n - ran < 10 ? 1 : 0;
}

long sched_stop(void)
{
    // The atomic raise lets exactly one of several simultaneous callers see 1 and do the stopping.
    long count = shared(g_zov_ouchstop).fetch_add(1) + 1;
    if (count != 1)
        return count;
    stop_rest();
    return 1;
}

void sched_restart(void)
{
    // Set to 0, not lowered by one: a single resume undoes any number of stops. Dropped clocks do
    // not come back.
    shared(g_zov_ouchstop).store(0);
    if (t_itm *transport = itm_getglobal())
        object_notify(transport, gensym("schedresumed"), nullptr);
}

void sched_close(void)
{
    // Raised first, so that whatever the steps below set off already sees the shut-down.
    s_closing.store(true, std::memory_order_relaxed);
    if (auto *dsp = static_cast<t_object *>(gensym("dsp")->s_thing); object_valid(dsp)) {
        t_atom off;
        atom_setlong(&off, 0);
        object_attr_setvalueof(dsp, gensym("attr_dspstate"), 1, &off);
    }
    systimer_stop();
    sysmidi_stop();
}

void *sched_disablequeue(void *value)
{
    // Swapped in one step, so the caller can put the previous value back later.
    return s_queuedisabled.exchange(value, std::memory_order_acq_rel);
}

void sched_set_schedshouldstopmethod(long (*fn)(void))
{
    s_shouldstop.store(fn, std::memory_order_release);
}

void sched_set_triggerschedpollmethod(void (*fn)(void))
{
    s_triggerpoll.store(fn, std::memory_order_release);
}

void sched_set_triggerscheddequeuemethod(void (*fn)(void))
{
    s_triggerdequeue.store(fn, std::memory_order_release);
}

void sched_triggerschedpoll(void)
{
    if (auto fn = s_triggerpoll.load(std::memory_order_acquire))
        fn();
}

// A value of -1 changes nothing, which makes the call a plain query through old.
void sched_setpollthrottle(long value, long *old)
{
    if (old)
        *old = s_sched_throttle;
    if (value != -1)
        s_sched_throttle = value;
}

void sched_setqueuethrottle(long value, long *old)
{
    if (old)
        *old = s_sched_qthrottle;
    if (value != -1)
        s_sched_qthrottle = value;
}

void sched_setslop(double *old, double value)
{
    if (old)
        *old = s_sched_slop;
    if (value != -1)
        s_sched_slop = value;
}

long sched_isinpoll(void)
{
    // Without overdrive and with all schedulers chained, polls run on the main thread, which also
    // does other work, so the polling flag must be set too. Otherwise being on the timer thread is
    // enough.
    if (!sched_isoverdrive() && scheduler_allchained())
        return systhread_ismainthread() && sched_ispolling();
    return systhread_istimerthread();
}

long sched_isinqueue(void)
{
    // The flag is visible to every thread, so the thread test keeps others from answering yes
    // during a service.
    return s_inqueue.load(std::memory_order_relaxed) && systhread_ismainthread();
}

long isr(void)
{
    return systhread_istimerthread();
}

// Copied out first: posting must not run under a scheduler lock.
void sched_takedump(void)
{
    t_object *g = g_global_scheduler;
    if (!g)
        return;
    std::vector<std::pair<double, double>> times;
    systhread_mutex_lock(scheduler_listmutex(g));
    clock_settle(scheduler_ownlist(g));
    double now = scheduler_getlogicaltime(g);
    for (t_clock *c = *scheduler_ownlist(g); c; c = c->c_next)
        times.emplace_back(c->c_time, c->c_nominal);
    systhread_mutex_unlock(scheduler_listmutex(g));
    post("time %.4f", now);
    long index = 1;
    for (auto [due, nominal] : times)
        post("%3ld: t %8.2f %8.2f", index++, due, nominal);
}

void sched_printqueue(void)
{
    std::vector<t_qelem *> queued;
    qelem_lock();
    // The stub heads the queue and is not itself listed.
    for (t_qelem *q = g_sched_qstub ? g_sched_qstub->q_next : nullptr; q; q = q->q_next)
        queued.push_back(q);
    qelem_unlock();
    long index = 0;
    // Only the addresses are printed: a qelem may be freed once the lock is released.
    for (t_qelem *q : queued)
        post("%ld: %lx", index++, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(q)));
}

void sched_printthreads(void) {}

}
