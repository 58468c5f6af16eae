// The message debugger as the send path sees it: its switches, the message
// stack entries pushed around main-thread sends while tracing is on, and
// the queue that holds sends while the debugger is stopped. Until the
// debugger exists nothing switches tracing on and the entries do nothing.
#pragma once

#include "core/object/instances/direct_alias.h"
#include "zov/linklist.h"
#include "zov/msg_stack.h"
#include "zov/obex.h"

#include <atomic>

extern "C" {

// Tracing is on.
extern ZOV_API std::atomic<long> g_zov_trace;
extern ZOV_DIRECT std::atomic<long> g_zov_trace_direct;
// The running sends are asked to stop.
extern ZOV_API std::atomic<long> s_msg_debug_wantabort;
// One entry per stop of the debugger; null or empty while none.
extern ZOV_API linklist *s_traceloop_list;
// The queue of sends held while the debugger is stopped.
extern ZOV_API t_object *s_debugqueue_instance;

ZOV_API long message_debug_push_outlet(t_object *stack, void *outlet, t_symbol *s, long ac, t_atom *av);
// May stop in the debugger before the connection's target is called.
ZOV_API long message_debug_outlet_target(t_object *stack, void *ignored, t_dll *connection);
ZOV_API long message_debug_pop_outlet(t_object *stack, void *outlet);
ZOV_API long msg_stack_obliterate(t_object *stack);

// Deletes the held calls of an outlet that goes away.
ZOV_API void debugqueue_chuck_outlet(void *outlet);
// Holds a send for replay; exact is 1 for outlet_anything_exact.
ZOV_API void debugqueue_addoutlet(t_object *queue, void *outlet, t_symbol *s, long ac, t_atom *av, long exact);

}
