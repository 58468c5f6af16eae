/*
 * Presents the settings of an owner's parameter record as attribute objects tied to that owner.
 * One table pairs each setting name with a type, a getter and a setter, and the class is given its
 * attributes from that table. Each access looks the record up again from the owner, so a missing
 * record is handled at call time, usually by doing nothing and reporting success. Plain settings
 * are forwarded to the record's attribute of the same name, while the others have functions that
 * add checks, notifications or links to the owner's box. attr_param_init must run before
 * attr_param_new can return an object.
 */
#include "parameters/object/attr_param.h"

#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/classes/attr.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "patcher/record/jpatcher.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Stays null until attr_param_init has finished, which makes attr_param_new return null before
// then.
t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_param_object *record_of(t_attr_param *x)
{
    return x->owner ? param_record_of(x->owner) : nullptr;
}

// Settings held by the record: both ways through the record's attribute of
// the same name, so that its checks and notifications apply.
t_zov_err forward_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av)
{
    t_param_object *r = record_of(x);
    if (!r) {
        // A count of zero tells the caller there is no value; av is left untouched.
        if (ac)
            *ac = 0;
        return ERR_NONE;
    }
    return object_attr_getvalueof(r, attr->name, ac, av);
}

t_zov_err forward_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    // An empty value never reaches the record through this path, so a setting that can be cleared
    // needs its own setter, as initial_set does.
    if (!r || ac <= 0 || !av)
        return ERR_NONE;
    return object_attr_setvalueof(r, attr->name, ac, av);
}

// Settings read straight from the record's field (the record reads its
// host-form value through this one).
t_zov_err dovaval_get(t_attr_param *x, t_attr *, long *ac, t_atom **av)
{
    // Room for one atom has to be secured before anything is written through *av.
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    t_param_object *r = record_of(x);
    if (r)
        atom_setfloat(*av, r->parameter_dovaval);
    else
        atom_setlong(*av, 0);
    return ERR_NONE;
}

t_zov_err dovaval_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r || ac <= 0 || !av)
        return ERR_NONE;
    // This calls the record's setter directly rather than its attribute, so the change has to be
    // announced here. Two notices go out because parameter_zovval is another form of the same
    // value.
    param_object_parameter_dovaval_setter(r, atom_getfloat(av));
    object_notify(r, _sym_attr_modified, object_attr_get(r, attr->name));
    object_notify(r, _sym_attr_modified, object_attr_get(r, sym("parameter_zovval")));
    return ERR_NONE;
}

// The value comes from the owner's own valueof attribute, not from the record, so it works even
// when the owner has no record.
t_zov_err zovval_get(t_attr_param *x, t_attr *, long *ac, t_atom **av)
{
    if (!x->owner)
        return ERR_NONE;
    return object_attr_getvalueof(x->owner, sym("valueof"), ac, av);
}

t_zov_err zovval_set(t_attr_param *x, t_attr *, long ac, t_atom *av)
{
    if (!x->owner)
        return ERR_NONE;
    return object_attr_setvalueof(x->owner, sym("valueof"), ac, av);
}

t_zov_err type_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r || ac <= 0 || !av)
        return ERR_NONE;
    long e = r->parameter_type_enable;
    // The enable level gates the change: levels 1 and 2 accept types below 3, and only level 2
    // accepts 3 and up. With level 1, setting type 3 is dropped and still returns ERR_NONE.
    if ((e != 1 && e != 2) || (atom_getlong(av) >= 3 && e != 2))
        return ERR_NONE;
    return object_attr_setvalueof(r, attr->name, ac, av);
}

t_zov_err type_enable_get(t_attr_param *x, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    t_param_object *r = record_of(x);
    // Without a record the level reads as 2, the one level that type_set lets choose any type.
    atom_setlong(*av, r ? r->parameter_type_enable : 2);
    return ERR_NONE;
}

t_zov_err type_enable_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r || !r->owner || ac <= 0 || !av)
        return ERR_NONE;
    t_atom_long n = atom_getlong(av);
    // Clamped to 0..3 before narrowing to char, so 300 becomes 3 and -5 becomes 0 instead of
    // wrapping.
    r->parameter_type_enable = static_cast<char>(n < 0 ? 0 : n > 3 ? 3 : n);
    object_notify(r, _sym_attr_modified, object_attr_get(r, attr->name));
    return ERR_NONE;
}

// Sets the initial value and keeps parameter_initial_enable in step with it: a value turns the
// flag on, an empty set turns it off. If the record refuses the value, the flag stays as it was.
t_zov_err initial_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r)
        return ERR_NONE;
    if (object_attr_setvalueof(r, attr->name, ac, av) != ERR_NONE)
        return ERR_NONE;
    bool want = ac > 0 && av;
    // Listeners hear about the flag only when it really changes.
    if (want != (r->parameter_initial_enable != 0)) {
        r->parameter_initial_enable = want ? 1 : 0;
        object_notify(r, _sym_attr_modified, object_attr_get(r, sym("parameter_initial_enable")));
    }
    return ERR_NONE;
}

// Without the inspector's attributes of attributes there is nothing to
// read: an initial value is always editable here.
t_zov_err initial_editable_get(t_attr_param *, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    atom_setlong(*av, 1);
    return ERR_NONE;
}

t_zov_err ignore_set(t_attr_param *, t_attr *, long, t_atom *)
{
    return ERR_NONE;
}

// Turning the link on makes the box's scripting name and the record's long name agree; turning it
// off changes neither name. An existing scripting name wins over the long name.
t_zov_err linknames_set(t_attr_param *x, t_attr *, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r || ac <= 0 || !av)
        return ERR_NONE;
    // The flag must be stored before the names are matched, because scriptname_set reads it to
    // decide whether to come back here.
    r->parameter_linknames = atom_getlong(av) ? 1 : 0;
    if (!r->parameter_linknames)
        return ERR_NONE;
    t_object *box = param_owner_box(x->owner);
    t_symbol *script = box ? jbox_get_varname(box) : nullptr;
    t_atom a;
    if (!script || !script->s_name[0]) {
        atom_setsym(&a, r->parameter_longname);
        // For an unnamed box and long name Cutoff, scriptname_set names the box Cutoff, sees the
        // flag and sets parameter_linknames again; that second pass finds the scripting name and
        // takes the other branch, which ends the exchange.
        object_attr_setvalueof(&x->a.ob, sym("parameter_scriptname"), 1, &a);
    } else {
        atom_setsym(&a, script);
        object_attr_setvalueof(&x->a.ob, sym("parameter_longname"), 1, &a);
    }
    return ERR_NONE;
}

t_zov_err scriptname_get(t_attr_param *x, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    t_object *box = record_of(x) ? param_owner_box(x->owner) : nullptr;
    t_symbol *name = box ? jbox_get_varname(box) : nullptr;
    atom_setsym(*av, name ? name : sym(""));
    return ERR_NONE;
}

// With a value, renames the owner's box. Without one, keeps a name that is already there, or makes
// one from the owner's class name. An owner without a box gives ERR_FAILED.
t_zov_err scriptname_set(t_attr_param *x, t_attr *, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r || !r->owner)
        return ERR_NONE;
    t_object *box = param_owner_box(x->owner);
    if (!box)
        return ERR_FAILED;
    t_symbol *current = jbox_get_varname(box);
    if (ac > 0 && av) {
        t_symbol *name = atom_getsym(av);
        // Setting the same name again stops here, before the link step, so it causes no further
        // updates.
        if (name == current)
            return ERR_NONE;
        jbox_set_varname(box, name);
    } else if (!current || !current->s_name[0]) {
        t_symbol *base = object_classname(x->owner);
        t_object *patcher = jbox_get_patcher(box);
        // The patcher is asked for a name not yet used in it; without a patcher, or without an
        // answer, the class name serves as it is.
        t_symbol *unique = patcher ? jpatcher_uniqueboxname(patcher, &base) : base;
        jbox_set_varname(box, unique ? unique : base);
    }
    // While linked, a new scripting name has to reach the long name too; setting the flag to 1
    // again makes linknames_set copy it.
    if (r->parameter_linknames) {
        t_atom one;
        atom_setlong(&one, 1);
        object_attr_setvalueof(&x->a.ob, sym("parameter_linknames"), 1, &one);
    }
    return ERR_NONE;
}

t_zov_err path_get(t_attr_param *x, t_attr *, long *ac, t_atom **av)
{
    t_param_object *r = record_of(x);
    if (r && !r->owner)
        return ERR_FAILED;
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    t_object *box = param_owner_box(x->owner);
    t_symbol *path = box ? jbox_get_boxpath(reinterpret_cast<t_jbox *>(box)) : nullptr;
    // The atom is given a symbol even when there is no box or no path.
    atom_setsym(*av, path ? path : sym(""));
    return ERR_NONE;
}

struct setting {
    const char *name;
    const char *type;
    method get;
    method set;
};

// Built on the first call and then shared by class setup and attr_param_setting_names, so both see
// the same names in the same order. An entry using fget or fset must bear the exact name of a
// record attribute, since forwarding looks it up by that name.
const std::vector<setting> &settings()
{
    const method fget = fn_cast<method>(forward_get), fset = fn_cast<method>(forward_set);
    static const std::vector<setting> table = {
            {"parameter_order", "long", fget, fset},
            {"parameter_linknames", "char", fget, fn_cast<method>(linknames_set)},
            {"parameter_longname", "symbol", fget, fset},
            {"parameter_shortname", "symbol", fget, fset},
            {"parameter_index", "long", fget, fset},
            {"parameter_path", "symbol", fn_cast<method>(path_get), fn_cast<method>(ignore_set)},
            {"parameter_type", "long", fget, fn_cast<method>(type_set)},
            {"parameter_type_enable", "char", fn_cast<method>(type_enable_get), fn_cast<method>(type_enable_set)},
            {"parameter_mmin", "float64", fget, fset},
            {"parameter_mmax", "float64", fget, fset},
            {"parameter_zovval", "atom", fn_cast<method>(zovval_get), fn_cast<method>(zovval_set)},
            {"parameter_enum", "atom", fget, fset},
            {"parameter_range", "atom", fget, fset},
            {"parameter_enum_icons", "atom", fget, fset},
            {"parameter_lmin", "float64", fget, fset},
            {"parameter_lmax", "float64", fget, fset},
            {"parameter_dovaval", "float64", fn_cast<method>(dovaval_get), fn_cast<method>(dovaval_set)},
            {"parameter_modmode", "long", fget, fset},
            {"parameter_modmin", "float64", fget, fset},
            {"parameter_modmax", "float64", fget, fset},
            {"parameter_modrange", "atom", fget, fset},
            {"parameter_initial_enable", "char", fget, fset},
            {"parameter_initial", "atom", fget, fn_cast<method>(initial_set)},
            {"parameter_initial_editable", "char", fn_cast<method>(initial_editable_get), fn_cast<method>(ignore_set)},
            {"parameter_unitstyle", "long", fget, fset},
            {"parameter_units", "symbol", fget, fset},
            {"parameter_exponent", "float64", fget, fset},
            {"parameter_steps", "long", fget, fset},
            {"parameter_button_mode", "symbol", fget, fset},
            {"parameter_speedlim", "float64", fget, fset},
            {"parameter_defer", "char", fget, fset},
            {"parameter_invisible", "char", fget, fset},
            {"parameter_info", "symbol", fget, fset},
            {"parameter_annotation_name", "symbol", fget, fset},
            {"parameter_scriptname", "symbol", fn_cast<method>(scriptname_get), fn_cast<method>(scriptname_set)},
            {"parameter_mapping_index", "long", fget, fset},
            {"parameter_osc_enabled", "long", fget, fset},
            {"parameter_osc_name", "symbol", fget, fset},
            {"parameter_osc_valuemode", "long", fget, fset},
    };
    return table;
}

// Releases only the attribute part; the owner is merely pointed to and is left alone.
void attr_param_object_free(t_attr_param *x)
{
    attr_object_delete(&x->a);
}

} // namespace

extern "C" {

long attr_param_init(void)
{
    if (s_class)
        return 0;
    t_class *c = class_new("attr_param", nullptr, fn_cast<method>(attr_param_object_free), sizeof(t_attr_param),
                           nullptr, 0);
    attr_setup_class(c);
    for (const setting &s : settings())
        class_addattr(c, attribute_new(s.name, gensym(s.type), 0, s.get, s.set));
    class_register(_sym_nobox, c);
    // Stored last, after the attributes are added and the class is registered, so attr_param_new
    // never sees a half-built class.
    s_class = c;
    return 0;
}

// Returns the object header embedded in the new attribute, or null if the class isn't set up or
// allocation fails. The caller releases it with attr_param_free.
t_object *attr_param_new(t_object *owner, t_symbol *name, t_symbol *type, long flags, method get, method set)
{
    auto *x = s_class ? static_cast<t_attr_param *>(object_alloc(s_class)) : nullptr;
    if (!x)
        return nullptr;
    attr_object_setup(&x->a, name ? name->s_name : nullptr, type, flags, get, set);
    x->owner = owner;
    return &x->a.ob;
}

// Reports the settings in table order; context is handed through untouched, and no class or object
// has to exist yet.
void attr_param_setting_names(void (*fn)(const char *name, const char *type, void *context), void *context)
{
    for (const setting &s : settings())
        fn(s.name, s.type, context);
}

void attr_param_free(t_object *attr)
{
    if (attr)
        object_free(attr);
}

}
