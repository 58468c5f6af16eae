/* Clocks: timed callbacks on a scheduler. A clock is an object (free it with
   object_free); setting it again moves it. Times are in milliseconds on the
   scheduler's clock. Callable from any thread. Valid C and C++. */
#ifndef ZOV_CLOCK_H
#define ZOV_CLOCK_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _clock t_clock;

/* A clock on the scheduler of the owner (scheduler_fromobject); fn(owner)
   is called when it fires. */
ZOV_API t_clock *clock_new(void *owner, method fn);
/* The same on a given scheduler, which may be null (then the delay calls
   schedule nothing). A valid owner object gets its clock-purge mark and is
   recorded as the clock's purge owner. */
ZOV_API t_clock *clock_new_withscheduler(void *owner, method fn, t_object *scheduler);

/* Absolute times. A due time at or beyond 3.2e10 ms is ignored. */
ZOV_API void clock_set(t_clock *c, long time);
ZOV_API void clock_fset(t_clock *c, double time);
/* Due at time + offset; time alone becomes the logical time when it fires. */
ZOV_API void clock_fset2(t_clock *c, double time, double offset);

/* Delays from now (the audio time inside audio processing). Negative
   delays count as 0; without a scheduler nothing is set and the clamped
   delay is returned, else 0. */
ZOV_API long clock_delay(t_clock *c, long delay);
/* No clamping: a negative delay lies in the past and fires at the next
   poll. Nothing without a scheduler. */
ZOV_API void clock_fdelay(t_clock *c, double delay);
ZOV_API void clock_fdelay2(t_clock *c, double delay, double offset);

/* Removes a set clock from its list. Always 0. */
ZOV_API int clock_unset(t_clock *c);
/* Records the object whose freeing removes the clock (its mark untouched). */
ZOV_API void clock_setowner(t_clock *c, t_object *owner);

ZOV_EXTERN_C_END

#endif
