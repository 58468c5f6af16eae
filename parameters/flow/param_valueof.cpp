// The accessors of the owner's "valueof" attribute: values read and
// written through it run through the record and its setting states.
#include "parameters/flow/param_state.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"
#include "core/object/messages/dispatch.h"
#include "zov/parameter.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>

namespace {

// No state at all counts as reporting: a null e answers false, so a write made outside any setting
// state reaches the owner.
bool lacks_report(const t_eventcontext *e)
{
    return e && !(e->ec_flags & PARAM_STATE_REPORT);
}

// While the VALUEOF state opened here is the nearest one, a nested numeric write into
// object_valueof_set returns at once, so the value can't circle back.
t_zov_err numeric_path(t_param_object *x, t_object *attr, long ac, t_atom *av, const t_eventcontext *nearest)
{
    double v = atom_getfloat(av);
    {
        // The new state takes over the surrounding state's report bit, or sets it when there is no
        // surrounding state.
        param_state_scope state(x, PARAM_STATE_VALUEOF | (lacks_report(nearest) ? 0L : static_cast<long>(PARAM_STATE_REPORT)));
        double lo = param_object_parameter_do_mmin_get(x), hi = param_object_parameter_do_mmax_get(x);
        // The upper bound is applied first, so with hi below lo the result is lo.
        v = std::max(lo, std::min(v, hi));
        // Undoes the exponent curve: with range 0 to 100, exponent 2 and v 25, the square root of
        // 0.25 gives 50. The test hi > lo keeps the division from a zero range.
        if (x->parameter_exponent != 1 && hi > lo)
            v = lo + (hi - lo) * std::pow((v - lo) / (hi - lo), 1 / x->parameter_exponent);
        param_object_set_automation_value(x, v);
    }
    // The blob takes the atoms as they came in, neither clamped nor curved.
    param_object_parameter_setblobval(x, ac, av);
    object_notify(x, _sym_attr_modified, attr);
    return ERR_NONE;
}

t_zov_err direct_path(t_param_object *x, t_object *owner, t_object *attr, long ac, t_atom *av,
                      const t_eventcontext *nearest)
{
    // A write before the record has loaded is dropped without an error: nothing is stored and
    // nobody is notified.
    if (!x->loaded)
        return ERR_NONE;
    // A file parameter takes exactly one symbol; numbers are ignored and further atoms are cut
    // off.
    if (x->parameter_type == PARAM_TYPE_FILE) {
        if (atom_gettype(av) != ATOM_SYMBOL)
            return ERR_NONE;
        ac = 1;
    }
    param_object_parameter_setblobval(x, ac, av);
    // Without the report bit the blob and the listeners are updated, but the owner is not called.
    if (lacks_report(nearest)) {
        object_notify(x, _sym_attr_modified, attr);
        return ERR_NONE;
    }
    t_zov_err result;
    {
        param_finishing_scope counting(x);
        result = object_setvalueof_ext(owner, ac, av, x);
    }
    object_notify(x, _sym_attr_modified, attr);
    return result;
}

} // namespace

extern "C" {

t_zov_err object_valueof_get(t_object *owner, t_object *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_NONE;
    t_param_object *x = param_record_of(owner);
    if (!x || !param_object_is_numeric(x))
        return object_getvalueof_ext(owner, ac, av, x);
    double v = 0;
    // In a state without the report bit the owner may not have been given the newest value, so the
    // record's own copy answers.
    if (lacks_report(param_find_setting_state(x))) {
        v = x->last_set_value;
    } else {
        // The owner is offered one atom on the stack. If it puts its own memory into got instead,
        // that memory is freed here.
        t_atom room;
        long n = 1;
        t_atom *got = &room;
        if (object_getvalueof_ext(owner, &n, &got, x) == ERR_NONE && n > 0 && got)
            v = atom_getfloat(got);
        if (got != &room)
            sysmem_freeptr(got);
    }
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    // Types other than float round down, not towards zero: 2.7 gives 2 and -0.5 gives -1.
    atom_setfloat(*av, x->parameter_type == PARAM_TYPE_FLOAT ? v : std::floor(v));
    return ERR_NONE;
}

t_zov_err object_valueof_set(t_object *owner, t_object *attr, long ac, t_atom *av)
{
    t_param_object *x = param_record_of(owner);
    if (!x || ac <= 0 || !av)
        return ERR_NONE;
    const t_eventcontext *nearest = param_find_setting_state(x);
    long code = param_state_code(nearest);
    bool numeric = param_object_is_numeric(x);
    switch (code) {
    case PARAM_STATE_HOST:
        return direct_path(x, owner, attr, ac, av, nearest);
    case PARAM_STATE_VALUEOF:
        if (numeric)
            return ERR_NONE;
        return direct_path(x, owner, attr, ac, av, nearest);
    case PARAM_STATE_WRITING:
        if (!numeric)
            return direct_path(x, owner, attr, ac, av, nearest);
        x->last_set_value = atom_getfloat(av);
        // The owner hears the number under CONVERT, whose case above drops whatever numeric or
        // other write it sends back meanwhile.
        if (nearest->ec_flags & PARAM_STATE_REPORT) {
            param_state_scope state(x, PARAM_STATE_CONVERT | PARAM_STATE_REPORT);
            t_atom a;
            atom_setfloat(&a, x->last_set_value);
            object_setvalueof_ext(owner, 1, &a, x);
        }
        param_object_parameter_setblobval(x, ac, av);
        return ERR_NONE;
    case PARAM_STATE_CONVERT:
        return ERR_NONE;
    default:
        return numeric ? numeric_path(x, attr, ac, av, nearest) : direct_path(x, owner, attr, ac, av, nearest);
    }
}

}
