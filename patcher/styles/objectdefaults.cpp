// The object-defaults registry and named defaults (class "defaults").
#include "patcher/styles/objectdefaults.h"

#include "core/object/classes/attr_declare.h"
#include "core/object/messages/dispatch.h"
#include "patcher/boxes/attr_values.h"
#include "patcher/record/jpatcher_prototypes.h"
#include "patcher/styles/dynamiccolor.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using key = std::pair<t_symbol *, t_symbol *>; // class name, attribute name

// Kept behind a pointer because object_alloc runs no C++ constructors; defaults_new creates it and
// defaults_free deletes it.
struct defaults_state {
    std::map<key, t_object *> attrs; // default attributes, owned by the object's attribute table
    std::map<key, t_defaults_update> updates; // during a transaction
};

// The object header has to stay first, since the code casts between t_object and t_defaults
// pointers in both directions.
struct t_defaults {
    t_object ob;
    void *obex;
    defaults_state *state;
    long transaction;
};

// Null until defaults_class is first called; until then as_defaults answers null for everything.
t_class *s_class = nullptr;
// The one set that classes register into, created on demand by defaults_getinstance. Other
// instances are named defaults, which start as copies of its entries.
t_defaults *s_registry = nullptr;
// Set when a default of the registry goes through its setter, and not cleared again.
bool s_modified = false;
// Filled when a default is first registered, so defaults_defaultdefaults can bring the class's
// value back after changes.
std::map<t_symbol *, std::vector<t_atom>> s_factory; // default attribute name -> the class's own value

t_symbol *sym_value()
{
    static t_symbol *s = gensym("value");
    return s;
}

// A default whose class value is an atom array keeps its own array as its
// value; the others keep their atoms.
t_object *value_object(t_object *defattr)
{
    // Readers and writers of a default ask this first. Null means the value attribute itself holds
    // the atoms; otherwise they must talk to the array by messages.
    static t_symbol *const atomarray = gensym("atomarray");
    auto *o = static_cast<t_object *>(object_attr_getobj(defattr, sym_value()));
    return o && object_valid(o) && object_classname(o) == atomarray ? o : nullptr;
}

// Returns a copy, so the result stays valid after the default changes. The setter depends on that
// for the old value. The array's own atoms are only borrowed and are not freed here.
std::vector<t_atom> attr_values_of_default(t_object *defattr)
{
    if (t_object *o = value_object(defattr)) {
        long ac = 0;
        t_atom *av = nullptr;
        object_method(o, gensym("getatoms"), &ac, &av);
        return av ? std::vector<t_atom>(av, av + ac) : std::vector<t_atom>{};
    }
    return attr_values_of(defattr, sym_value());
}

// The number of atoms a value holds, one for a plain one.
long value_size(t_object *defattr)
{
    // A plain value counts as one however many atoms it has. The result is compared with the size
    // of a prototype's array during registration.
    t_object *o = value_object(defattr);
    return o ? static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(o, gensym("getsize")))) : 1;
}

// Null passes straight through, so callers can wrap a lookup that may find no array.
t_object *clone_of(t_object *o)
{
    return o ? static_cast<t_object *>(object_clone(o)) : nullptr;
}

// Categories in the order first seen, each with the number of its defaults.
std::vector<std::pair<t_symbol *, long>> s_categories;

// Called once for each default newly added to the registry. Two defaults in one category and then
// one in another give counts of 2 and 1, in that order.
void count_category(t_symbol *category)
{
    for (auto &[name, count] : s_categories)
        if (name == category) {
            ++count;
            return;
        }
    s_categories.emplace_back(category, 1);
}

t_symbol *sym_attr(t_object *defattr, const char *which)
{
    return object_attr_getsym(defattr, gensym(which));
}

// Checked cast used by the public functions: a null pointer or an object of another class gives
// null, and they then do nothing or report nothing.
t_defaults *as_defaults(t_object *d)
{
    return d && s_class && object_class(d) == s_class ? reinterpret_cast<t_defaults *>(d) : nullptr;
}

// Getter installed on each default attribute. The value lives in a "value" attribute attached to
// the attribute object, and is copied out to the caller.
t_zov_err defaults_attr_get(t_defaults *, t_object *defattr, long *ac, t_atom **av)
{
    if (t_object *o = value_object(defattr)) {
        long n = 0;
        t_atom *copy = nullptr;
        object_method(o, gensym("copyatoms"), &n, &copy);
        if (!copy)
            return -1;
        char alloc = 0;
        t_zov_err err = atom_alloc_array(n, ac, av, &alloc) == 0 ? 0 : -1;
        if (!err) {
            *ac = n;
            atom_copy(n, copy, *av);
        }
        // The temporary copy is released whether or not room for the caller's atoms was found.
        sysmem_freeptr(copy);
        return err;
    }
    std::vector<t_atom> v = attr_values_of_default(defattr);
    // A default without atoms is reported as a failure, not as a successful read of zero atoms.
    if (v.empty())
        return -1;
    char alloc = 0;
    if (atom_alloc_array(static_cast<long>(v.size()), ac, av, &alloc) != 0)
        return -1;
    *ac = static_cast<long>(v.size());
    atom_copy(*ac, v.data(), *av);
    return 0;
}

// Setter installed on each default attribute. The update record is built before the value is
// written, because oldvalue has to be what boxes may still be showing.
t_zov_err defaults_attr_set(t_defaults *d, t_object *defattr, long ac, t_atom *av)
{
    t_defaults_update u{&d->ob, attr_values_of_default(defattr), sym_attr(defattr, "attrname"),
                        sym_attr(defattr, "classname"),
                        std::vector<t_atom>(av, av + ac), static_cast<t_symbol *>(object_method(defattr, _sym_getname))};
    if (d->transaction) {
        // A second change inside the transaction keeps the first old value.
        auto [it, fresh] = d->state->updates.emplace(key{u.classname, u.attrname}, u);
        // Changes 1 to 2 and 2 to 3 leave one record with old value 1 and new value 3, so a box
        // still showing 1 moves to 3 in one step.
        if (!fresh)
            it->second.newvalue = u.newvalue;
    } else {
        // Listeners are told before the new value is stored, so they should take both values from
        // the record. It lives on this stack frame and is gone after the call.
        object_notify(d, gensym("defaultvaluechanged"), &u);
    }
    // An array is refilled in place. The default keeps the same array object, which it must still
    // own when defaults_free looks for it.
    if (t_object *o = value_object(defattr))
        object_method(o, gensym("setatoms"), ac, av);
    else
        object_attr_setvalueof(defattr, sym_value(), ac, av);
    // Changes to named defaults do not count as modified. Registration writes the value attribute
    // directly, bypassing this setter, so it neither notifies nor marks a change.
    if (d == s_registry)
        s_modified = true;
    return 0;
}

// OBJECT, when given, becomes the value and belongs to the default.
t_object *make_defattr(t_symbol *classname, t_symbol *attrname, const std::vector<t_atom> &value, t_symbol *label,
                       t_symbol *style, t_symbol *category, t_object *object)
{
    // Class button and attribute size give button_size, the name of the attribute on the defaults
    // object and its key in s_factory. As both parts may contain underscores, the two names are
    // also kept separately below.
    std::string name = std::string(classname->s_name) + "_" + attrname->s_name;
    t_object *a = attribute_new(name.c_str(), _sym_atom, 0, fn_cast<method>(defaults_attr_get),
                                fn_cast<method>(defaults_attr_set));
    // With an object given, the atoms in value are not stored; the reading functions get the atoms
    // from the object.
    if (object) {
        t_atom held;
        atom_setobj(&held, object);
        object_addattr(a, attribute_new_atoms("value", _sym_object, 0, 1, &held));
    } else {
        object_addattr(a, attribute_new_atoms("value", _sym_atom, 0, static_cast<long>(value.size()),
                                              const_cast<t_atom *>(value.data())));
    }
    // A missing label or style is stored as _sym_nothing. Registration compares the label with
    // that symbol to see whether one can still be filled in.
    object_addattr(a, attribute_new_sym("label", _sym_symbol, 0, label ? label : _sym_nothing));
    object_addattr(a, attribute_new_sym("style", _sym_symbol, 0, style ? style : _sym_nothing));
    object_addattr(a, attribute_new_sym("classname", _sym_symbol, 0, classname));
    object_addattr(a, attribute_new_sym("attrname", _sym_symbol, 0, attrname));
    object_addattr(a, attribute_new_sym("category", _sym_symbol, 0, category));
    if (category == gensym("Patcher"))
        object_addattr(a, attribute_new_long("category_first", _sym_long, 0, 1));
    return a;
}

// The class's prototype value for the attribute, read from a "defaultname"
// as much as from a "default".
std::vector<t_atom> class_prototype_value(t_class *c, t_symbol *attrname)
{
    // An empty result stands for no prototype, no entry or no atoms alike, and tells the caller to
    // try its next source.
    std::vector<t_atom> value;
    auto *proto = static_cast<t_dictionary *>(class_extra_lookup(c, _sym_prototype));
    long ac = 0;
    t_atom *av = nullptr;
    if (proto && dictionary_copyatoms(proto, attrname, &ac, &av) == ERR_NONE && ac > 0)
        value.assign(av, av + ac);
    if (av)
        sysmem_freeptr(av);
    return value;
}

// The class's prototype value when it is an atom array, else null.
t_object *class_prototype_object(t_class *c, t_symbol *attrname)
{
    static t_symbol *const atomarray = gensym("atomarray");
    auto *proto = static_cast<t_dictionary *>(class_extra_lookup(c, _sym_prototype));
    t_atom a;
    // The array returned still belongs to the prototype. Callers clone it before keeping it, since
    // a default frees its own array.
    if (!proto || dictionary_getatom(proto, attrname, &a) != ERR_NONE || atom_gettype(&a) != ATOM_OBJECT)
        return nullptr;
    auto *o = static_cast<t_object *>(atom_getobj(&a));
    return o && object_classname(o) == atomarray ? o : nullptr;
}

// A class drawn by an icon of its own name files its defaults under that
// icon; the answer is kept per class, as registration asks for each attribute.
t_symbol *category_of(t_symbol *classname)
{
    static t_symbol *const patcher = gensym("jpatcher");
    if (classname == patcher)
        return gensym("Patcher");
    // With this target flag set no file is searched for, and the class name itself is the
    // category.
    if (zov_target_flags_get() & ZOV_TARGET_RTAPP)
        return classname;
    static std::map<t_symbol *, t_symbol *> known;
    // The class name goes in first as its own answer, so a class without an icon is also searched
    // for just once. Class toggle looks for toggle.svg and, if that is found, files under that
    // name.
    auto [it, fresh] = known.emplace(classname, classname);
    if (fresh) {
        char name[MAX_PATH_CHARS] = "";
        std::snprintf(name, sizeof name, "%s.svg", classname->s_name);
        short vol = 0;
        uint32_t type = 0;
        if (locatefile_extended(name, &vol, &type, nullptr, 0) == 0)
            it->second = gensym(name);
    }
    return it->second;
}

// Copies a property of one attribute object to another, creating it there if needed. When the
// source lacks it or holds no atoms, the target stays as it was.
void copy_attr_attr(t_object *from, t_object *to, const char *which)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(from, gensym(which), &ac, &av) == 0 && ac > 0) {
        if (!object_attr_get(to, gensym(which)))
            object_addattr(to, attribute_new_atoms(which, _sym_atom, 0, ac, av));
        else
            object_attr_setvalueof(to, gensym(which), ac, av);
    }
    if (av)
        sysmem_freeptr(av);
}

void defaults_free(t_defaults *x)
{
    // The attribute objects go with the object's own attribute table; only the arrays they hold
    // need releasing here, and this must happen while the map still exists.
    for (auto &[k, defattr] : x->state->attrs)
        if (t_object *o = value_object(defattr))
            object_free(o);
    delete x->state;
}

void *defaults_initnameddefault(t_defaults *x, t_symbol *classname, t_symbol *attrname)
{
    // Does nothing when this set already has the default or no registry exists yet. The result is
    // null in every case, so it cannot be used to tell whether a copy was made.
    if (defaults_class_attr_get(&x->ob, classname, attrname) || !s_registry)
        return nullptr;
    t_object *from = defaults_class_attr_get(&s_registry->ob, classname, attrname);
    if (!from)
        return nullptr;
    // Never sharing the registry's array.
    t_object *copy = make_defattr(classname, attrname, attr_values_of_default(from), sym_attr(from, "label"),
                                  sym_attr(from, "style"), sym_attr(from, "category"), clone_of(value_object(from)));
    copy_attr_attr(from, copy, "enumvals");
    // The copy is not counted in s_categories, which covers the registry alone.
    defaults_class_addattr(&x->ob, classname, copy);
    return nullptr;
}

// Returns each default in this set to the class's registered value, not to the registry's current
// one. Values go through the attribute, so the setter notifies or records them and marks the
// registry modified where it applies.
t_zov_err defaults_defaultdefaults(t_defaults *x, t_symbol *, long, t_atom *, t_atom *)
{
    for (auto &[k, defattr] : x->state->attrs) {
        auto *name = static_cast<t_symbol *>(object_method(defattr, _sym_getname));
        auto f = s_factory.find(name);
        // A default without a registered class value keeps what it has.
        if (f != s_factory.end())
            object_attr_setvalueof(x, name, static_cast<long>(f->second.size()), f->second.data());
    }
    return 0;
}

// A copy of the class's prototype holding these defaults' values for its
// boxes; the caller keeps it.
t_dictionary *defaults_createoverriddenprototype(t_defaults *x, t_class *c)
{
    if (!c || !c->c_sym)
        return nullptr;
    // Keys are compared by symbol address, so the class name is interned again to get the same
    // symbol that registration used.
    t_symbol *classname = gensym(c->c_sym->s_name);
    t_dictionary *proto = class_cloneprototype(c);
    if (!proto)
        return nullptr;
    for (auto &[k, defattr] : x->state->attrs) {
        if (k.first != classname)
            continue;
        std::vector<t_atom> v = attr_values_of_default(defattr);
        // With no value to offer, the prototype's own entry is kept.
        if (v.empty())
            continue;
        // One value is stored as an atom, as the class's own prototype stores it.
        dictionary_deleteentry(proto, k.second);
        if (v.size() == 1)
            dictionary_appendatom(proto, k.second, v.data());
        else
            dictionary_appendatoms(proto, k.second, static_cast<long>(v.size()), v.data());
    }
    return proto;
}

// defaults_new attaches the object to itself, so its own notifications arrive here and are
// ignored.
void *defaults_notify(t_defaults *, t_symbol *, t_symbol *, void *, void *)
{
    return nullptr;
}

long defaults_command_enable(t_defaults *)
{
    return 1;
}

// Builds the class on the first call and returns the same one afterwards. The obex offset is set
// before any instance exists, because the defaults are attached to instances as attributes.
t_class *defaults_class()
{
    if (!s_class) {
        s_class = class_new("defaults", fn_cast<method>(defaults_new), fn_cast<method>(defaults_free),
                            sizeof(t_defaults), nullptr, 0, 0);
        class_obexoffset_set(s_class, offsetof(t_defaults, obex));
        class_addmethod(s_class, fn_cast<method>(defaults_defaultdefaults), "defaultdefaults",
                        ATOM_VARARGS_RESULT, 0);
        class_addmethod(s_class, fn_cast<method>(defaults_initnameddefault), "initnameddefault", ATOM_SYMBOL,
                        ATOM_SYMBOL, 0);
        class_addmethod(s_class, fn_cast<method>(defaults_createoverriddenprototype), "createoverriddenprototype",
                        ATOM_PRIVATE, 0);
        class_addmethod(s_class, fn_cast<method>(defaults_notify), "notify", ATOM_PRIVATE, 0);
        class_addmethod(s_class, fn_cast<method>(defaults_command_enable), "command_enable", ATOM_PRIVATE, 0);
        defaults_addinspectormethods(s_class);
        class_register(_sym_nobox, s_class);
    }
    return s_class;
}

// Named defaults of the object itself, else of its patcher.
t_defaults *named_defaults_of(t_object *o)
{
    t_object *found = nullptr;
    // An entry under this name counts only if it really is a defaults object; otherwise the search
    // goes on to the patcher.
    if (object_obex_lookup(o, _sym_defaults, &found) == 0 && as_defaults(found))
        return as_defaults(found);
    t_object *patcher = nullptr;
    if (object_obex_lookup(o, gensym("#P"), &patcher) == 0 && patcher &&
        object_obex_lookup(patcher, _sym_defaults, &found) == 0)
        return as_defaults(found);
    return nullptr;
}

// The choice is made per attribute: named defaults that hold only fontsize decide fontsize, and
// other attributes fall through to the registry. Only one named set is consulted, so an object
// with its own set never reaches its patcher's.
t_object *default_for(t_object *o, t_symbol *attrname)
{
    t_symbol *classname = object_classname(o);
    if (t_defaults *named = named_defaults_of(o))
        if (t_object *a = defaults_class_attr_get(&named->ob, classname, attrname))
            return a;
    return s_registry ? defaults_class_attr_get(&s_registry->ob, classname, attrname) : nullptr;
}

}

extern "C" {

t_object *defaults_new(void)
{
    auto *x = static_cast<t_defaults *>(object_alloc(defaults_class()));
    if (!x)
        return nullptr;
    x->state = new defaults_state;
    // Registered under a unique name so that clients can attach to it and receive the change
    // notifications.
    object_register(_sym_nobox, symbol_unique(), x);
    object_attach_byptr(x, x);
    return &x->ob;
}

t_object *defaults_getinstance(void)
{
    if (!s_registry) {
        s_registry = reinterpret_cast<t_defaults *>(defaults_new());
        // Binds the registry to a symbol, so it can also be reached by name.
        gensym("defs")->s_thing = s_registry;
    }
    return &s_registry->ob;
}

void defaults_class_addattr(t_object *d, t_symbol *classname, t_object *defattr)
{
    t_defaults *x = as_defaults(d);
    if (!x || !classname || !defattr)
        return;
    // Takes over the attribute, which needs its "attrname" property already attached because the
    // map key is read from it. Both callers in this file first check that the key is free.
    attr_instance_table_readonly(defattr);
    object_addattr(x, defattr);
    x->state->attrs[{classname, sym_attr(defattr, "attrname")}] = defattr;
}

t_object *defaults_class_attr_get(t_object *d, t_symbol *classname, t_symbol *attrname)
{
    t_defaults *x = as_defaults(d);
    if (!x)
        return nullptr;
    // The pair of symbols is matched by address, so names must come from gensym.
    auto it = x->state->attrs.find({classname, attrname});
    return it == x->state->attrs.end() ? nullptr : it->second;
}

// Finds a value in three steps: the class prototype, then the attribute's own default, then a
// single 0. After that it either refreshes a default already known or creates a new one.
void defaults_register(t_class *c, t_object *classattr)
{
    if (!c || !classattr)
        return;
    t_defaults *reg = reinterpret_cast<t_defaults *>(defaults_getinstance());
    t_symbol *classname = gensym(c->c_sym ? c->c_sym->s_name : "");
    auto *attrname = static_cast<t_symbol *>(object_method(classattr, _sym_getname));
    t_symbol *label = object_attr_getsym(classattr, _sym_label);
    if (label && label != _sym_nothing)
        label = symbol_tr(label);
    t_symbol *style = object_attr_getsym(classattr, _sym_style);
    t_symbol *category = category_of(classname);
    std::vector<t_atom> value = class_prototype_value(c, attrname);
    if (value.empty()) {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(classattr, _sym_default, &ac, &av) == 0 && ac > 0)
            value.assign(av, av + ac);
        if (av)
            sysmem_freeptr(av);
    }
    // Guarantees at least one atom, so that a new plain default can be read back; the getter
    // treats an empty value as a failure.
    if (value.empty()) {
        value.resize(1);
        atom_setlong(value.data(), 0);
    }
    if (t_object *known = defaults_class_attr_get(&reg->ob, classname, attrname)) {
        // A value the user set survives registering the class again, unless
        // the class's value is now of another size.
        if (sym_attr(known, "label") == _sym_nothing && label) {
            std::string both = std::string(label->s_name) + " (" + classname->s_name + ")";
            object_attr_setsym(known, _sym_label, gensym(both.c_str()));
        }
        if (style && style != _sym_nothing)
            object_attr_setsym(known, _sym_style, style);
        object_attr_setsym(known, gensym("category"), category);
        // Only the sizes of the arrays are compared. A prototype array of 3 against a known one of
        // 3 keeps the user's values, while one of 4 replaces them with a fresh clone that the
        // registry owns.
        if (t_object *o = class_prototype_object(c, attrname)) {
            if (static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(o, gensym("getsize")))) !=
                value_size(known)) {
                t_object *previous = value_object(known);
                t_atom held;
                atom_setobj(&held, clone_of(o));
                object_attr_setvalueof(known, sym_value(), 1, &held);
                // The earlier array is freed after the new one is in place, so the value does not
                // point at a released object in between.
                if (previous)
                    object_free(previous);
            }
        } else if (value.size() > 1 && attr_values_of_default(known).size() != value.size()) {
            // Reached only when the class value has several atoms, so a class value of one atom
            // leaves the known default alone whatever its length.
            object_attr_setvalueof(known, sym_value(), static_cast<long>(value.size()), value.data());
        }
        // Leaves before the count and the class value are recorded, so registering again neither
        // counts the default twice nor changes what defaults_defaultdefaults restores.
        return;
    }
    // Tested after the known case, so this property prevents a new default but does not stop an
    // existing one from being refreshed.
    if (object_attr_getlong(classattr, gensym("nodefaultname")))
        return;
    count_category(category);
    t_object *defattr =
        make_defattr(classname, attrname, value, label, style, category, clone_of(class_prototype_object(c, attrname)));
    copy_attr_attr(classattr, defattr, "enumvals");
    s_factory[static_cast<t_symbol *>(object_method(defattr, _sym_getname))] = value;
    defaults_class_addattr(&reg->ob, classname, defattr);
}

// Finds the default that applies to this object and reports through mustfree who owns the atoms.
// When no default is found mustfree is not written, so callers preset it to 0.
long defaults_attr_getvalueof(t_object *o, t_symbol *attrname, long *ac, t_atom **av, char *mustfree)
{
    t_object *a = o ? default_for(o, attrname) : nullptr;
    if (!a || !ac || !av)
        return -1;
    *ac = 0;
    *av = nullptr;
    // An array answers its own atoms, which the caller leaves alone.
    if (t_object *held = value_object(a)) {
        object_method(held, gensym("getatoms"), ac, av);
        if (mustfree)
            *mustfree = 0;
        return *av ? 0 : -1;
    }
    if (object_attr_getvalueof(a, sym_value(), ac, av) != 0)
        return -1;
    // A plain value was read into memory that the caller now has to free.
    if (mustfree)
        *mustfree = 1;
    return 0;
}

// Answers 1 only if both the default and the object's value can be read and match. No default at
// all gives 0, the same as a different value.
long defaults_comparevalue(t_object *o, t_symbol *attrname)
{
    long dac = 0, oac = 0;
    t_atom *dav = nullptr, *oav = nullptr;
    char mustfree = 0;
    long equal = 0;
    if (defaults_attr_getvalueof(o, attrname, &dac, &dav, &mustfree) == 0 &&
        object_attr_getvalueof(o, attrname, &oac, &oav) == 0)
        equal = attr_values_equal(std::vector<t_atom>(dav, dav + dac), oac, oav);
    // The default's atoms may belong to an array, so they are freed only when mustfree says so;
    // the object's own value is freed whenever it was returned.
    if (dav && mustfree)
        sysmem_freeptr(dav);
    if (oav)
        sysmem_freeptr(oav);
    return equal;
}

void defaults_setdefaultvalue(t_object *o, const t_defaults_update *u)
{
    if (!o || !u)
        return;
    // An attribute with dynamic colour support has it applied again, and the old and new values in
    // the record are not looked at.
    if (object_attr_dynamiccolor_supported(o, u->attrname)) {
        object_attr_dynamiccolor_apply(o, u->attrname);
        return;
    }
    long ac = 0;
    t_atom *av = nullptr;
    // Only a box still showing the old default follows; a customised one stays.
    if (object_attr_getvalueof(o, u->attrname, &ac, &av) == 0 && attr_values_equal(u->oldvalue, ac, av))
        object_attr_setvalueof(o, u->attrname, static_cast<long>(u->newvalue.size()),
                               const_cast<t_atom *>(u->newvalue.data()));
    if (av)
        sysmem_freeptr(av);
}

// From here on the setter collects changes instead of announcing them. This is a flag and not a
// counter, so the first end closes the transaction however many begins came before.
void defaults_update_transaction_begin(t_object *d)
{
    if (t_defaults *x = as_defaults(d))
        x->transaction = 1;
}

void defaults_update_transaction_end(t_object *d)
{
    t_defaults *x = as_defaults(d);
    if (!x)
        return;
    // Sent while the records still exist, because defaults_update_transaction_object_apply reads
    // them for each object it is given. Clearing first would leave nothing to apply.
    object_notify(x, gensym("defaultupdatetransaction"), nullptr);
    x->state->updates.clear();
    x->transaction = 0;
}

void defaults_update_transaction_object_apply(t_object *d, t_object *o)
{
    t_defaults *x = as_defaults(d);
    if (!x || !o)
        return;
    t_symbol *classname = object_classname(o);
    // An object takes only the records of its own class, and each is applied under the same rules
    // as a single change.
    for (auto &[k, u] : x->state->updates)
        if (k.first == classname)
            defaults_setdefaultvalue(o, &u);
}

long defaults_modified(void)
{
    return s_modified;
}

}

// Returns a copy, so a caller can sort or edit the list without disturbing the order kept here.
std::vector<std::pair<t_symbol *, long>> defaults_categories()
{
    return s_categories;
}

extern "C" {

// Creates the registry if no class has registered a default yet.
void defaults_startup(void)
{
    attr_instance_table_readonly(defaults_getinstance());
}

// Modified defaults are saved through the settings files only; nothing is
// written or released at shut-down.
void defaults_shutdown(void)
{
    (void)defaults_modified();
}

}
