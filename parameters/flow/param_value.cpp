// Values reported by owners and set through the parameter: the exported
// value operations and host gestures.
#include "parameters/flow/param_state.h"
#include "parameters/hub/param_hub.h"
#include "zov/param_global.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"
#include "core/object/messages/dispatch.h"
#include "zov/parameter.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

namespace {

t_symbol *sym_valueof()
{
    static t_symbol *const s = gensym("valueof");
    return s;
}

// The owner's "valueof" as a float, read without allocating.
double valueof_float(t_param_object *x, t_object *attr)
{
    // One atom on the stack is offered to the getter. If av points elsewhere afterwards, that
    // memory came from the getter and is freed here; a failed or empty read gives 0.
    t_atom room;
    long ac = 1;
    t_atom *av = &room;
    double v = 0;
    if (param_attr_call_get(x->owner, attr, &ac, &av) == ERR_NONE && ac > 0 && av)
        v = atom_getfloat(av);
    if (av != &room)
        sysmem_freeptr(av);
    return v;
}

double lo_of(const t_param_object *x)
{
    return param_object_parameter_do_mmin_get(x);
}

double hi_of(const t_param_object *x)
{
    return param_object_parameter_do_mmax_get(x);
}

// The code a value set runs in, or -1 for an echo of the record's own write.
long choose_code(t_param_object *x)
{
    long code = param_state_code(param_find_setting_state(x));
    switch (code) {
    case PARAM_STATE_PATCHER:
    case PARAM_STATE_HOST:
    case PARAM_STATE_VALUEOF:
    case PARAM_STATE_CONVERT:
        return code;
    // The record is writing its value into the owner right now, so a set that comes back from that
    // write is refused instead of going round again.
    case PARAM_STATE_WRITING:
        return -1;
    default:
        // Reached with no state (-1) and with codes such as PARAM_STATE_ENDPRESET. The change then
        // counts as a new one from the patcher and opens a host gesture; the codes above belong to
        // a set already under way and open none.
        param_object_dova_gesture_begin(x);
        return PARAM_STATE_PATCHER;
    }
}

t_zov_err value_set_numeric(t_param_object *x, t_object *attr, long kind, bool convert, double *normalised,
                            double *real)
{
    double h = 0;
    // Kinds 1 and 4 take the value from *real, kind 2 only reads the current value into both
    // outputs, and the rest take it from *normalised.
    switch (kind) {
    case 1:
    case 4:
        h = *real;
        // In the convert state only the other form of the value is worked out. ERR_FAILED comes
        // back although the output is filled, and the parameter keeps its value.
        if (convert) {
            *normalised = param_object_real2distance(x, h);
            return ERR_FAILED;
        }
        break;
    case 2:
        *real = valueof_float(x, attr);
        *normalised = param_object_real2distance(x, *real);
        return ERR_NONE;
    default:
        h = param_object_distance2real(x, *normalised);
        if (convert) {
            *real = h;
            return ERR_FAILED;
        }
        break;
    }
    param_object_set_automation_value(x, param_object_real2linear(x, h));
    *real = valueof_float(x, attr);
    // Both outputs are read back after the set, so the caller gets what was really stored, not
    // what it asked for. With limits -10 and 30 and a stored 10, normalised is 0.5; an empty range
    // gives 0 and avoids a division by zero.
    double lo = lo_of(x), hi = hi_of(x);
    *normalised = hi > lo ? (x->parameter_dovaval - lo) / (hi - lo) : 0.0;
    if (x->parameter_invisible != PARAM_VISIBILITY_AUTOMATED && x->report_change)
        param_object_touch(x, "parameter_dovaval");
    return ERR_NONE;
}

t_zov_err value_set_stored(t_param_object *x, t_object *attr, long kind, bool convert, double *normalised,
                           double *real)
{
    *normalised = 0;
    // A parameter that is not numeric has no normalised form: that output is 0, and a kind that
    // would set from it, such as 3, ends in ERR_FAILED. Kinds 1 and 4 write the float straight to
    // the owner's attribute, except in the convert state.
    if (kind == 1 || kind == 4) {
        if (!convert) {
            t_atom a;
            atom_setfloat(&a, *real);
            param_attr_call_set(x->owner, attr, 1, &a);
        }
        return ERR_NONE;
    }
    if (kind == 2) {
        *real = valueof_float(x, attr);
        return ERR_NONE;
    }
    return ERR_FAILED;
}

void setvalueof_imp(t_param_object *x, t_object *owner, long ac, t_atom *av, long report, long kind)
{
    x->report_change = report ? 1 : 0;
    // A numeric parameter uses only the first atom and goes through the full value path. Other
    // types, and an empty list, go to the owner's attribute with all their atoms.
    if (param_object_is_numeric(x) && ac > 0 && av) {
        double real = atom_getfloat(av), normalised = 0;
        object_parameter_value_set(owner, kind, &normalised, &real, report);
    } else {
        object_attr_setvalueof(owner, sym_valueof(), ac, av);
    }
}

} // namespace

void param_object_dova_gesture_begin(t_param_object *x)
{
    t_object *device = param_object_get_plugdevice(x);
    if (!device || !param_plugdevice_is_Dova(device))
        return;
    // The device's method is called directly only on the main thread; from other threads the
    // record's qelem is set instead.
    if (systhread_ismainthread())
        object_method(device, gensym("begingesture"));
    else
        qelem_set(x->gesture_qelem);
}

extern "C" {

t_zov_err object_parameter_value_set(t_object *owner, long kind, double *normalised, double *real, long report)
{
    // An owner without a "valueof" attribute counts as nothing to do: ERR_NONE comes back and the
    // outputs stay untouched. A missing or unloaded record is ERR_FAILED.
    t_object *attr = owner ? object_attr_get(owner, sym_valueof()) : nullptr;
    if (!attr)
        return ERR_NONE;
    t_param_object *x = param_record_of(owner);
    if (!x || !x->loaded)
        return ERR_FAILED;
    // These stand in for null pointers, so the helpers can read and write both values without
    // checks. A null input therefore reads as 0.
    double n_room = 0, r_room = 0;
    normalised = normalised ? normalised : &n_room;
    real = real ? real : &r_room;
    long code = choose_code(x);
    if (code < 0)
        return ERR_FAILED;
    // choose_code gives the code without its report bit, so kinds 3 and 4 run in a state for which
    // param_get_notify_state returns 0.
    if (kind != 3 && kind != 4)
        code |= PARAM_STATE_REPORT;
    // The state has to last through the helper calls below, since whatever they set off on this
    // thread looks it up.
    param_state_scope state(x, code);
    x->report_change = report ? 1 : 0;
    bool convert = (code & ~PARAM_STATE_REPORT) == PARAM_STATE_CONVERT;
    if (param_object_is_numeric(x))
        return value_set_numeric(x, attr, kind, convert, normalised, real);
    return value_set_stored(x, attr, kind, convert, normalised, real);
}

static t_zov_err value_changed_imp(t_object *owner, long report, bool silent)
{
    t_param_object *x = param_record_of(owner);
    if (!x)
        return ERR_NONE;
    // Here the value itself is not passed on: the record only notifies that the owner's attribute
    // was modified.
    if (x->parameter_type == PARAM_TYPE_FILE && object_parameter_is_in_Dova(owner)) {
        x->report_change = report ? 1 : 0;
        object_notify(x, gensym("attr_modified"), object_attr_get(owner, sym_valueof()));
        return ERR_NONE;
    }
    t_atom room;
    long ac = 1;
    t_atom *av = &room;
    if (object_attr_getvalueof(owner, sym_valueof(), &ac, &av) != ERR_NONE || ac <= 0 || !av) {
        if (av != &room)
            sysmem_freeptr(av);
        return ERR_NONE;
    }
    if (x->loaded) {
        t_object *device = param_object_get_plugdevice(x);
        // The end of a preset restore is marked on the device, not on the record, and no gesture
        // is begun here while that state is in force.
        if (device && !object_parameter_is_in_endrestorepreset(device))
            param_object_dova_gesture_begin(x);
    }
    if (silent)
        object_parameter_value_setvalueof_nonotify(owner, ac, av, report);
    else
        setvalueof_imp(x, owner, ac, av, report, 1);
    if (av != &room)
        sysmem_freeptr(av);
    return ERR_NONE;
}

t_zov_err object_parameter_value_changed(t_object *owner, long report)
{
    return value_changed_imp(owner, report, false);
}

t_zov_err object_parameter_value_changed_nonotify(t_object *owner, long report)
{
    return value_changed_imp(owner, report, true);
}

t_zov_err object_parameter_value_setvalueof(t_object *owner, long ac, t_atom *av, long report)
{
    t_param_object *x = param_record_of(owner);
    if (x)
        setvalueof_imp(x, owner, ac, av, report, 1);
    return ERR_NONE;
}

t_zov_err object_parameter_value_setvalueof_nonotify(t_object *owner, long ac, t_atom *av, long report)
{
    t_param_object *x = param_record_of(owner);
    if (!x)
        return ERR_NONE;
    long code = param_state_code(param_find_setting_state(x));
    // Codes 0x901 to 0x904 are kept and anything else, -1 included, becomes 0x900. Keeping
    // PARAM_STATE_WRITING matters, as choose_code must still see it to refuse an echo.
    if (code < PARAM_STATE_HOST || code > PARAM_STATE_CONVERT)
        code = PARAM_STATE_PATCHER;
    // Opened without the report bit, and covering the attribute path as well. With this state in
    // place choose_code finds a known code and begins no gesture of its own.
    param_state_scope state(x, code);
    setvalueof_imp(x, owner, ac, av, report, 4);
    return ERR_NONE;
}

t_zov_err object_parameter_value_getvalueof(t_object *owner, long *ac, t_atom **av)
{
    return object_attr_getvalueof(owner, sym_valueof(), ac, av);
}

long object_parameter_is_in_endrestorepreset(t_object *object)
{
    return param_state_code(param_find_setting_state(object)) == PARAM_STATE_ENDPRESET ? 1 : 0;
}

}
