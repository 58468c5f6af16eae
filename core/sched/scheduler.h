// Schedulers: the calls other kernel modules make of them (clocks, the
// poll, the timer thread and direct runs), and the process-wide counts.
#pragma once

#include "core/sched/clock.h"
#include "zov/scheduler.h"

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

// The owner of the global scheduler, or null: one load, since freeing any
// object asks whether it owns the global scheduler.
extern t_object *const *g_global_scheduler_owner;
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
t_object *scheduler_effective(t_object *sched);
// Every scheduler other than the global one is chained.
bool scheduler_allchained();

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
