// The timer thread, the timer clock, takeover by an audio engine and direct
// scheduler runs.
#pragma once

#include "zov/systimer.h"

#include <atomic>

extern "C" {

// Creates the timer record and starts the thread "timer" unless one exists
// (or the manual clock is on); binds "systimer_notifystartiovector".
void systimer_start(void);
// Stops the thread, if any, and destroys the timer record.
void systimer_stop(void);
// Wakes the timer thread so that it recomputes its wait. Callable with the
// global list mutex held or with no lock; never blocks on a scheduler lock.
void systimer_signal(void);
// The timer thread waits and no signal has woken it yet; set and cleared by
// the thread under the global list mutex. The first signal after the thread
// began waiting wakes it; the rest, until it waits again, cost one load.
extern std::atomic<bool> g_systimer_waiting;
// systimer_signal with its first test inline, for every clock insertion.
inline void systimer_signal_inline()
{
    if (g_systimer_waiting.load(std::memory_order_relaxed))
        systimer_signal();
}
// Moves the origin so that the timer clock reads the time now.
void systimer_settime(double time);
// The take-action function of the takeover record (audio thread).
void systimer_takeaction(void);
// Re-bases the timer clock on the takeover time when they differ by > 1 ms.
void systimer_notifystartiovector(void);
// The overdrive preference changed (16-bit truth values).
void sched_preempt(short oldvalue, short newvalue);
// Flags: 1 do not mark the caller as a timer thread; 2 take no lock.
void scheduler_run_flags(t_object *sched, long flags, double time);

// Start-up steps: publishes the takeover record under "__takeover", the
// display-queue class and "sched_disablequeue"; then the timer thread.
void sched_init(void);
void sched_start(void);

}

enum {
    SCHEDULER_RUN_NOTIMERMARK = 1,
    SCHEDULER_RUN_NOLOCK = 2
};

// On while the audio engine drives the scheduler.
extern std::atomic<bool> g_sched_takeover;
// The record bound to "__takeover".
extern t_sched_takeover g_sched_takeoverrecord;

// The least slop of polls and runs: one audio vector's duration while
// takeover and overdrive are both on, else 0.
double systimer_minimumslop();

// The "systimerearlywake" preference (on by default): the thread wakes
// 0.1 ms early and spins to the due time.
void systimer_setearlywake(bool on);
bool systimer_getearlywake();

// Test driver: a manual timer clock that reads only what systimer_settime
// last set (0 when switched on), and no timer thread: systimer_start does
// nothing while it is on. Switch it before the kernel starts the thread,
// or stop the thread first.
void systimer_setmanualclock(bool on);
bool systimer_ismanualclock();
