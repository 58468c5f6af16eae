// Ranges, steps and the four forms of a numeric value (linear, real,
// normalised, enum index), the write of the value into the owner, ramps
// and the range attributes of the record.
#include "parameters/flow/param_state.h"
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"
#include "parameters/record/param_attr_util.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// An enum value is an index into its items, so its range starts at 0 whatever parameter_mmin
// holds. clamp_range, bend and the conversions further down take their bounds from here and
// range_hi, not from the fields, and so work for enums too.
double range_lo(const t_param_object *x)
{
    return x->parameter_type == PARAM_TYPE_ENUM ? 0.0 : x->parameter_mmin;
}

// Four enum items end at index 3. No items give -1, below range_lo: clampv then returns 0 and
// has_width is false, so nothing divides by that width.
double range_hi(const t_param_object *x)
{
    return x->parameter_type == PARAM_TYPE_ENUM ? static_cast<double>(x->enum_count - 1) : x->parameter_mmax;
}

// Never std::clamp: a minimum above the maximum must not be undefined.
double clampv(double v, double lo, double hi)
{
    // The lower bound is applied last and wins when the two cross: v = 5, lo = 10, hi = 0 gives 0
    // from the min and 10 from the max.
    return std::max(lo, std::min(v, hi));
}

double clamp_range(const t_param_object *x, double v)
{
    return clampv(v, range_lo(x), range_hi(x));
}

// A range without width has one position: 0. Dividing by it would hand NaN
// to the owner and the host.
bool has_width(double lo, double hi)
{
    return hi > lo;
}

// Moves v along a power curve inside the range: it is clamped, scaled to 0..1, raised to exponent
// and scaled back. With a positive exponent both ends stay put and only values between them move.
// Callers pass the record's exponent or its reciprocal.
double bend(const t_param_object *x, double v, double exponent)
{
    double lo = range_lo(x), hi = range_hi(x);
    v = clampv(v, lo, hi);
    if (x->parameter_exponent == 1.0 || !has_width(lo, hi))
        return v;
    return lo + (hi - lo) * std::pow((v - lo) / (hi - lo), exponent);
}

// The record's setting code without the report bit, and whether a state
// exists at all.
long nearest_code(const t_param_object *x, long *full)
{
    const t_eventcontext *e = param_find_setting_state(x);
    if (full)
        *full = e ? static_cast<long>(e->ec_flags) : -1;
    return param_state_code(e);
}

void automation_follows_range(t_param_object *x)
{
    // Both callers store the new bound first, since the fields are read here. A moved bound pulls
    // the automation value inside, and last_set_value is kept equal to it.
    x->parameter_automation_value = clampv(x->parameter_automation_value, x->parameter_mmin, x->parameter_mmax);
    x->last_set_value = x->parameter_automation_value;
}

t_zov_err mmin_get(t_param_object *x, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    if (x->parameter_type == PARAM_TYPE_ENUM)
        atom_setlong(*av, 0);
    else
        atom_setfloat(*av, x->parameter_mmin);
    return ERR_NONE;
}

t_zov_err mmax_get(t_param_object *x, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    if (x->parameter_type == PARAM_TYPE_ENUM)
        atom_setlong(*av, x->enum_count - 1);
    else
        atom_setfloat(*av, x->parameter_mmax);
    return ERR_NONE;
}

t_zov_err mmin_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    double v = atom_gettype(av) == ATOM_SYMBOL ? x->parameter_mmin : atom_getfloat(av);
    // An int range reaches at most 255 above its minimum. The maximum stays and the new minimum
    // gives way: with a maximum of 127, a request for -200 becomes 127 - 255 = -128.
    if (x->parameter_type == PARAM_TYPE_ENUM)
        v = 0;
    else if (x->parameter_type == PARAM_TYPE_INT)
        v = std::max(v, x->parameter_mmax - 255);
    x->parameter_mmin = v;
    automation_follows_range(x);
    x->parameter_lmin = range_lo(x);
    param_object_reclip(x, false);
    return ERR_NONE;
}

t_zov_err mmax_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    double v = atom_gettype(av) == ATOM_SYMBOL ? x->parameter_mmax : atom_getfloat(av);
    if (x->parameter_type == PARAM_TYPE_INT)
        v = std::min(v, x->parameter_mmin + 255);
    x->parameter_mmax = v;
    automation_follows_range(x);
    x->parameter_lmax = range_hi(x);
    param_object_reclip(x, false);
    // An enum without items gets them from its maximum: 3 makes the items 0, 1, 2 and 3, which
    // enum_set turns into symbols. A negative maximum still makes one item.
    if (x->parameter_type == PARAM_TYPE_ENUM && x->enum_count == 0) {
        long n = std::max(1L, static_cast<long>(v) + 1);
        std::vector<t_atom> items(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i)
            atom_setlong(&items[static_cast<size_t>(i)], i);
        param_object_set_attr(x, "parameter_enum", n, items.data());
    }
    return ERR_NONE;
}

t_zov_err enum_get(t_param_object *x, t_attr *, long *ac, t_atom **av)
{
    return param_attr_get_list(ac, av, x->enum_count, x->enum_items);
}

// Each atom's text (at most 1,024 characters) becomes a symbol.
void set_symbol_list(t_atom **items, t_atom_long *count, long ac, t_atom *av)
{
    // The old list goes first and the count is zeroed, so empty input or a failed allocation
    // leaves a null list with count 0. av must not point into that old list, because it is read
    // after the free.
    sysmem_freeptr(*items);
    *items = nullptr;
    *count = 0;
    if (ac <= 0 || !av)
        return;
    *items = static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(ac) * sizeof(t_atom)));
    if (!*items)
        return;
    for (long i = 0; i < ac; ++i)
        atom_setsym(*items + i, param_atom_symbol(av + i, 1024));
    *count = ac;
}

t_zov_err enum_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    set_symbol_list(&x->enum_items, &x->enum_count, ac, av);
    param_state_scope state(x, PARAM_STATE_PATCHER);
    param_object_set_attr_long(x, "parameter_type", x->parameter_type);
    return ERR_NONE;
}

t_zov_err enum_icons_get(t_param_object *x, t_attr *, long *ac, t_atom **av)
{
    return param_attr_get_list(ac, av, x->enum_icon_count, x->enum_icons);
}

t_zov_err enum_icons_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    set_symbol_list(&x->enum_icons, &x->enum_icon_count, ac, av);
    return ERR_NONE;
}

t_zov_err range_get(t_param_object *x, t_attr *, long *ac, t_atom **av)
{
    switch (x->parameter_type) {
    case PARAM_TYPE_ENUM:
        return param_attr_get_list(ac, av, x->enum_count, x->enum_items);
    case PARAM_TYPE_FLOAT:
    case PARAM_TYPE_INT:
        if (param_attr_room(ac, av, 2))
            return ERR_NO_MEMORY;
        if (x->parameter_type == PARAM_TYPE_FLOAT) {
            atom_setfloat(*av, x->parameter_mmin);
            atom_setfloat(*av + 1, x->parameter_mmax);
        } else {
            atom_setlong(*av, static_cast<t_atom_long>(x->parameter_mmin));
            atom_setlong(*av + 1, static_cast<t_atom_long>(x->parameter_mmax));
        }
        return ERR_NONE;
    default:
        *ac = 0;
        return ERR_FAILED;
    }
}

t_zov_err range_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (!av)
        return ERR_NONE;
    bool numeric_pair = ac >= 2 && atom_gettype(av) != ATOM_SYMBOL && atom_gettype(av + 1) != ATOM_SYMBOL;
    // An enum needs two or more atoms of any type; float and int need two leading atoms that are
    // not symbols. Unfit input leaves the range alone and still returns ERR_NONE.
    if (x->parameter_type == PARAM_TYPE_ENUM ? ac < 2 : !numeric_pair || x->parameter_type > PARAM_TYPE_ENUM)
        return ERR_NONE;
    long n = 0;
    t_atom *items = nullptr;
    object_parameter_minmax_set_fromrange(x->owner, x->parameter_type, av, av + 1, ac, av, &n, &items);
    // Nothing comes back while the owner is being given this range already.
    if (!items || n < (x->parameter_type == PARAM_TYPE_ENUM ? 1 : 2))
        return ERR_NONE;
    if (x->parameter_type == PARAM_TYPE_ENUM) {
        param_object_set_attr(x, "parameter_enum", n, items);
        return ERR_NONE;
    }
    double lo = std::min(atom_getfloat(items), atom_getfloat(items + 1));
    double hi = std::max(atom_getfloat(items), atom_getfloat(items + 1));
    if (x->parameter_type == PARAM_TYPE_INT) {
        // Int bounds lose their fractions and the span is capped: 0.9 and 300.7 become 0 and 255.
        lo = std::trunc(lo);
        hi = std::min(std::trunc(hi), lo + 255);
        // Both fields are filled before either attribute is set, because mmin_set limits the
        // minimum against the maximum it finds. Going from 1000..1100 to 0..127 without this, the
        // old maximum would lift the new minimum from 0 to 1100 - 255 = 845.
        x->parameter_mmin = lo;
        x->parameter_mmax = hi;
        param_object_set_attr_long(x, "parameter_mmin", static_cast<t_atom_long>(lo));
        param_object_set_attr_long(x, "parameter_mmax", static_cast<t_atom_long>(hi));
        return ERR_NONE;
    }
    t_atom a;
    atom_setfloat(&a, lo);
    param_object_set_attr(x, "parameter_mmin", 1, &a);
    atom_setfloat(&a, hi);
    param_object_set_attr(x, "parameter_mmax", 1, &a);
    return ERR_NONE;
}

t_zov_err steps_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    x->parameter_steps = std::max<t_atom_long>(0, atom_getlong(av));
    if (x->value_attr || param_object_get_valueof(x))
        param_object_reclip(x, true);
    return ERR_NONE;
}

t_zov_err dovaval_get(t_param_object *x, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    atom_setfloat(*av, x->parameter_dovaval);
    return ERR_NONE;
}

t_zov_err dovaval_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac >= 1 && av && x->owner && x->loaded)
        param_object_parameter_dovaval_setter(x, atom_getfloat(av));
    return ERR_NONE;
}

t_zov_err initial_enable_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    // Only a change from off to on after loading takes the owner's current value as the initial
    // one. Setting it on again, or during loading, leaves the stored initial value as it was.
    char was = x->parameter_initial_enable;
    x->parameter_initial_enable = atom_getlong(av) ? 1 : 0;
    if (!was && x->parameter_initial_enable && x->loaded && x->owner)
        object_parameter_current_to_initial(x->owner);
    return ERR_NONE;
}

t_zov_err initial_get(t_param_object *x, t_attr *, long *ac, t_atom **av)
{
    long n = 0;
    t_atom *atoms = nullptr;
    if (x->initial_value)
        atomarray_getatoms(x->initial_value, &n, &atoms);
    return param_attr_get_list(ac, av, n, atoms);
}

t_zov_err initial_set(t_param_object *x, t_attr *, long ac, t_atom *av)
{
    if (x->initial_value) {
        object_free(x->initial_value);
        x->initial_value = nullptr;
    }
    if (ac <= 0 || !av)
        return ERR_NONE;
    // The source may be an atomarray object or plain atoms. Either way the record keeps a copy of
    // its own, which the next call frees.
    if (atom_gettype(av) == ATOM_OBJECT && object_classname(atom_getobj(av)) == gensym("atomarray")) {
        x->initial_value = atomarray_clone(static_cast<t_atomarray *>(atom_getobj(av)));
    } else {
        std::vector<t_atom> atoms(av, av + ac);
        if (atom_gettype(&atoms[0]) == ATOM_OBJECT && object_classname(atom_getobj(&atoms[0])) == gensym("dictionary"))
            atom_setobj(&atoms[0], dictionary_clone(static_cast<t_dictionary *>(atom_getobj(&atoms[0]))));
        long n = param_object_is_numeric(x) ? 1 : ac;
        x->initial_value = atomarray_new(n, atoms.data());
    }
    if (!x->initial_value)
        return ERR_NONE;
    atomarray_flags(x->initial_value, 1);
    // Until the record is loaded, the initial value is also passed on as its value; afterwards a
    // new initial value is only stored.
    if (!x->loaded) {
        long n = 0;
        t_atom *atoms = nullptr;
        atomarray_getatoms(x->initial_value, &n, &atoms);
        param_object_parameter_setblobval(x, n, atoms);
    }
    return ERR_NONE;
}

} // namespace

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
double param_round(double v)
{
    return std::trunc(v >= 0 ? v + 0.5 : v - 0.5);
}

double param_object_parameter_do_mmin_get(const t_param_object *x)
{
    return range_lo(x);
}

double param_object_parameter_do_mmax_get(const t_param_object *x)
{
    return range_hi(x);
}

double param_object_clip_and_step(const t_param_object *x, double v)
{
    if (x->parameter_type == PARAM_TYPE_BLOB || x->parameter_type == PARAM_TYPE_FILE)
        return v;
    double lo = range_lo(x), hi = range_hi(x);
    v = clampv(v, lo, hi);
    if (x->parameter_type == PARAM_TYPE_ENUM || x->parameter_steps < 2 || !has_width(lo, hi))
        return v;
    // parameter_steps counts positions with both ends included, so the gaps are one fewer. With 5
    // steps over 0..100 the gap is 25, and 40 lies 1.6 gaps up, rounds to 2 and lands on 50.
    double step = (hi - lo) / static_cast<double>(x->parameter_steps - 1);
    return lo + step * param_round((v - lo) / step);
}

// Over 0..100 with an exponent of 2, a real 25 is 0.25 of the way, its square root is 0.5 and the
// linear value is 50. param_object_linear2real squares that 0.5 and comes back to 25.
double param_object_real2linear(const t_param_object *x, double real)
{
    return bend(x, real, 1.0 / x->parameter_exponent);
}

double param_object_linear2real(const t_param_object *x, double linear)
{
    return bend(x, linear, x->parameter_exponent);
}

double param_object_linear2distance(const t_param_object *x, double linear)
{
    double lo = range_lo(x), hi = range_hi(x);
    return has_width(lo, hi) ? (clampv(linear, lo, hi) - lo) / (hi - lo) : 0.0;
}

double param_object_distance2real(const t_param_object *x, double normalised)
{
    double lo = range_lo(x), hi = range_hi(x);
    double linear = clampv(lo + (hi - lo) * clampv(normalised, 0.0, 1.0), lo, hi);
    double real = param_object_linear2real(x, linear);
    // Int and enum results are whole numbers: over 0..5 without a curve, 0.5 gives 2.5 and then 3.
    return x->parameter_type == PARAM_TYPE_FLOAT ? real : param_round(real);
}

double param_object_real2distance(const t_param_object *x, double real)
{
    return param_object_linear2distance(x, param_object_real2linear(x, real));
}

bool param_object_parameter_needs_update(t_param_object *x, double linear)
{
    // Clipping comes before the comparison, so a request beyond the maximum counts as no change
    // when the value already sits there. The rounding also hides fractions: 3.3 against a stored 3
    // needs no update.
    return param_round(param_object_clip_and_step(x, linear)) != param_round(x->parameter_dovaval);
}

void param_object_parameter_dovaval_setter(t_param_object *x, double v)
{
    if (x->parameter_type == PARAM_TYPE_BLOB || x->parameter_type == PARAM_TYPE_FILE || !x->owner)
        return;
    long full = -1;
    long code = nearest_code(x, &full);
    // Writing to the owner below may lead back here; the WRITING state set for that write makes
    // the inner call return at once, which ends the loop. CONVERT is refused in the same way.
    if (code == PARAM_STATE_WRITING || code == PARAM_STATE_CONVERT)
        return;
    // Int changes that round to the present value are dropped, except under PATCHER and VALUEOF,
    // where the write goes on to the owner even when nothing differs.
    if (x->parameter_type == PARAM_TYPE_INT && code != PARAM_STATE_PATCHER && code != PARAM_STATE_VALUEOF &&
        !param_object_parameter_needs_update(x, v))
        return;
    if (x->parameter_type == PARAM_TYPE_ENUM) {
        v = param_round(clamp_range(x, v));
    } else {
        v = param_object_clip_and_step(x, v);
        if (x->parameter_type == PARAM_TYPE_INT)
            v = param_round(v);
    }
    x->parameter_dovaval = v;
    t_object *attr = param_object_get_valueof(x);
    if (!attr)
        return;
    critical_enter(x->lock);
    {
        // With no state at all the report bit is set; inside a state it is passed on only if that
        // state carries it. The inner block ends the new state before the lock is released.
        long report = full < 0 || (full & PARAM_STATE_REPORT) ? static_cast<long>(PARAM_STATE_REPORT) : 0L;
        param_state_scope state(x, PARAM_STATE_WRITING | report);
        t_atom a;
        atom_setfloat(&a, param_object_linear2real(x, v));
        param_attr_call_set(x->owner, attr, 1, &a);
    }
    critical_exit(x->lock);
}

void param_object_parameter_setdovaval(t_param_object *x, double v)
{
    if (!x->owner || !x->loaded)
        return;
    param_object_parameter_dovaval_setter(x, v);
    param_object_update_values(x);
}

void param_object_reclip(t_param_object *x, bool forced)
{
    // The clipped value serves only as a test. The setter gets the stored one and clips it itself.
    double v = param_object_clip_and_step(x, x->parameter_dovaval);
    if ((forced || v != x->parameter_dovaval) && x->owner && x->loaded)
        param_object_parameter_setdovaval(x, x->parameter_dovaval);
}

void param_utils_set_rampstate(t_param_ramp *ramp, double from, double to, double now, double duration)
{
    double difference = to - from;
    // The increment is per unit of time: from 0 to 10 in 100 units gives 0.1. A duration of 0 is
    // divided by 1, so the increment is the whole difference.
    ramp->increment = difference == 0 ? 0 : difference / (duration == 0 ? 1 : duration);
    ramp->remaining = duration;
    ramp->last_time = now;
}

void param_utils_update_value_from_rampstate(double *value, t_param_ramp *ramp, double now)
{
    double elapsed = now - ramp->last_time;
    double step = 0;
    if (elapsed > 0) {
        // Time past the end of the ramp is not counted: with 60 units left, 80 elapsed add 60
        // increments. A ramp of duration 0 has step 0 and takes its whole difference in one go.
        step = std::min(elapsed, ramp->remaining);
        *value += step == 0 ? ramp->increment : ramp->increment * step;
    } else {
        *value += ramp->increment;
    }
    ramp->remaining -= step;
    ramp->last_time = now;
    if (ramp->remaining <= 0)
        ramp->increment = 0;
}

void param_object_set_range_attrs(t_class *c)
{
    param_attr_add(c, "parameter_mmin", "float64", fn_cast<method>(mmin_get), fn_cast<method>(mmin_set));
    param_attr_add(c, "parameter_mmax", "float64", fn_cast<method>(mmax_get), fn_cast<method>(mmax_set));
    param_attr_add(c, "parameter_enum", "atom", fn_cast<method>(enum_get), fn_cast<method>(enum_set));
    param_attr_add(c, "parameter_enum_icons", "atom", fn_cast<method>(enum_icons_get),
                   fn_cast<method>(enum_icons_set));
    param_attr_add(c, "parameter_range", "atom", fn_cast<method>(range_get), fn_cast<method>(range_set));
    param_attr_offset(c, "parameter_steps", "long", nullptr, fn_cast<method>(steps_set),
                      offsetof(t_param_object, parameter_steps));
    param_attr_offset(c, "parameter_exponent", "float64", nullptr, nullptr,
                      offsetof(t_param_object, parameter_exponent));
    param_attr_add(c, "parameter_dovaval", "float64", fn_cast<method>(dovaval_get), fn_cast<method>(dovaval_set));
    param_attr_offset(c, "parameter_initial_enable", "char", nullptr, fn_cast<method>(initial_enable_set),
                      offsetof(t_param_object, parameter_initial_enable));
    param_attr_add(c, "parameter_initial", "atom", fn_cast<method>(initial_get), fn_cast<method>(initial_set));
}

extern "C" {

// Objects declare no range links yet: the range is handed back as given.
t_zov_err object_parameter_value_get(t_object *owner, long source, long form, double *out)
{
    if (!out)
        return ERR_NONE;
    *out = 0;
    t_param_object *x = param_record_of(owner);
    if (!x)
        return ERR_NONE;
    double v = 0;
    if (source == 1) {
        v = x->parameter_automation_value;
        if (x->parameter_type == PARAM_TYPE_INT)
            v = param_round(v);
    } else if (t_object *attr = param_object_get_valueof(x)) {
        v = object_attr_getfloat(attr, gensym("parameter_dovaval"));
    }
    double lo = range_lo(x), hi = range_hi(x);
    // Forms 2 and 0 convert the linear value to real and to a 0..1 position; other forms return it
    // as it is. Over 20..120, a linear 45 gives 0.25 for form 0.
    if (form == 2)
        v = param_object_linear2real(x, v);
    else if (form == 0)
        v = has_width(lo, hi) ? (v - lo) / (hi - lo) : 0.0;
    *out = v;
    return ERR_NONE;
}

t_zov_err object_parameter_current_to_initial(t_object *owner)
{
    t_param_object *x = param_record_of(owner);
    if (!x || !object_attr_getlong(owner, gensym("parameter_enable")))
        return ERR_FAILED;
    t_object *attr = param_object_get_valueof(x);
    long ac = 0;
    t_atom *av = nullptr;
    // Having nothing to read counts as success and keeps the old initial value; only a missing
    // record or a parameter_enable of 0 is an error.
    if (!attr || object_attr_getvalueof(owner, gensym("valueof"), &ac, &av) != ERR_NONE || ac <= 0) {
        sysmem_freeptr(av);
        return ERR_NONE;
    }
    object_attr_setvalueof(attr, gensym("parameter_initial"), ac, av);
    sysmem_freeptr(av);
    object_attr_touch(owner, gensym("_parameter_initial"));
    return ERR_NONE;
}

}
