/* Time objects: one time value of an owner object (usually the value of
   one of its attributes) that schedules the owner's tick function after
   that time, on a clock or setclock for fixed units and on the owner's
   transport for tempo-relative ones, optionally quantized or rate-limited.
   class_time_addattr gives a class such attributes. Used on the owner's
   scheduler thread. Valid C and C++. */
#ifndef ZOV_TIMEOBJ_H
#define ZOV_TIMEOBJ_H

#include "zov/itm.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _time t_timeobject;

/* Flags of a time object and of class_time_addattr. */
enum {
    TIME_FLAGS_LOCATION = 0x1,      /* bars and beats count from 1 */
    TIME_FLAGS_TICKSONLY = 0x2,     /* tempo-relative only; default unit "ticks" */
    TIME_FLAGS_FIXEDONLY = 0x4,     /* fixed units only */
    TIME_FLAGS_LOOKAHEAD = 0x8,     /* class_time_addattr: "lookahead" */
    TIME_FLAGS_USECLOCK = 0x10,     /* make the clock and the event clock */
    TIME_FLAGS_USEQUEUE = 0x20,     /* rate limit through time_tick; class_time_addattr: "defer" */
    TIME_FLAGS_FIXED = 0x40,        /* set while the value is in a fixed unit */
    TIME_FLAGS_PERMANENT = 0x80,    /* the event clock is permanent */
    TIME_FLAGS_TRANSPORT = 0x100,   /* class_time_addattr: "transport" */
    TIME_FLAGS_EVENTLIST = 0x200,   /* class_time_addattr: "eventlist" */
    TIME_FLAGS_CHECKSCHEDULE = 0x400, /* ask the owner's "canschedule" first */
    TIME_FLAGS_NOUNITS = 0x1000,    /* formats without the unit symbol */
    TIME_FLAGS_BBUSOURCE = 0x2000,  /* set while the value came as bars/beats/units */
    TIME_FLAGS_POSITIVE = 0x4000,   /* negative values become 0 */
    TIME_FLAGS_SAMPLEDEFAULT = 0x10000 /* class_time_addattr: a single number means samples */
};

ZOV_API t_timeobject *time_new(t_object *owner, t_symbol *attrname, method tick, long flags);
ZOV_API t_timeobject *time_new_custom(t_object *owner, t_symbol *attrname, method tick, long flags,
                                      t_object *tickowner);
ZOV_API t_timeobject *time_getnamed(t_object *owner, t_symbol *attrname);
ZOV_API t_itm *time_getitm(t_timeobject *x);
ZOV_API t_object *time_getowner(t_timeobject *x);
/* A selector other than "list" becomes the first atom. */
ZOV_API void time_setvalue(t_timeobject *x, t_symbol *s, long argc, t_atom *argv);
ZOV_API void time_schedule(t_timeobject *x, t_timeobject *quantize);
/* At most one call of the tick function per interval. */
ZOV_API void time_schedule_limit(t_timeobject *x, t_timeobject *quantize);
ZOV_API void time_now(t_timeobject *x, t_timeobject *quantize);
ZOV_API void time_stop(t_timeobject *x);
ZOV_API void time_tick(t_timeobject *x);
/* The delay that makes the event land on the quantize grid. */
ZOV_API double time_calcquantize(t_timeobject *x, t_itm *transport, t_timeobject *quantize);
ZOV_API double time_getms(t_timeobject *x);
ZOV_API double time_getticks(t_timeobject *x);
ZOV_API void time_setticks(t_timeobject *x, double ticks);
ZOV_API void time_getphase(t_timeobject *x, double *phase, double *slope, double *ticks);
/* The owner's attribute of that name receives the value in ms on tempo
   changes. */
ZOV_API void time_listen(t_timeobject *x, t_symbol *attrname);
ZOV_API void time_setclock(t_timeobject *x, t_symbol *setclockname);
ZOV_API void time_enable_attributes(t_timeobject *x);
ZOV_API long time_isfixedunit(t_timeobject *x);
/* Moves the time object from one transport to another and asks its owner
   to "reschedule". */
ZOV_API void time_changetransport(t_timeobject *x, t_itm *oldtransport, t_itm *newtransport);

/* A time attribute and its companions (by flags) for a class. */
ZOV_API void class_time_addattr(t_class *c, const char *attrname, const char *label, long flags);
ZOV_API t_zov_err time_attr_getvalue(t_object *owner, t_object *attr, long *argc, t_atom **argv);
ZOV_API t_zov_err time_attr_setvalue(t_object *owner, t_object *attr, long argc, t_atom *argv);
ZOV_API t_zov_err time_attr_getlookahead(t_object *owner, t_object *attr, long *argc, t_atom **argv);
ZOV_API t_zov_err time_attr_setlookahead(t_object *owner, t_object *attr, long argc, t_atom *argv);
ZOV_API t_zov_err time_attr_getdefer(t_object *owner, t_object *attr, long *argc, t_atom **argv);
ZOV_API t_zov_err time_attr_setdefer(t_object *owner, t_object *attr, long argc, t_atom *argv);
ZOV_API t_zov_err time_attr_gettransport(t_object *owner, t_object *attr, long *argc, t_atom **argv);
ZOV_API t_zov_err time_attr_settransport(t_object *owner, t_object *attr, long argc, t_atom *argv);
ZOV_API t_zov_err time_attr_geteventlist(t_object *owner, t_object *attr, long *argc, t_atom **argv);
ZOV_API t_zov_err time_attr_seteventlist(t_object *owner, t_object *attr, long argc, t_atom *argv);

ZOV_EXTERN_C_END

#endif
