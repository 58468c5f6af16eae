// Time objects and the time interface of their owners: the records shared
// by the time objects and the time attributes of classes.
#pragma once

#include "core/sched/timing/itm_private.h"
#include "zov/atomarray.h"
#include "zov/timeobj.h"

struct _time {
    t_object ob;
    double ticks;
    double ms;
    double samples;
    double lookahead; // minus the "lookahead" attribute
    t_symbol *unit;
    t_symbol *attrname;
    long flags;
    t_object *owner;
    t_clock *clock;
    t_itmclock *eventclock;
    method tick;
    t_symbol *eventlist;
    t_symbol *listenattr;
    double nextallowed;
    t_timeobject *limitquantize;
    char defer;
    char listening;
    char pending;
    long bars;
    long beats;
    long units;
    t_symbol *setclockname;
    t_object *tickowner;
    t_atomarray *positiveminimum;
    t_itm *listened; // the transport attached to for listening
};

// The owner's time interface (obex "time"): its time objects by attribute
// name and the transport they share (one reference).
struct itm_interface {
    t_object ob;
    std::map<t_symbol *, t_timeobject *> *table;
    t_itm *transport;
};

// The classes "time" and "itm_interface" (once).
void timeobj_initclass();
// The owner's interface, or null.
itm_interface *itm_interface_get(t_object *owner);
// A new interface on the transport for the owner and the name, stored in
// the owner's obex.
itm_interface *itm_interface_new(t_object *owner, t_symbol *transportname);
// Parses atoms into the time object; false when refused.
bool itm_object_setparse(t_timeobject *x, t_itm *transport, long argc, t_atom *argv);
// The value as atoms (itm_format with the object's flags and unit).
void itm_object_format(t_timeobject *x, long *argc, t_atom **argv);
// Schedules with the "canschedule" question under TIME_FLAGS_CHECKSCHEDULE.
void time_reschedule(t_timeobject *x);
