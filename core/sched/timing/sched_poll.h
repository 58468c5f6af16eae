// The poll of the global scheduler, the main-thread queue service, stopping
// and resuming, the throttles and the trigger functions.
#pragma once

#include "zov/scheduler.h"

#include <atomic>
#include <cstdint>

extern "C" {

// Overdrive: polls run on the timer thread (or the audio thread under
// takeover). A byte, so the takeover record can point at it.
extern char g_zov_preempt;
// Non-zero while the user has the scheduler stopped.
extern long g_zov_ouchstop;
// Raised at every main-queue and display-queue service (sched_raiseserialno).
extern uint64_t g_zov_serialno;

// Iterations per poll, qelems per queue service, the lateness within which
// a clock fires at its own time.
extern long s_sched_throttle;
extern long s_sched_qthrottle;
extern double s_sched_slop;

// One poll of the global scheduler at time T; flag 1 from the main
// thread's poll handler, 0 from the timer or audio thread.
void sched_takepoll(long flag, double time);
// One service of the main-thread queue (main thread).
void sched_dequeue(void);
// Stops the scheduler: pending clocks are dropped. Returns the raised stop
// count, 1 when this call stopped it.
long sched_stop(void);
void sched_restart(void);
void sched_close(void);
// Stores the queue-disabled value (non-null defers every queue service);
// returns the previous one.
void *sched_disablequeue(void *value);

void sched_set_schedshouldstopmethod(long (*fn)(void));
void sched_set_triggerschedpollmethod(void (*fn)(void));
void sched_set_triggerscheddequeuemethod(void (*fn)(void));
void sched_triggerschedpoll(void);

// The old slop goes to *old (when non-null); the new one is set unless -1.
void sched_setslop(double *old, double value);

long sched_isinpoll(void);
long sched_isinqueue(void);

// Console listings of the global clock list and of the queue.
void sched_takedump(void);
void sched_printqueue(void);
void sched_printthreads(void);

}

// Calls the trigger-dequeue function when one is installed.
void sched_triggerscheddequeue();
void sched_raiseserialno();

// Set while the global poll runs.
extern std::atomic<bool> g_sched_inpoll;

// Overdrive is on. Inline, like the next: every clock set inside a poll
// asks both.
inline bool sched_isoverdrive()
{
    return std::atomic_ref<char>(g_zov_preempt).load(std::memory_order_relaxed) != 0;
}
// The global poll is running.
inline bool sched_ispolling()
{
    return g_sched_inpoll.load(std::memory_order_relaxed);
}
// Shut-down has begun.
bool sched_isclosing();
// The stop count is non-zero: polls and runs drop clocks instead of firing.
bool sched_isstopped();
// The slop of a poll or run: at least one audio vector while takeover and
// overdrive are both on.
double sched_currentslop();
