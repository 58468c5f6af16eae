/*
 * Marks on the calling thread's event-context stack which object is being set and from where, and
 * finds that mark again. The search runs from the innermost entry outwards, so a nested state
 * hides an outer one for the same object until it ends.
 */
#include "parameters/flow/param_state.h"

#include "parameters/record/param_object.h"

t_eventcontext *param_find_setting_state(const void *object)
{
    for (t_eventcontext *e = eventcontext_get(); e; e = e->ec_previous)
        if (e->ec_class == EVENTCONTEXT_CLASS_PARAMETER && e->ec_object == object)
            return e;
    return nullptr;
}

long param_state_code(const t_eventcontext *e)
{
    // Only the report bit is masked off, so 0x10000901 and 0x901 both give 0x901.
    return e ? static_cast<long>(e->ec_flags & ~static_cast<t_atom_long>(PARAM_STATE_REPORT)) : -1;
}

t_eventcontext *param_begin_setting_code(const void *object, long code)
{
    return eventcontext_begin(EVENTCONTEXT_CLASS_PARAMETER, 0, code,
                              static_cast<t_object *>(const_cast<void *>(object)));
}

extern "C" {

long param_get_notify_state(t_param_object *x)
{
    const t_eventcontext *e = param_find_setting_state(x);
    return !e || (e->ec_flags & PARAM_STATE_REPORT) ? 1 : 0;
}

t_eventcontext *param_begin_setting_state(t_param_object *x, long k, long report)
{
    // k = 1 gives 0x901, while k = 7 is out of range and gives 0x902.
    long code = k >= -1 && k <= 4 ? PARAM_STATE_PATCHER + (k < 0 ? 0 : k) : PARAM_STATE_VALUEOF;
    return param_begin_setting_code(x, report ? code | PARAM_STATE_REPORT : code);
}

void param_end_setting_state(t_eventcontext *e)
{
    // Only the entry this begin opened is ended; the stack is strictly nested.
    if (e && eventcontext_get() == e)
        eventcontext_end();
}

}
