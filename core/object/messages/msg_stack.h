// What the message stack, the debugger, its queue and the watchpoints share.
#pragma once

#include "core/object/messages/message_debug.h"
#include "zov/msg_stack.h"

// The patcher of an object: its "#P" entry, else its "patcher" attribute.
t_object *msg_stack_patcher_of(t_object *x);
// The trace-loop class and list; part of msg_stack_init.
void message_debug_initclass();

extern "C" {
// The limit of held calls per outlet, 0 (none) to 100.
extern ZOV_API t_atom_long s_debugqueue_eventcount;
}
