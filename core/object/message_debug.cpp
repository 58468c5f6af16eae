// Least forms: the message debugger replaces them.
#include "core/object/message_debug.h"

extern "C" {

std::atomic<long> g_zov_trace{0};
extern std::atomic<long> g_zov_trace_direct ZOV_DIRECT_ALIAS(g_zov_trace);
std::atomic<long> s_msg_debug_wantabort{0};
linklist *s_traceloop_list = nullptr;
t_object *s_debugqueue_instance = nullptr;

t_object *msg_stack_current(void)
{
    return nullptr;
}

// Records nothing and answers 0 for whatever it is given, so message_debug_pop_outlet has nothing
// to undo.
long message_debug_push_outlet(t_object *, void *, t_symbol *, long, t_atom *)
{
    return 0;
}

long message_debug_outlet_target(t_object *, void *, t_dll *)
{
    return 0;
}

long message_debug_pop_outlet(t_object *, void *)
{
    return 0;
}

long msg_stack_obliterate(t_object *)
{
    return 0;
}

// Drops the call: the arguments are neither copied nor kept, and nothing is held for a later
// replay.
void debugqueue_addoutlet(t_object *, void *, t_symbol *, long, t_atom *, long) {}

}
