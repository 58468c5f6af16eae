// The send path: the routines behind the public send functions (the
// message debugger replays held calls through them), the overflow guard,
// the outlet error listener and the switches sends read.
//
// Sends take no lock and allocate nothing in the common case. They walk an
// outlet's connections as they stand: connections change only under the
// scheduler's critical mutex, which the scheduler holds around every
// callback it runs (see core/object/messages/outlet.h).
#pragma once

#include "core/object/messages/outlet.h"

#include <atomic>
#include <cstdint>

extern "C" {

// Threads unwinding from a stack overflow plus patchers whose outlets an
// overflow disabled; while 0 sends skip every overflow test but the stack
// comparison.
extern ZOV_API std::atomic<int32_t> s_outlet_insideoverflow;
extern ZOV_DIRECT std::atomic<int32_t> s_outlet_insideoverflow_direct;
// While set, sends ignore the message debugger.
extern ZOV_API std::atomic<long> s_outlet_traceoverride;
// Post a warning whenever a data object is converted for a target.
extern ZOV_API std::atomic<long> g_zov_postobjectcasts;

// Each returns 1 when the message was sent, 0 when nothing was.
ZOV_API long real_outlet_bang(t_outlet *x);
ZOV_API long real_outlet_int(t_outlet *x, t_atom_long n);
ZOV_API long real_outlet_float(t_outlet *x, double f);
ZOV_API long real_outlet_list(t_outlet *x, t_symbol *s, short ac, t_atom *av);
ZOV_API long real_outlet_anything(t_outlet *x, t_symbol *s, short ac, t_atom *av);
ZOV_API long real_outlet_anything_exact(t_outlet *x, t_symbol *s, short ac, t_atom *av);
ZOV_API long real_outlet_object(t_outlet *x, t_symbol *type, t_symbol *name);
ZOV_API long real_outlet_fixfix(t_outlet *x, t_atom_long a, t_atom_long b);

// A ready-made "float" method: x's "int" method with the value truncated
// toward zero.
ZOV_API void stdfloat(void *x, double f);

// The outlets-disabled state of the object's top patcher; 0 without one.
ZOV_API long object_patcher_outletsdisabled(t_object *x);
// Disables the outlets of the object's top patcher and shows the overflow
// error there until the user dismisses it.
ZOV_API void object_patcher_disableoutlets(t_object *x);

// Sets s_outlet_traceoverride; returns its previous value.
ZOV_API long outlet_overridetracing(long flag);

// The listener that shows the overflow error and, when the error is
// dismissed, enables the patcher's outlets again (class
// "outlet_error_listener", message "errordismissed").
ZOV_API t_object *outlet_error_listener_new(t_object *x);

}

// Made ready with the outlet class (the common symbols exist by then).
void outlet_send_prepare();

// What a connection of a typed outlet calls when its target has no method
// for the type: for "int", "float" and "bang" a stand-in that tries the
// other numeric method or posts the error, else nullfn.
method outlet_send_missing(t_symbol *type);

// A connection node that outlet_rm took out of its list while this thread
// is inside a send: kept readable (its successor link intact) and freed
// when the thread's outermost send returns. False when no send runs on
// this thread: the caller frees the node at once.
bool outlet_send_retire(t_dll *node);
