// The accessors of the parameter settings: plain reads and writes through
// the record, and the settings that do more (linked names, the path, the
// gated type, the type menu, the initial-value flag).
#include "parameters/attributes/param_settings.h"

#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <string>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Looked up through the owner on each call and not cached, so an accessor follows the owner's
// current record. Null means there is none; each accessor decides what to do then.
t_param_object *record_of(t_attr_param *x)
{
    return x && x->owner ? param_record_of(x->owner) : nullptr;
}

// Tells a write with a value from an empty one. Some setters ignore an empty write, while
// initial_set and scriptname_set give it a meaning of its own.
bool given(long ac, t_atom *av)
{
    return ac > 0 && av;
}

// One atom for a direct getter: the caller's when given, else a new one.
template <typename Fill>
t_zov_err one_atom(t_attr_param *x, long *ac, t_atom **av, Fill fill)
{
    // Makes sure the caller's array has room for one atom; a nonzero result means it could not be
    // had.
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    *ac = 1;
    // fill runs only with a record at hand. Without one the answer is the number 0, for float and
    // symbol getters as well.
    if (t_param_object *r = record_of(x))
        fill(r, *av);
    else
        atom_setlong(*av, 0);
    return ERR_NONE;
}

// Sends the record's attribute object along as the data, so listeners can tell which setting
// changed.
void notify_changed(t_param_object *r, const char *name)
{
    object_notify(r, _sym_attr_modified, object_attr_get(r, sym(name)));
}

// Shows or hides one of the owner's mirrors for this object only.
void show_mirror(t_object *owner, const char *mirror, bool show)
{
    if (object_attr_get(owner, sym(mirror)))
        object_attr_addattr_parse(owner, sym(mirror), "invisible", _sym_long, 0, show ? "0" : "1");
}

// False also when the owner has no such mirror.
bool mirror_shown(t_object *owner, const char *mirror)
{
    return object_attr_get(owner, sym(mirror)) && !object_attr_attr_getlong(owner, sym(mirror), sym("invisible"));
}

// Gives an empty symbol for a missing box or id, so path_get can read the text without a null
// test.
t_symbol *box_id(t_object *box)
{
    t_symbol *id = box ? jbox_get_id(box) : nullptr;
    return id ? id : sym("");
}

t_object *patcher_of(t_object *o)
{
    t_object *p = nullptr;
    if (o)
        object_obex_lookup(o, _sym_pound_P, &p);
    return p;
}

// The scripting name a text box's object would take: its help name, else
// its class name; for other boxes the box's class name.
t_symbol *derived_name(t_object *owner, t_object *box)
{
    // Symbols are unique per text, so comparing pointers compares names.
    if (object_classname(box) != sym("newobj"))
        return object_classname(box);
    if (zgetfn(owner, sym("helpname"))) {
        // The object writes its help name into this buffer. It starts empty, so an object that
        // writes nothing falls through to its class name.
        char name[1024] = "";
        object_method(owner, sym("helpname"), name);
        if (name[0])
            return sym(name);
    }
    return object_classname(owner);
}

} // namespace

namespace param_settings {

// The setting's name is also the name of the record's attribute, so one function serves every row
// of the catalogue that holds a number.
t_zov_err direct_long_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av)
{
    return one_atom(x, ac, av,
                    [&](t_param_object *r, t_atom *a) { atom_setlong(a, object_attr_getlong(r, attr->name)); });
}

t_zov_err direct_float_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av)
{
    return one_atom(x, ac, av,
                    [&](t_param_object *r, t_atom *a) { atom_setfloat(a, object_attr_getfloat(r, attr->name)); });
}

t_zov_err direct_symbol_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av)
{
    return one_atom(x, ac, av, [&](t_param_object *r, t_atom *a) {
        t_symbol *s = object_attr_getsym(r, attr->name);
        atom_setsym(a, s ? s : sym(""));
    });
}

// Uses the first atom and ignores the rest. Without a record or a value nothing is written, yet
// success is returned.
t_zov_err direct_long_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (r && given(ac, av))
        object_attr_setlong(r, attr->name, atom_getlong(av));
    return ERR_NONE;
}

t_zov_err direct_float_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (r && given(ac, av))
        object_attr_setfloat(r, attr->name, atom_getfloat(av));
    return ERR_NONE;
}

// A number is stored as its text, limited to 4095 characters.
t_zov_err direct_symbol_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (r && given(ac, av))
        object_attr_setsym(r, attr->name, param_atom_symbol(av, 4095));
    return ERR_NONE;
}

// Without a record it returns success and leaves the count and array untouched, unlike the direct
// getters, which answer 0. Callers must therefore set both before the call.
t_zov_err forward_get(t_attr_param *x, t_attr *attr, long *ac, t_atom **av)
{
    t_param_object *r = record_of(x);
    if (!r)
        return ERR_NONE;
    return object_attr_getvalueof(r, attr->name, ac, av);
}

// An empty list is passed on as well, so the record's own setter decides what clearing means.
t_zov_err forward_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r)
        return ERR_NONE;
    return object_attr_setvalueof(r, attr->name, ac, av);
}

// Turning the link on also brings the two names together at once; turning it off leaves both as
// they are.
t_zov_err linknames_set(t_attr_param *x, t_attr *, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r || !given(ac, av))
        return ERR_NONE;
    param_object_set_attr_long(r, "parameter_linknames", atom_getlong(av) ? 1 : 0);
    // Tests the record after the write and not the incoming value, so the names follow what the
    // record actually holds.
    if (!r->parameter_linknames)
        return ERR_NONE;
    t_symbol *script = object_attr_getsym(&x->a.ob, sym("parameter_scriptname"));
    t_atom a;
    // An existing scripting name wins and becomes the long name; otherwise the long name is given
    // to the box. With long name "Cutoff" and an unnamed box, scriptname_set names the box
    // "Cutoff", sees the link is on and calls back here, and this time the other branch writes
    // "Cutoff" as the long name.
    if (!script || !script->s_name[0]) {
        atom_setsym(&a, r->parameter_longname ? r->parameter_longname : sym(""));
        object_attr_setvalueof(&x->a.ob, sym("parameter_scriptname"), 1, &a);
    } else {
        atom_setsym(&a, script);
        object_attr_setvalueof(&x->a.ob, sym("parameter_longname"), 1, &a);
    }
    return ERR_NONE;
}

t_zov_err type_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r || !given(ac, av))
        return ERR_NONE;
    long e = r->parameter_type_enable;
    // Type changes pass only while type_enable is 1 or 2, and types from blob upward need 2. With
    // 1, Float, Int and Enum are accepted and a blob is refused; with 0 or 3 everything is. A
    // refusal still returns success.
    if ((e != 1 && e != 2) || (atom_getlong(av) >= PARAM_TYPE_BLOB && e != 2))
        return ERR_NONE;
    return object_attr_setvalueof(r, attr->name, 1, av);
}

t_zov_err type_enable_get(t_attr_param *x, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    *ac = 1;
    t_param_object *r = record_of(x);
    // With no record the answer is 2, the state in which type_set refuses no type.
    atom_setlong(*av, r ? r->parameter_type_enable : 2);
    return ERR_NONE;
}

// The four states combine two choices: 0 hides the type mirror, 1 shows it without Blob, 2 shows
// it with Blob, 3 hides it with Blob in the menu.
t_zov_err type_enable_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r || !r->owner || !given(ac, av))
        return ERR_NONE;
    t_atom_long n = atom_getlong(av);
    // Clamped to the four states: -4 becomes 0 and 7 becomes 3.
    n = n < 0 ? 0 : n > 3 ? 3 : n;
    long old = r->parameter_type_enable;
    t_object *owner = r->owner;
    bool shown = n == 1 || n == 2;
    if (object_attr_get(owner, sym("_parameter_type"))) {
        show_mirror(owner, "_parameter_type", shown);
        object_attr_addattr_parse(owner, sym("_parameter_type"), "enumvals", _sym_atom, 0,
                                  n < 2 ? "Float Int Enum" : "Float Int Enum Blob");
        // "disabled" is rewritten only when visibility or the blob item changed, as from 1 to 2;
        // repeating the same state leaves it alone.
        bool was_shown = old == 1 || old == 2, had_blob = old == 2 || old == 3, has_blob = n >= 2;
        if (was_shown != shown || had_blob != has_blob)
            object_attr_addattr_parse(owner, sym("_parameter_type"), "disabled", _sym_long, 0, shown ? "0" : "1");
    }
    // Stored before the notification, so listeners that read the setting get the new state. This
    // happens even when the owner has no type mirror.
    r->parameter_type_enable = static_cast<char>(n);
    object_notify(r, _sym_attr_modified, object_attr_get(r, attr->name));
    return ERR_NONE;
}

// Reads the owner's own value, so it does not need a record. Without an owner the output arguments
// stay untouched.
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

t_zov_err dovaval_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r || !given(ac, av))
        return ERR_NONE;
    // Goes through the record's own setter for this value instead of storing a field here.
    param_object_parameter_dovaval_setter(r, atom_getfloat(av));
    notify_changed(r, attr->name->s_name);
    // The owner's value changes along with it, so listeners of that setting are told as well.
    notify_changed(r, "parameter_zovval");
    return ERR_NONE;
}

t_zov_err initial_set(t_attr_param *x, t_attr *attr, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r)
        return ERR_NONE;
    // A value the record refuses must not flip the flag, so the flag is handled only after a
    // successful write.
    if (object_attr_setvalueof(r, attr->name, ac, av) != ERR_NONE)
        return ERR_NONE;
    // Writing 64 while the flag is 0 turns it on and notifies; writing 65 next changes the value
    // alone; an empty list turns the flag off and notifies again.
    bool want = given(ac, av);
    // The flag notifies only when it flips.
    if (want != (r->parameter_initial_enable != 0)) {
        r->parameter_initial_enable = want ? 1 : 0;
        notify_changed(r, "parameter_initial_enable");
    }
    return ERR_NONE;
}

t_zov_err initial_editable_get(t_attr_param *x, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    *ac = 1;
    // The state is kept as the "inspector" attribute of parameter_initial on this attribute and
    // not in the record. When it is missing, the value counts as editable.
    t_object *inspector = object_attr_attr_get(&x->a.ob, sym("parameter_initial"), sym("inspector"));
    atom_setlong(*av, inspector ? object_attr_attr_getlong(&x->a.ob, sym("parameter_initial"), sym("inspector")) : 1);
    return ERR_NONE;
}

t_zov_err initial_editable_set(t_attr_param *x, t_attr *, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r || !r->owner || !given(ac, av))
        return ERR_NONE;
    t_atom_long v = atom_getlong(av);
    object_attr_addattr_parse(&x->a.ob, sym("parameter_initial"), "inspector", _sym_long, 0, v ? "1" : "0");
    // Touches the mirror only when its visibility differs from what is wanted.
    bool shown = mirror_shown(r->owner, "_parameter_initial");
    if (v && !shown)
        show_mirror(r->owner, "_parameter_initial", true);
    else if (!v && shown)
        show_mirror(r->owner, "_parameter_initial", false);
    return ERR_NONE;
}

// "S::D" for a box D in a subpatcher held by box S; "S.2::D" when the
// subpatcher is the second of an object's patchers. Grows as needed.
t_zov_err path_get(t_attr_param *x, t_attr *, long *ac, t_atom **av)
{
    t_param_object *r = record_of(x);
    // Fails only for a record without an owner. With no record at all the path is still worked out
    // from the attribute's owner.
    if (r && !r->owner)
        return ERR_FAILED;
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    *ac = 1;
    t_object *box = x->owner ? param_owner_box(x->owner) : nullptr;
    if (!box) {
        atom_setsym(*av, sym(""));
        return ERR_NONE;
    }
    // Starts with the innermost box and puts each enclosing level in front: "D", then "S::D", then
    // "T::S::D".
    std::string path = box_id(box)->s_name;
    t_object *patcher = patcher_of(x->owner);
    if (!patcher)
        patcher = jbox_get_patcher(box);
    while (patcher) {
        t_object *level = jpatcher_get_box(patcher);
        t_object *assoc = nullptr;
        // A patcher not held by a box may belong to an object that says so through getassoc; that
        // object's box then stands for the level. If there is neither, the outermost patcher has
        // been reached and the loop ends.
        if (!level) {
            assoc = zgetfn(patcher, sym("getassoc")) ? static_cast<t_object *>(object_method(patcher, sym("getassoc")))
                                                     : nullptr;
            if (!assoc)
                break;
            level = param_owner_box(assoc);
            if (!level)
                break;
        }
        t_symbol *id = box_id(level);
        // A level without an id ends the walk with a posted error, and the part built so far is
        // returned.
        if (!id->s_name[0]) {
            object_error(x->owner, "error constructing path for parameter object");
            break;
        }
        // The owning object is asked for the number of the patcher just left, so this must come
        // before patcher moves outward. A result of 0 or less adds no number.
        t_atom_long index = assoc && zgetfn(assoc, sym("getindex"))
                                ? reinterpret_cast<t_atom_long>(object_method(assoc, sym("getindex"), patcher))
                                : 0;
        path = index > 0 ? std::string(id->s_name) + "." + std::to_string(index) + "::" + path
                         : std::string(id->s_name) + "::" + path;
        patcher = jbox_get_patcher(level);
    }
    atom_setsym(*av, sym(path.c_str()));
    return ERR_NONE;
}

// The path is derived from the patchers, so a write is accepted and dropped.
t_zov_err ignore_set(t_attr_param *, t_attr *, long, t_atom *)
{
    return ERR_NONE;
}

t_zov_err scriptname_get(t_attr_param *x, t_attr *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    *ac = 1;
    // The scripting name is kept on the box and not in the record, but it is given out only while
    // a record exists.
    t_object *box = record_of(x) ? param_owner_box(x->owner) : nullptr;
    t_symbol *name = box ? jbox_get_varname(box) : nullptr;
    atom_setsym(*av, name ? name : sym(""));
    return ERR_NONE;
}

// With a value, names the box; with an empty list, invents a name if the box has none and
// otherwise keeps the one it has.
t_zov_err scriptname_set(t_attr_param *x, t_attr *, long ac, t_atom *av)
{
    t_param_object *r = record_of(x);
    if (!r || !r->owner)
        return ERR_NONE;
    t_object *box = param_owner_box(x->owner);
    if (!box)
        return ERR_FAILED;
    t_symbol *current = jbox_get_varname(box);
    if (given(ac, av)) {
        t_symbol *name = param_atom_symbol(av, 4095);
        // An unchanged name ends here, so the linked long name is not written again.
        if (name == current)
            return ERR_NONE;
        jbox_set_varname(box, name);
    } else if (!current || !current->s_name[0]) {
        t_symbol *base = derived_name(x->owner, box);
        t_object *patcher = jbox_get_patcher(box);
        // Takes the address of base, so base may be replaced by the call. Without a patcher, or
        // when no unique name comes back, base itself is used.
        t_symbol *unique = patcher ? jpatcher_uniqueboxname(patcher, &base) : base;
        jbox_set_varname(box, unique ? unique : base);
    }
    // Writing 1 to a link that is already on is meant to run linknames_set again, which copies the
    // box's name to the long name.
    if (r->parameter_linknames) {
        t_atom one;
        atom_setlong(&one, 1);
        object_attr_setvalueof(&x->a.ob, sym("parameter_linknames"), 1, &one);
    }
    return ERR_NONE;
}

}
