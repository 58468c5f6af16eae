/* The timer clock, the takeover record through which an audio engine drives
   the scheduler, and direct runs of schedulers at a given time. Times are
   milliseconds. Valid C and C++. */
#ifndef ZOV_SYSTIMER_H
#define ZOV_SYSTIMER_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The takeover record, bound to the symbol "__takeover". The audio engine
   writes time, samplerate and vectorsize, and calls the two functions. */
typedef struct _sched_takeover {
    void (*takeaction)(void);        /* polls the scheduler at the record's time */
    void (*settakeover)(void *x);    /* non-null begins takeover, null ends it */
    double time;                     /* the audio-driven scheduler time */
    double samplerate;               /* Hz, 44100 at start */
    char *overdrive;                 /* the scheduler's overdrive flag */
    long vectorsize;                 /* samples; 0 until the engine sets it */
} t_sched_takeover;

/* The timer clock: the steady clock, starting near 0 at its first reading. */
ZOV_API double systimer_gettime(void);
ZOV_API void sched_set_takeover(void *x);

/* Runs the scheduler's own clock list up to the time, on the calling
   thread (for the global scheduler and unchained schedulers). */
ZOV_API void scheduler_run(t_object *sched, double time);
/* The scheduler's own logical time; nothing for null. */
ZOV_API void scheduler_settime(t_object *sched, double time);
/* The audio time of the scheduler's effective scheduler; nothing for null. */
ZOV_API void scheduler_setaudioschedulertime(t_object *sched, double time);
/* Under takeover with overdrive, on a timer thread: writes how far the
   scheduler's time is ahead of its audio time and returns 1; otherwise
   writes 0 and returns 0. */
ZOV_API long scheduler_getaudiooffset(t_object *sched, double *offset);

ZOV_EXTERN_C_END

#endif
