// Attribute filters. A filter changes the atoms of a read or a write in
// place; the attribute owns it and clones it with itself.
#include "core/object/classes/attr_filter.h"

#include "core/object/classes/attr.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" {
// A filter is a small object whose "filter" method reworks an array of atoms in place, either by
// scaling and clamping numbers or by calling a supplied function. The installers find the filter's
// class by name, call its constructor directly, set its fields through its attributes, and pass it
// to the target attribute as its filterset or filterget. A filter that the attribute refuses is
// freed at once. The constructors allocate from the two class pointers that
// attr_filter_initclasses sets, so it has to run before them.
t_class *_attr_filter_clip_class = nullptr;
t_class *_attr_filter_proc_class = nullptr;
}

namespace {

// Scale, then clamp to [min, zez]. The fields are attributes of the class
// under the same names, so the installers set them by name.
struct t_attr_filter_clip {
    // Must stay first: the constructor returns its address as the object, and the filter method
    // casts that address back to the whole struct.
    t_object ob;
    t_symbol *type; // the filtered attribute's type
    double scale;
    double min;
    double zez;     // the maximum
    // These three are registered as _sym_char attributes at their offsets, so their size here must
    // match that type.
    char usescale;
    char usemin;
    char usemax;
};

struct t_attr_filter_proc {
    t_object ob;
    // Held as a generic method but called as a proc_fn, so whatever is stored must take the owner,
    // the attribute, the count and the atoms in that order.
    method proc;
};

using proc_fn = t_zov_err (*)(void *, t_attr *, long, t_atom *);
using clip_new_fn = t_object *(*)();
using proc_new_fn = t_object *(*)(method);

struct filter_symbols {
    t_symbol *clip = gensym("attr_filter_clip");
    t_symbol *proc = gensym("attr_filter_proc");
    t_symbol *zez = gensym("zez");
    t_symbol *usescale = gensym("usescale");
    t_symbol *usemax = gensym("usemax");
    t_symbol *class_attribute = gensym("class_attribute");
};

const filter_symbols &syms()
{
    static const filter_symbols s;
    return s;
}

// Toward zero, saturating where the integer cannot hold the value.
t_atom_long truncate_to_long(double v)
{
    // Converting NaN to an integer is undefined in C++, so it gets a fixed answer first.
    if (std::isnan(v))
        return 0;
    // As a double this constant rounds up to 2^63, one more than INT64_MAX, so the test has to
    // include equality. Below it the cast is defined: 2.9 gives 2 and -2.9 gives -2.
    if (v >= 9223372036854775807.0)
        return INT64_MAX;
    if (v <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<t_atom_long>(v);
}

void add_clip_attribute(t_class *c, const char *name, t_symbol *type, size_t offset)
{
    // The attribute is freed when the class refuses it, because class_addattr leaves it with its
    // caller on an error.
    if (t_object *a = attr_offset_new(name, type, 0, nullptr, nullptr, static_cast<long>(offset)))
        if (class_addattr(c, a) != ERR_NONE)
            object_free(a);
}

// The class found in "nobox", loaded when it is not there yet.
t_class *filter_class(t_symbol *name)
{
    t_class *c = class_findbyname(_sym_nobox, name);
    // A class without a constructor counts as not found, so the two functions below can call m_fun
    // without testing it.
    return c && c->c_newmess && c->c_newmess->m_fun ? c : nullptr;
}

t_object *new_clip_filter()
{
    t_class *c = filter_class(syms().clip);
    // The constructor is called as a plain function, so the cast must match attr_filter_clip_new,
    // which takes no arguments. The one below must match attr_filter_proc_new in the same way.
    return c ? fn_cast<clip_new_fn>(c->c_newmess->m_fun)() : nullptr;
}

t_object *new_proc_filter(method proc)
{
    t_class *c = filter_class(syms().proc);
    return c ? fn_cast<proc_new_fn>(c->c_newmess->m_fun)(proc) : nullptr;
}

void set_float(t_object *filter, t_symbol *name, double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    object_attr_setvalueof(filter, name, 1, &a);
}

void set_flag(t_object *filter, t_symbol *name, long v)
{
    t_atom a;
    // Reduced to 0 or 1 because the field is a char: 256 stored directly would lose its upper bits
    // and read as off.
    atom_setlong(&a, v != 0);
    object_attr_setvalueof(filter, name, 1, &a);
}

// Hands the filter to the attribute's "filterset" or "filterget"; the
// filter is freed when the attribute refuses it.
t_zov_err hand_over(t_object *attr, t_symbol *which, t_object *filter)
{
    auto r = reinterpret_cast<t_atom_long>(
        object_method_imp(attr, which, filter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    // The method's pointer-sized result is read as an error code, and any non-zero value becomes
    // ERR_FAILED. After that the filter no longer exists.
    if (r != ERR_NONE) {
        object_free(filter);
        return ERR_FAILED;
    }
    return ERR_NONE;
}

struct clip_settings {
    long usemin;
    long usemax;
    // Kept apart from scale so that a plain clip leaves the filter's usescale at its default of 0.
    bool scaled;
    double scale;
    double min;
    double max;
};

// Only attribute objects take filters: anything else would answer the
// installers' calls through its own attributes.
bool is_attribute(t_object *attr)
{
    // Having a class_attribute method is what marks an object as an attribute here.
    return object_valid(attr) && zgetfn(attr, syms().class_attribute);
}

t_zov_err install_clip(t_object *attr, t_symbol *which, const clip_settings &s)
{
    if (!is_attribute(attr))
        return ERR_FAILED;
    t_object *filter = new_clip_filter();
    if (!filter)
        return ERR_FAILED;
    t_atom type;
    atom_setsym(&type, static_cast<t_symbol *>(object_method_imp(attr, _sym_gettype, nullptr, nullptr, nullptr,
                                                                  nullptr, nullptr, nullptr, nullptr, nullptr)));
    // The filter picks integer or float output by this type. Left at its default of float64, it
    // would write float atoms for an integer attribute.
    object_attr_setvalueof(filter, _sym_type, 1, &type);
    if (s.scaled)
        set_float(filter, _sym_scale, s.scale);
    // Both bounds are written even when their flags are off; the flags alone decide whether the
    // filter applies them.
    set_float(filter, _sym_min, s.min);
    set_float(filter, syms().zez, s.max);
    set_flag(filter, _sym_usemin, s.usemin);
    set_flag(filter, syms().usemax, s.usemax);
    if (s.scaled)
        set_flag(filter, syms().usescale, 1);
    return hand_over(attr, which, filter);
}

t_zov_err install_proc(t_object *attr, t_symbol *which, method proc)
{
    if (!is_attribute(attr))
        return ERR_FAILED;
    t_object *filter = new_proc_filter(proc);
    if (!filter)
        return ERR_FAILED;
    return hand_over(attr, which, filter);
}

} // namespace

extern "C" {

void attr_filter_initclasses(void)
{
    // The clip class pointer also serves as the mark that this has run, so a second call registers
    // nothing.
    if (_attr_filter_clip_class)
        return;
    t_symbol *nobox = gensym("nobox");
    if (t_class *c = class_new("attr_filter_clip", fn_cast<method>(attr_filter_clip_new), nullptr,
                               sizeof(t_attr_filter_clip), nullptr, 0)) {
        class_addmethod(c, fn_cast<method>(attr_filter_clip_filter), "filter", ATOM_PRIVATE, 0);
        // Needed because an attribute clones its filter along with itself.
        class_addmethod(c, fn_cast<method>(object_clone_generic), "object_clone", ATOM_PRIVATE, 0);
        // The installers set these fields by name, so a name changed here must change there too;
        // the upper bound goes by "zez" in both places.
        add_clip_attribute(c, "type", _sym_symbol, offsetof(t_attr_filter_clip, type));
        add_clip_attribute(c, "scale", _sym_float64, offsetof(t_attr_filter_clip, scale));
        add_clip_attribute(c, "min", _sym_float64, offsetof(t_attr_filter_clip, min));
        add_clip_attribute(c, "zez", _sym_float64, offsetof(t_attr_filter_clip, zez));
        add_clip_attribute(c, "usescale", _sym_char, offsetof(t_attr_filter_clip, usescale));
        add_clip_attribute(c, "usemin", _sym_char, offsetof(t_attr_filter_clip, usemin));
        add_clip_attribute(c, "usemax", _sym_char, offsetof(t_attr_filter_clip, usemax));
        class_register(nobox, c);
        _attr_filter_clip_class = c;
    }
    // ATOM_PRIVATE declares the constructor's argument as untyped, so the function pointer arrives
    // as it was passed.
    if (t_class *c = class_new("attr_filter_proc", fn_cast<method>(attr_filter_proc_new), nullptr,
                               sizeof(t_attr_filter_proc), nullptr, ATOM_PRIVATE, 0)) {
        class_addmethod(c, fn_cast<method>(attr_filter_proc_filter), "filter", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(attr_filter_proc_setproc), "setproc", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(attr_filter_proc_getproc), "getproc", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(object_clone_generic), "object_clone", ATOM_PRIVATE, 0);
        class_register(nobox, c);
        _attr_filter_proc_class = c;
    }
}

t_object *attr_filter_clip_new(void)
{
    auto *x = static_cast<t_attr_filter_clip *>(object_alloc(_attr_filter_clip_class));
    if (!x)
        return nullptr;
    // A new filter clamps to the range 0 to 1 as float64 and does not scale, until an installer
    // changes it.
    x->type = _sym_float64;
    x->scale = 1.0;
    x->min = 0.0;
    x->zez = 1.0;
    x->usescale = 0;
    x->usemin = 1;
    x->usemax = 1;
    return &x->ob;
}

t_object *attr_filter_proc_new(method proc)
{
    auto *x = static_cast<t_attr_filter_proc *>(object_alloc(_attr_filter_proc_class));
    if (!x)
        return nullptr;
    x->proc = proc;
    return &x->ob;
}

t_zov_err attr_filter_clip_filter(t_object *x, t_symbol *, long ac, t_atom *av, void *, t_attr *)
{
    if (!x)
        return ERR_BAD_POINTER;
    auto *f = reinterpret_cast<t_attr_filter_clip *>(x);
    attr_kind k = attr_kind_of(f->type);
    bool integral = k == attr_kind::char_ || k == attr_kind::long_ || k == attr_kind::int32;
    bool floating = k == attr_kind::float32 || k == attr_kind::float64;
    // Attributes of other types, such as symbols, pass through unchanged and without an error.
    if ((!integral && !floating) || !av)
        return ERR_NONE;
    for (long i = 0; i < ac; ++i) {
        double v = atom_getfloat(&av[i]);
        // Scaling comes before the bounds, so min and zez are in scaled units. With scale 0.01 and
        // bounds 0 to 1, an input of 250 becomes 2.5 and then 1.
        if (f->usescale)
            v *= f->scale;
        if (f->usemin && f->min > v)
            v = f->min;
        // Tested last, so the maximum wins if the bounds cross: with min 5 and maximum 2, a value
        // of 3 is raised to 5 and then cut to 2.
        if (f->usemax && v > f->zez)
            v = f->zez;
        // An integer attribute gets an integer atom, cut toward zero: 7 scaled by 0.5 is 3.5 and
        // is stored as 3.
        if (integral)
            atom_setlong(&av[i], truncate_to_long(v));
        else
            atom_setfloat(&av[i], v);
    }
    return ERR_NONE;
}

t_zov_err attr_filter_proc_filter(t_object *x, t_symbol *, long ac, t_atom *av, void *owner, t_attr *attr)
{
    auto *f = reinterpret_cast<t_attr_filter_proc *>(x);
    // A filter whose proc is null reports an error instead of passing the atoms through.
    if (!f || !f->proc || !owner || !attr)
        return ERR_BAD_POINTER;
    return fn_cast<proc_fn>(f->proc)(owner, attr, ac, av);
}

t_zov_err attr_filter_proc_setproc(t_object *x, method proc)
{
    if (!x)
        return ERR_BAD_POINTER;
    // Null is accepted here; the filter then fails with ERR_BAD_POINTER until another proc is set.
    reinterpret_cast<t_attr_filter_proc *>(x)->proc = proc;
    return ERR_NONE;
}

method attr_filter_proc_getproc(t_object *x)
{
    return x ? reinterpret_cast<t_attr_filter_proc *>(x)->proc : nullptr;
}

// --- installing filters ---

t_zov_err attr_addfilterset_clip(t_object *attr, long usemin, long usemax, double min, double max)
{
    // The 1.0 only fills the field: with scaled false, install_clip does not write it to the
    // filter.
    return install_clip(attr, _sym_filterset, {usemin, usemax, false, 1.0, min, max});
}

t_zov_err attr_addfilterget_clip(t_object *attr, long usemin, long usemax, double min, double max)
{
    return install_clip(attr, _sym_filterget, {usemin, usemax, false, 1.0, min, max});
}

t_zov_err attr_addfilterset_clip_scale(t_object *attr, long usemin, long usemax, double scale, double min,
                                       double max)
{
    return install_clip(attr, _sym_filterset, {usemin, usemax, true, scale, min, max});
}

t_zov_err attr_addfilterget_clip_scale(t_object *attr, long usemin, long usemax, double scale, double min,
                                       double max)
{
    return install_clip(attr, _sym_filterget, {usemin, usemax, true, scale, min, max});
}

t_zov_err attr_addfilter_clip(t_object *attr, long usemin, long usemax, double min, double max)
{
    // Only writes are filtered; reads return the stored value as it is.
    return attr_addfilterset_clip(attr, usemin, usemax, min, max);
}

// Values are scaled on the way in and unscaled on the way out. A zero scale
// cannot be undone: reads then give 0, as the stored values are.
t_zov_err attr_addfilter_clip_scale(t_object *attr, long usemin, long usemax, double scale, double min, double max)
{
    if (attr_addfilterset_clip_scale(attr, usemin, usemax, scale, min, max) != ERR_NONE)
        return ERR_FAILED;
    // The bounds are in stored units, so they are switched off for reads. With scale 0.01 and
    // bounds 0 to 1, 50 is stored as 0.5 and read back as 50; clamping the read would give 1.
    return attr_addfilterget_clip_scale(attr, 0, 0, scale != 0.0 ? 1.0 / scale : 0.0, 0.0, 0.0);
}

t_zov_err attr_addfilterset_proc(t_object *attr, method proc)
{
    // The proc runs on writes here and on reads in the function below, and it may change the atoms
    // in place.
    return install_proc(attr, _sym_filterset, proc);
}

t_zov_err attr_addfilterget_proc(t_object *attr, method proc)
{
    return install_proc(attr, _sym_filterget, proc);
}

}
