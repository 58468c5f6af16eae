/* The setclock object: a named clock with its own time base, driven by
   numbers sent to it, by a multiple of scheduler time or by interpolation.
   Client clocks are ordinary clocks scheduled on it in its time base. A
   setclock takes no lock: its users must not run at the same time on
   different threads. Valid C and C++. */
#ifndef ZOV_SETCLOCK_H
#define ZOV_SETCLOCK_H

#include "zov/clock.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _setclock t_setclock;

/* Registers the box class "setclock" (once). */
ZOV_API void c_setclock(void);
/* Mode codes of a mode name: 1 pass (also the empty name), 2 add, 4 ext,
   5 interp, 6 mul, 7 smpte; 0, posted, for any other. */
ZOV_API long setclock_symtomode(t_symbol *s);

/* Schedules the clock at the setclock's time + delay, after clients of
   equal time; a null setclock means clock_fdelay on the scheduler. An
   alias schedules on its master. */
ZOV_API void setclock_delay(t_setclock *x, t_clock *c, long delay);
ZOV_API void setclock_fdelay(t_setclock *x, t_clock *c, double delay);
ZOV_API void setclock_unset(t_setclock *x, t_clock *c);
/* Null: the scheduler's time. Pass, add and mul: the setclock's time; ext
   and smpte: 0; other modes: the scheduler's time. */
ZOV_API long setclock_gettime(t_setclock *x);
ZOV_API double setclock_getftime(t_setclock *x, double *time);
ZOV_API double setclock_fgettime(t_setclock *x);
/* Posts the state and the clients ("dblclick"). */
ZOV_API void setclock_print(t_setclock *x);

ZOV_EXTERN_C_END

#endif
