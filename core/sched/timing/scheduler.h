// Schedulers: the calls other kernel modules make of them (clocks, the
// poll, the timer thread and direct runs), and the process-wide counts.
#pragma once

#include "core/object/instances/direct_alias.h"
#include "core/object/interfaces/zov_core_init.h"
#include "core/sched/timing/clock.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/system/systhread.h"
#include "zov/kernel.h"
#include "zov/scheduler.h"
#include "zov/systhread.h"

#include <atomic>

extern "C" {

// The global scheduler; null until scheduler_initclass has run.
extern ZOV_API t_object *g_global_scheduler;

}

// Schedulers made and not freed (the global one included), and those
// switched to chained (the global one not counted).
extern std::atomic<long> s_scheduler_count;
extern std::atomic<long> s_schedulers_chained_to_global;
// No thread has a scheduler of its own as the main thread's: always null.
extern t_object *s_scheduler_mainthread;

// Fields in order. While chained, a scheduler's clocks sit in the global
// list and its times come from the global scheduler. In the header so that
// the clock and poll paths read the times inline.
struct t_scheduler {
    t_object s_ob;
    t_object *s_owner;             // the patcher that owns it
    t_clock *s_clocks;             // time-sorted; guarded by s_listmutex
    double s_time;                 // logical time inside a poll or run
    double s_audiotime;            // set by the audio engine
    double s_lastpoll;             // timer-clock time when the last poll or run began
    double s_extrapolated;         // last time handed out outside a poll
    t_systhread_mutex s_listmutex; // normal
    t_systhread_mutex s_pollmutex; // recursive: the timer critical region
    long s_chained;
    char s_runbyplug;              // readings always logical
};

inline t_scheduler *scheduler_record(t_object *sched)
{
    return reinterpret_cast<t_scheduler *>(sched);
}

// The owner of the global scheduler, or null: one load, since freeing any
// object asks whether it owns the global scheduler. Hidden, so that the
// load is PC-relative rather than through the GOT.
extern ZOV_DIRECT t_object *const *g_global_scheduler_owner;
inline t_object *scheduler_globalowner()
{
    const auto *slot = g_global_scheduler_owner;
    return slot ? *slot : nullptr;
}

// Start-up: the class "scheduler", the current-scheduler key and the global
// scheduler (once).
void scheduler_initclass();

// The global scheduler when the scheduler is chained, else itself; null
// for null.
inline t_object *scheduler_effective(t_object *sched)
{
    if (!sched)
        return nullptr;
    return scheduler_record(sched)->s_chained ? g_global_scheduler : sched;
}

// scheduler_get_timer_critical inline, for a scheduler known not null: the
// critical region of the scheduler its clocks run under. Freeing a box asks.
inline t_systhread_mutex scheduler_timer_critical(t_object *sched)
{
    t_object *effective = scheduler_effective(sched);
    return effective ? scheduler_record(effective)->s_pollmutex : nullptr;
}

// Every scheduler other than the global one is chained.
inline bool scheduler_allchained()
{
    return s_scheduler_count.load(std::memory_order_relaxed) - 1 ==
           s_schedulers_chained_to_global.load(std::memory_order_relaxed);
}

// Current time as the calling thread may read it: logical while its thread
// runs the poll (or always, for the host's processing), else extrapolated.
inline bool scheduler_readslogical(const t_scheduler *s)
{
    if (zov_target_flags_inline() & ZOV_TARGET_ZFD)
        return true;
    if (!sched_isoverdrive() && scheduler_allchained()) {
        if (sched_ispolling() && systhread_ismainthread_inline())
            return true;
    } else if (systhread_istimerthread_inline()) {
        return true;
    }
    return s->s_runbyplug != 0;
}

// The reading outside a poll: it never goes back and moves in steps.
[[gnu::noinline]] double scheduler_extrapolated(t_scheduler *s, const t_scheduler *e);

// What scheduler_gettime_nocache writes for SCHED (not null), whose
// effective scheduler is E; inline for the delay calls.
inline double scheduler_readtime_in(t_object *sched, t_object *e)
{
    t_scheduler *g = scheduler_record(g_global_scheduler);
    t_scheduler *s = scheduler_record(sched);
    if (scheduler_readslogical(s)) {
        if (s->s_time == 0.0 && g)
            s->s_time = g->s_time;
        return scheduler_record(e)->s_time;
    }
    return scheduler_extrapolated(s, scheduler_record(e));
}

// What scheduler_gettime_nocache writes.
inline double scheduler_readtime(t_object *sched)
{
    if (!sched) {
        t_scheduler *g = scheduler_record(g_global_scheduler);
        return g ? g->s_time : 0.0;
    }
    return scheduler_readtime_in(sched, scheduler_effective(sched));
}

// The scheduler's own fields; a null scheduler means the global one. The
// list belongs to whoever holds the list mutex.
t_clock **scheduler_ownlist(t_object *sched);
t_systhread_mutex scheduler_listmutex(t_object *sched);
t_systhread_mutex scheduler_pollmutex(t_object *sched);
double scheduler_getlogicaltime(t_object *sched);
void scheduler_setlogicaltime(t_object *sched, double time);
double scheduler_getaudiotime(t_object *sched);
void scheduler_setaudiotime(t_object *sched, double time);
void scheduler_setlastpoll(t_object *sched, double time);

// The patcher that owns the scheduler, or null: the attribute "owner".
t_object *scheduler_getowner(t_object *sched);
void scheduler_setowner(t_object *sched, t_object *owner);

// Switches chaining; the scheduler's clocks move into the list that becomes
// effective, at their nominal times.
void scheduler_chaintoglobal(t_object *sched, long flag);
// The attribute "chaintoglobal": 1 or 0; set from a long, a float or a
// symbol holding a decimal number.
t_zov_err scheduler_chaintoglobal_get(t_object *sched, t_object *attr, long *ac, t_atom **av);
t_zov_err scheduler_chaintoglobal_set(t_object *sched, t_object *attr, long ac, t_atom *av);
// Its time readings are always logical.
void scheduler_is_run_by_pluginterface(t_object *sched);

// Drops every clock of the scheduler's own list, under its list mutex; each
// is left unset.
void scheduler_emptyclocks(t_object *sched);

// The time clock_getftime writes.
double clock_returntime();
