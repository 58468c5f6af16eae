/* Schedulers: the global scheduler, which fires every chained clock, and
   the schedulers of patchers; time readings, the poll and its throttles.
   A scheduler is an object. Times are milliseconds. Valid C and C++. */
#ifndef ZOV_SCHEDULER_H
#define ZOV_SCHEDULER_H

#include "zov/systhread.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* A new unchained scheduler with an empty list and zero times. */
ZOV_API t_object *scheduler_new(void);
/* Makes it the calling thread's current scheduler; returns the previous
   one (the global scheduler when the thread had none). */
ZOV_API t_object *scheduler_set(t_object *sched);
/* The calling thread's current scheduler, else the global one. */
ZOV_API t_object *scheduler_get(void);
/* The object's own scheduler (extension "#S"), else its patcher's (then
   also stored as the object's), else the global one. */
ZOV_API t_object *scheduler_fromobject(t_object *x);
/* Adds delta to the scheduler's time and to the times of its clocks. */
ZOV_API void scheduler_shift(t_object *sched, double delta);
/* The scheduler's current time: the audio time inside audio processing,
   else as scheduler_gettime_nocache. */
ZOV_API void scheduler_gettime(t_object *sched, double *time);
/* Logical inside a poll on the polling thread, else extrapolated from the
   last poll; extrapolated readings never go back and move in steps of more
   than 2 ms. Null means the global scheduler. */
ZOV_API void scheduler_gettime_nocache(t_object *sched, double *time);
/* The mutex of the scheduler's critical region: the global scheduler's for
   null or a scheduler chained to it. */
ZOV_API t_systhread_mutex scheduler_get_timer_critical(t_object *sched);
/* Removes the scheduler's pending clocks whose purge owner is the object. */
ZOV_API void scheduler_purgeclocks(t_object *sched, t_object *owner);

/* Time of the calling thread's current scheduler. */
ZOV_API void clock_getftime(double *time);
ZOV_API void clock_getftime_nocache(double *time);
/* The same, truncated. */
ZOV_API long getschedtime(void);
ZOV_API long gettime(void);
/* The time of the object's scheduler. */
ZOV_API double gettime_forobject(t_object *x);
/* Always 0. */
ZOV_API long getexttime(void);

/* One poll of the global scheduler at the timer clock's time; flag 1 from
   the main thread's poll handler, 0 from the timer or audio thread. */
ZOV_API void sched_poll(long flag);
/* Runs idle qelems in embedded mode; 1 when the main-thread queue has
   little left, else 0. */
ZOV_API long sched_idledequeue(void);
/* Iterations per poll and qelems per queue service: the old value goes to
   *old (when non-null), the new one is set unless it is -1. */
ZOV_API void sched_setpollthrottle(long value, long *old);
ZOV_API void sched_setqueuethrottle(long value, long *old);
/* True on a thread marked as a timer thread. */
ZOV_API long isr(void);

/* Dispatches raw MIDI bytes from a port at a time on a scheduler (null:
   the global one) without mapping; returns the time the hooks leave. */
ZOV_API double sched_midipacket_scheduler(void *port, unsigned char *bytes, long length, t_object *sched,
                                          double time);

ZOV_EXTERN_C_END

#endif
