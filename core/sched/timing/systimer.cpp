// The timer clock and the timer thread, which watches the global scheduler's
// earliest due time; takeover, through which an audio engine drives the
// scheduler; and direct runs of a scheduler's own clock list.
#include "core/sched/timing/systimer.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/clock.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/scheduler.h"
#include "audio/midi/sysmidi.h"
#include "core/sched/timing/sysqelem.h"
#include "core/sched/system/systhread.h"
#include "zov/symbol.h"
#include "zov/systhread.h"
#include "zov/utils.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <memory>
#include <mutex>

std::atomic<bool> g_sched_takeover{false};
t_sched_takeover g_sched_takeoverrecord{};

std::atomic<bool> g_systimer_waiting{false};

namespace {

constexpr double kIdleWait = 5000.0;  // ms the thread sleeps with no clock
constexpr double kEarlyWake = 0.1;    // ms it wakes before the due time
constexpr double kTakeActionDrift = 100.0;
constexpr double kIoVectorDrift = 1.0;
constexpr auto kPollPace = std::chrono::milliseconds(1);

// The steady-clock milliseconds at which the timer clock read 0.
std::once_flag s_origin_once;
std::atomic<double> s_origin{0};
std::atomic<bool> s_manual{false};
std::atomic<double> s_manualtime{0};
std::atomic<bool> s_earlywake{true};

void set_origin()
{
    std::call_once(s_origin_once, [] { s_origin.store(steadyclock_gettime(), std::memory_order_relaxed); });
}

// The timer's lock is the global scheduler's list mutex, reached through the
// lock and unlock of the thread layer.
class SysthreadMutexAdapter {
public:
    explicit SysthreadMutexAdapter(t_systhread_mutex mutex) noexcept : mutex_(mutex) {}
    void lock() { systhread_mutex_lock(mutex_); }
    void unlock() { systhread_mutex_unlock(mutex_); }

private:
    t_systhread_mutex mutex_;
};

// Outlives every timer record, so a signal can never meet a destroyed one.
std::condition_variable_any s_cond;


template <typename Lock, typename Until>
void wait_for_signal(std::condition_variable_any &cond, Lock &lock, Until until)
{
    g_systimer_waiting.store(true, std::memory_order_relaxed);
    cond.wait_until(lock, until);
    g_systimer_waiting.store(false, std::memory_order_relaxed);
}

class Systimer {
public:
    Systimer() noexcept : mutex_(scheduler_listmutex(g_global_scheduler)), cond_(s_cond) {}
    ~Systimer() { stop(); }
    Systimer(const Systimer &) = delete;
    Systimer &operator=(const Systimer &) = delete;

    bool start();
    // False when called on the timer thread itself: the thread was detached
    // and still runs out of its loop, so the record must be kept.
    bool stop();

private:
    static void *entry(void *arg);
    void run();

    std::atomic<unsigned> running_{0};
    // Set by the thread once its policy is set and logged.
    std::atomic<bool> started_{false};
    SysthreadMutexAdapter mutex_;
    std::condition_variable_any &cond_;
    t_systhread thread_ = nullptr;
};

// Start and stop come from the main thread, the audio thread and process
// exit; they are serialised here, never under a scheduler lock.
std::mutex s_timer_guard;
std::unique_ptr<Systimer> s_timer;
// The thread is stopped at exit before the logging it uses is torn down:
// handlers registered after logging started run before its destruction.
std::once_flag s_atexit_once;

bool Systimer::start()
{
    running_.store(1);
    started_.store(false);
    if (systhread_create(fn_cast<method>(entry), this, 0, 0, 0, &thread_) != 0) {
        running_.store(0);
        thread_ = nullptr;
        return false;
    }
    // The thread's start-up rows belong to the start: what the caller logs
    // next comes after them.
    started_.wait(false);
    return true;
}

bool Systimer::stop()
{
    if (!(running_.load() & 1))
        return true;
    mutex_.lock();
    running_.store(0);
    mutex_.unlock();
    cond_.notify_all();
    bool joined = true;
    if (thread_ && systhread_equal(thread_, systhread_self())) {
        systhread_detach(thread_);
        joined = false;
    } else if (thread_) {
        systhread_join(thread_, nullptr);
    }
    thread_ = nullptr;
    return joined;
}

void *Systimer::entry(void *arg)
{
    static_cast<Systimer *>(arg)->run();
    return nullptr;
}

// The list mutex is held except while waiting, spinning or polling: the
// thread decides to wait only while holding it, and clock insertion
// signals under the same mutex, so no change of the head is missed.
void Systimer::run()
{
    systhread_set_name("timer");
    systhread_setrealtime(1.0, 0.5, 1.0);
    started_.store(true);
    started_.notify_all();
    t_clock **list = scheduler_ownlist(g_global_scheduler);
    std::unique_lock<SysthreadMutexAdapter> lock(mutex_);
    while (running_.load() & 1) {
        bool packet = sysmidi_haspacket() != 0;
        clock_settle(list);
        double now = systimer_gettime();
        double target = *list ? (*list)->c_time : now + kIdleWait;
        double margin = s_earlywake.load(std::memory_order_relaxed) ? kEarlyWake : 0;
        if (!packet && target - now > margin) {
            auto us = static_cast<long long>((target - now - margin) * 1000.0 + 0.5);
            wait_for_signal(cond_, lock, std::chrono::steady_clock::now() + std::chrono::microseconds(us));
            continue;
        }
        if (!packet) {
            // Counted on the steady clock, so that moving the timer clock
            // meanwhile cannot stretch the spin.
            double until = steadyclock_gettime() + (target - systimer_gettime());
            lock.unlock();
            while ((running_.load(std::memory_order_relaxed) & 1) && steadyclock_gettime() < until) {
            }
            lock.lock();
        }
        if (sched_isoverdrive()) {
            lock.unlock();
            sched_poll(0);
            lock.lock();
            continue;
        }
        sched_triggerschedpoll();
        wait_for_signal(cond_, lock, std::chrono::steady_clock::now() + kPollPace);
    }
}

void snap_to_takeover_time(double drift)
{
    double time = g_sched_takeoverrecord.time;
    if (std::fabs(systimer_gettime() - time) > drift)
        systimer_settime(time);
}

} // namespace

double systimer_minimumslop()
{
    const t_sched_takeover &r = g_sched_takeoverrecord;
    if (!g_sched_takeover.load(std::memory_order_relaxed) || !sched_isoverdrive() || r.samplerate <= 0)
        return 0;
    return static_cast<double>(r.vectorsize) * 1000.0 / r.samplerate;
}

void systimer_setearlywake(bool on)
{
    s_earlywake.store(on, std::memory_order_relaxed);
}

bool systimer_getearlywake()
{
    return s_earlywake.load(std::memory_order_relaxed);
}

void systimer_setmanualclock(bool on)
{
    s_manualtime.store(0, std::memory_order_relaxed);
    s_manual.store(on, std::memory_order_release);
}

bool systimer_ismanualclock()
{
    return s_manual.load(std::memory_order_acquire);
}

extern "C" {

double systimer_gettime(void)
{
    if (s_manual.load(std::memory_order_relaxed))
        return s_manualtime.load(std::memory_order_relaxed);
    set_origin();
    return steadyclock_gettime() - s_origin.load(std::memory_order_relaxed);
}

void systimer_settime(double time)
{
    if (s_manual.load(std::memory_order_relaxed)) {
        s_manualtime.store(time, std::memory_order_relaxed);
        return;
    }
    set_origin();
    s_origin.store(steadyclock_gettime() - time, std::memory_order_relaxed);
}

void systimer_start(void)
{
    gensym("systimer_notifystartiovector")->s_thing = reinterpret_cast<void *>(systimer_notifystartiovector);
    if (systimer_ismanualclock() || !g_global_scheduler)
        return;
    std::call_once(s_atexit_once, [] { std::atexit(systimer_stop); });
    std::lock_guard<std::mutex> guard(s_timer_guard);
    if (s_timer)
        return;
    auto timer = std::make_unique<Systimer>();
    if (timer->start())
        s_timer = std::move(timer);
}

void systimer_stop(void)
{
    std::unique_ptr<Systimer> timer;
    {
        std::lock_guard<std::mutex> guard(s_timer_guard);
        timer = std::move(s_timer);
    }
    if (timer && !timer->stop())
        timer.release(); // a clock on the timer thread stopped it: leave the record to the thread
}

void systimer_signal(void)
{
    if (g_systimer_waiting.load(std::memory_order_relaxed) && g_systimer_waiting.exchange(false, std::memory_order_relaxed))
        s_cond.notify_one();
}

void systimer_takeaction(void)
{
    if (!sched_isoverdrive())
        return;
    snap_to_takeover_time(kTakeActionDrift);
    sched_takepoll(0, g_sched_takeoverrecord.time);
}

void systimer_notifystartiovector(void)
{
    snap_to_takeover_time(kIoVectorDrift);
}

void sched_set_takeover(void *x)
{
    bool on = g_sched_takeover.load();
    if (x && !on) {
        if (sched_isoverdrive())
            systimer_stop();
        g_sched_takeoverrecord.time = systimer_gettime();
        g_sched_takeover.store(true);
    } else if (!x && on) {
        if (sched_isoverdrive()) {
            systimer_settime(g_sched_takeoverrecord.time);
            if (!sched_isclosing())
                systimer_start();
        }
        g_sched_takeover.store(false);
    }
}

void sched_preempt(short oldvalue, short newvalue)
{
    if (!g_sched_takeover.load())
        return;
    if (!oldvalue && newvalue) {
        systimer_stop();
        g_sched_takeoverrecord.time = systimer_gettime();
    } else if (oldvalue && !newvalue) {
        systimer_settime(g_sched_takeoverrecord.time);
        systimer_start();
    }
}

void scheduler_run_flags(t_object *sched, long flags, double time)
{
    if (!sched)
        return;
    double slop = sched_currentslop();
    long budget = s_sched_throttle;
    scheduler_setlastpoll(sched, systimer_gettime());
    if (sched_isstopped()) {
        scheduler_emptyclocks(sched);
        return;
    }
    t_clock **list = scheduler_ownlist(sched);
    t_systhread_mutex listmutex = scheduler_listmutex(sched);
    if (!(flags & SCHEDULER_RUN_NOTIMERMARK) && !systhread_ismainthread())
        systhread_marktimerthread();
    bool locking = !(flags & SCHEDULER_RUN_NOLOCK);
    t_systhread_mutex pollmutex = scheduler_pollmutex(sched);
    if (locking && systhread_mutex_trylock(pollmutex) != 0)
        return;
    t_object *previous = scheduler_set(sched);

    if (locking)
        systhread_mutex_lock(listmutex);
    while (budget > 0 && *list && time >= (*list)->c_nominal) {
        --budget;
        t_clock *c = *list;
        bool on_time = scheduler_getlogicaltime(sched) - c->c_time < slop;
        scheduler_setlogicaltime(sched, on_time ? c->c_nominal : time);
        clock_unlinkhead(list);
        if (locking)
            systhread_mutex_unlock(listmutex);
        clock_fire(c);
        if (locking)
            systhread_mutex_lock(listmutex);
    }
    if (locking)
        systhread_mutex_unlock(listmutex);

    scheduler_setlogicaltime(sched, time);
    if (locking)
        systhread_mutex_unlock(pollmutex);
    scheduler_set(previous);
}

void scheduler_run(t_object *sched, double time)
{
    scheduler_run_flags(sched, 0, time);
}

void scheduler_settime(t_object *sched, double time)
{
    if (sched)
        scheduler_setlogicaltime(sched, time);
}

void scheduler_setaudioschedulertime(t_object *sched, double time)
{
    if (sched)
        scheduler_setaudiotime(scheduler_effective(sched), time);
}

long scheduler_getaudiooffset(t_object *sched, double *offset)
{
    double value = 0;
    long result = 0;
    if (sched && sched_isoverdrive() && g_sched_takeover.load() && systhread_istimerthread()) {
        scheduler_gettime_nocache(sched, &value);
        value -= scheduler_getaudiotime(sched);
        result = 1;
    }
    if (offset)
        *offset = value;
    return result;
}

void sched_init(void)
{
    t_sched_takeover &r = g_sched_takeoverrecord;
    r.takeaction = systimer_takeaction;
    r.settakeover = sched_set_takeover;
    r.time = 0;
    r.samplerate = 44100.0;
    r.overdrive = &g_zov_preempt;
    r.vectorsize = 0;
    gensym("__takeover")->s_thing = &r;
    sysqelem_initclass();
    gensym("sched_disablequeue")->s_thing = reinterpret_cast<void *>(sched_disablequeue);
}

void sched_start(void)
{
    systimer_start();
}

}
