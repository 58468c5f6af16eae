/* Transports: named musical clocks counted in ticks (480 per quarter note),
   their clock sources, the event clocks placed at tick positions, and the
   time values that are converted through them. A transport runs on one
   scheduler and is used on the thread that runs it. Valid C and C++. */
#ifndef ZOV_ITM_H
#define ZOV_ITM_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _itm t_itm;
typedef struct _itmclock t_itmclock;

/* A clock source: the header of an object and seven slots that other code
   fills in (88 bytes). The transport reads its position, state, tempo,
   signature and sample rate through them. */
typedef struct _itm_clocksource {
    t_object s_ob;
    /* Both outputs receive the position in ticks. */
    void (*getticks)(struct _itm_clocksource *src, t_itm *x, double *a, double *ticks);
    /* Non-zero while running. */
    long (*getstate)(struct _itm_clocksource *src, t_itm *x);
    t_symbol *name;
    t_ptr_int userword;
    void (*gettempo)(struct _itm_clocksource *src, t_itm *x, double *bpm);
    void (*gettimesignature)(struct _itm_clocksource *src, t_itm *x, long *beats, long *unit);
    void (*getsr)(struct _itm_clocksource *src, t_itm *x, double *sr);
} t_itm_clocksource;

/* Bars, beats and units of a time value. */
typedef struct _bbu {
    t_atom_long bars;
    t_atom_long beats;
    t_atom_long units;
} t_bbu;

/* Flags of parsing and formatting (the time object's flags). */
enum {
    ITM_FLAG_POSITION = 0x1,      /* bars and beats count from 1 */
    ITM_FLAG_TICKSONLY = 0x2,     /* tempo-relative only: plain numbers are ticks */
    ITM_FLAG_FIXEDONLY = 0x4,     /* fixed only: tempo-relative inputs become ms */
    ITM_FLAG_NOUNIT = 0x1000,     /* formats without the unit symbol */
    ITM_FLAG_POSITIVE = 0x4000    /* negative values become 0 */
};

/* Data of the notifications a clock source sends its transports:
   "timesigchanged" and, in "notifymult", the signature (flag 8) after the
   state (2), the tempo (1) and the seek (4). "seek" sends two doubles (old
   and new position), "tempo" one, "updatestate" a non-null pointer while
   running. */
typedef struct _itm_timesig_notify {
    t_atom_long beats;
    t_atom_long unit;
    double ticks;
    t_atom_long bar;
} t_itm_timesig_notify;

typedef struct _itm_multi_notify {
    t_atom_long flags;
    double tempo;
    double oldticks;
    double newticks;
    void *state;
    t_itm_timesig_notify *timesig;
} t_itm_multi_notify;

/* ---- Transports ---- */

/* Once per process: the classes, the "internal" source and the global
   transport. */
ZOV_API void itm_initclass(void);
ZOV_API t_itm *itm_new(t_symbol *name, t_object *scheduler, t_symbol *sourcename);
/* The global transport ("internal"); null before itm_initclass. */
ZOV_API t_itm *itm_getglobal(void);
/* The transport of that name on the scheduler (null: the global one); the
   empty name and "<default>" stand for the default source's name. Made when
   missing and create is set, else null. */
ZOV_API t_itm *itm_getnamed(t_symbol *name, t_object *scheduler, t_symbol *defaultsource, long create);
/* The transport of that name for the object's scheduler and patcher; made
   when missing. */
ZOV_API t_itm *itm_getfromarg(t_object *o, t_symbol *name);
ZOV_API void itm_reference(t_itm *x);
/* Frees the transport when its last reference goes. */
ZOV_API void itm_dereference(t_itm *x);
ZOV_API t_symbol *itm_getname(t_itm *x);
ZOV_API long itm_getstate(t_itm *x);
/* The current position; inside one of its events, the event's position. */
ZOV_API double itm_getticks(t_itm *x);
/* The scheduler's current time in ms. */
ZOV_API double itm_gettime(t_itm *x);
/* 120 when the source reports 0 or less. */
ZOV_API double itm_gettempo(t_itm *x);
/* 44100 when the source reports 0 or less. */
ZOV_API double itm_getsr(t_itm *x);
ZOV_API void itm_gettimesignature(t_itm *x, long *beats, long *unit);
ZOV_API void itm_settimesignature(t_itm *x, long beats, long unit);
/* keepbaroffset 0 resets the bar offset; oldticks 0 stands for the
   current position. */
ZOV_API void itm_seek(t_itm *x, long keepbaroffset, double oldticks, double newticks);
ZOV_API void itm_pause(t_itm *x);
ZOV_API void itm_resume(t_itm *x);
/* Re-anchors the position at the current time. */
ZOV_API void itm_sync(t_itm *x);
ZOV_API void itm_setresolution(double ticksperquarter);
ZOV_API double itm_getresolution(void);
/* The source of that name, made (position 0, stopped, 127 bpm, 4/4) when
   missing and create is set, else null. */
ZOV_API t_itm_clocksource *itm_clocksource_getnamed(t_symbol *name, long create);
/* The names of the sources; the array is the caller's (sysmem_freeptr). */
ZOV_API void itm_getclocksources(long *count, t_symbol ***names);
/* Refreshes a plug-sync record (128 bytes) from its transport. */
ZOV_API void itm_syncproc(void *record);

/* ---- Event clocks ---- */

/* task(owner, 0, timeobject) is called when the position is reached. */
ZOV_API t_itmclock *itmclock_new(t_object *owner, t_object *timeobj, method task, method second, long permanent);
/* Installs at the current position + delay; quantum: the grid a seek moves
   a one-shot event onto (0: none). */
ZOV_API void itmclock_delay(t_itmclock *c, t_itm *x, t_symbol *eventlist, double delay, long quantum);
ZOV_API void itmclock_set(t_itmclock *c, t_itm *x, t_symbol *eventlist, double position);
ZOV_API void itmclock_unset(t_itmclock *c);
/* Puts it into the transport's one-shot list, or for a permanent clock
   into the named list (null or empty: the default list), at its position. */
ZOV_API void itmclock_install(t_itmclock *c, t_itm *x, t_symbol *eventlist);
ZOV_API void itm_poke(t_itm *x, double position);
/* The scheduler time at which the position will be reached. */
ZOV_API double itm_getfuturems(t_itm *x, double position);
ZOV_API void itm_switcheventlist(t_itm *x, t_symbol *name);
ZOV_API void itm_deleteeventlist(t_itm *x, t_symbol *name);
ZOV_API void itm_eventlistseek(t_itm *x);
/* The names of the named lists; the array is the caller's. */
ZOV_API void itm_geteventlistnames(t_itm *x, long *count, t_symbol ***names);
ZOV_API void itm_dump(t_itm *x);

/* ---- Time values ---- */

/* 0, or -1 on error (outputs set as far as they got). */
ZOV_API long itm_parse(t_itm *x, long argc, t_atom *argv, long flags, double *ticks, double *ms, t_symbol **unit,
                       t_bbu *bbu, char *bbusource);
/* The atoms come from atom_alloc_array. */
ZOV_API void itm_format(t_itm *x, long flags, t_symbol *unit, long *argc, t_atom **argv, double ms, double ticks);
ZOV_API void itm_tickstobarbeatunits(t_itm *x, double ticks, long *bars, long *beats, double *units, char position);
ZOV_API void itm_barbeatunitstoticks(t_itm *x, long bars, long beats, double units, double *ticks, char position);
ZOV_API void itm_tickstobarbeatunits_timesig(long beatsperbar, long beatunit, long *bars, long *beats, double *units,
                                             char position, double ticks);
ZOV_API void itm_barbeatunitstoticks_timesig(long beatsperbar, long beatunit, long bars, long beats, double *ticks,
                                             char position, double units);
ZOV_API double itm_tickstoms(t_itm *x, double ticks);
ZOV_API double itm_mstoticks(t_itm *x, double ms);
ZOV_API double itm_sampstoms(t_itm *x, double samples);
ZOV_API double itm_mstosamps(t_itm *x, double ms);
/* Ticks to the next beat (0 on a beat). */
ZOV_API double itm_nextbeat(t_itm *x);
ZOV_API double itm_nextunit(t_itm *x, double unit);
/* True for "ms", "hz", "hh:mm:ss" and "samples". */
ZOV_API long itm_isunitfixed(t_symbol *unit);
/* 1, 0 or -1 as a is after, at or before b. */
ZOV_API long itm_compare_times(t_itm *x, double ams, double aticks, t_symbol *aunit, double bms, double bticks,
                               t_symbol *bunit);

ZOV_EXTERN_C_END

#endif
