// Fill attributes of a class: the fill itself, its dictionary attribute,
// one sub-attribute per entry, and the saving hook that writes the entries
// under prefixed keys.
#include "patcher/styles/fill.h"

#include "core/object/messages/dispatch.h"
#include "core/object/classes/object_attr.h"
#include "patcher/boxes/attr_values.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/style_hooks.h"
#include "patcher/styles/style_inheritab.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Adds a fill's companion attributes to a class and carries their reads and writes to the object's
// fill. class_attr_setfill creates the dictionary attribute and the sub-attributes and stores the
// fill's name on them as "fill_dictattrname"; the shared getters and setters use that name to find
// their way back to the fill. Entry reads copy atoms out under the object lock, entry writes go
// through object_style_setfillattribute, and a whole dictionary is cloned and set by a deferred
// call. With flag 1 the class's own "jsave" is kept as "jsave_internal" and runs before the fill
// entries are written.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// "bgfillcolor" with "pt1" gives "bgfillcolor_pt1", the same shape as the prefixed keys in a saved
// dictionary.
t_symbol *joined(t_symbol *f, const char *entry)
{
    return gensym((std::string(f->s_name) + "_" + entry).c_str());
}

t_symbol *attr_name(t_object *attr)
{
    return reinterpret_cast<t_attr *>(attr)->name;
}

// The fill attribute a sub-attribute or dictionary attribute belongs to.
t_symbol *owner_fill(t_object *x, t_object *attr)
{
    return object_attr_attr_getsym(x, attr_name(attr), sym("fill_dictattrname"));
}

// Copies the values into the caller's array, so the source may go away afterwards. The count is
// cut to n: with *ac at 8 and n at 4, the caller reads 4.
t_zov_err answer(long *ac, t_atom **av, long n, const t_atom *from)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc_array(n, ac, av, &alloc) != 0)
        return -1;
    *ac = std::min(*ac, n);
    atom_copy(*ac, from, *av);
    return 0;
}

t_zov_err dictattr_get(t_object *x, t_object *attr, long *ac, t_atom **av)
{
    t_symbol *f = owner_fill(x, attr);
    t_symbol *entry = object_attr_attr_getsym(x, attr_name(attr), sym("fill_dictentryname"));
    if (!f || !entry)
        return -1;
    // The fill is borrowed and v points into it, so the lock must last until answer has copied the
    // atoms. Without a fill, or with an absent or empty entry, err stays -1.
    object_attr_lock(x);
    t_zov_err err = -1;
    long n = 0;
    t_atom *v = nullptr;
    if (t_dictionary *fill = object_attr_currentfill(x, f))
        if (dictionary_getatoms(fill, entry, &n, &v) == 0 && n > 0)
            err = answer(ac, av, n, v);
    object_attr_unlock(x);
    return err;
}

t_zov_err dictattr_set(t_object *x, t_object *attr, long ac, t_atom *av)
{
    t_symbol *f = owner_fill(x, attr);
    t_symbol *entry = object_attr_attr_getsym(x, attr_name(attr), sym("fill_dictentryname"));
    if (f && entry)
        object_style_setfillattribute(x, f, entry, ac, av);
    return 0;
}

// Hands out the object's current dictionary itself, not a clone, so the caller must not free it.
// The address of this getter is also what attribute_isfilldictionary tests for.
t_zov_err filldictionary_get(t_object *x, t_object *attr, long *ac, t_atom **av)
{
    t_dictionary *fill = object_attr_currentfill(x, owner_fill(x, attr));
    if (!fill) {
        object_bug(x, "couldn't get a fill dictionary\n");
        return -1;
    }
    t_atom a;
    atom_setobj(&a, fill);
    return answer(ac, av, 1, &a);
}

// Second half of filldictionary_set. The atom holds the clone made there, which goes on to
// inheritab_setfill and is not freed here. The new fill and its inherited state change under one
// lock, so a reader holding the lock sees both or neither.
void filldictionary_set_deferred(t_object *x, t_symbol *f, long, t_atom *av)
{
    auto *d = static_cast<t_dictionary *>(atom_getobj(av));
    object_attr_lock(x);
    inheritab_setfill(x, f, d);
    object_attr_setinherited(x, f, 0, 1);
    object_attr_unlock(x);
}

t_zov_err filldictionary_set(t_object *x, t_object *attr, long ac, t_atom *av)
{
    t_symbol *f = owner_fill(x, attr);
    if (!f || ac != 1 || atom_gettype(av) != ATOM_OBJECT || !atom_getobj(av) ||
        object_classname(atom_getobj(av)) != _sym_dictionary)
        return -1;
    // An older box dictionary's fill comes from its plain colour keys.
    auto *loading = static_cast<t_dictionary *>(sym("#D")->s_thing);
    // The value is dropped, with success reported, only if the dictionary being loaded holds this
    // very key and is not of the modern kind. A dictionary set at other times passes on to the
    // clone.
    if (loading && dictionary_hasentry(loading, attr_name(attr)) && !jpatcher_dictionary_modernui(nullptr))
        return 0;
    // The deferred call may run after the caller has released its dictionary, and the atom carries
    // just a pointer, so it needs a copy of its own.
    t_atom clone;
    atom_setobj(&clone, dictionary_clone(static_cast<t_dictionary *>(atom_getobj(av))));
    defer(x, fn_cast<method>(filldictionary_set_deferred), f, 1, &clone);
    return 0;
}

// "bgcolor" stores nothing itself: it reports the colour halfway along "bgfillcolor", or opaque
// black when there is no fill.
t_zov_err bgcolor_get(t_object *x, t_object *, long *ac, t_atom **av)
{
    t_jrgba c{};
    object_attr_getfillcolor_atposition(x, "bgfillcolor", &c, 0.5);
    t_atom a[4];
    jrgba_to_atoms(&c, a);
    return answer(ac, av, 4, a);
}

t_zov_err bgcolor_set(t_object *x, t_object *, long ac, t_atom *av)
{
    if (ac != 4 || !av)
        return -1;
    // "type" 0 reads as a plain colour: "type" defaults to "color".
    t_atom zero;
    atom_setlong(&zero, 0);
    object_style_setfillattribute(x, sym("bgfillcolor"), sym("type"), 1, &zero);
    object_style_setfillattribute(x, sym("bgfillcolor"), sym("color"), 4, av);
    return 0;
}

// The earlier save method runs first, then the entries of each fill that differs from its default
// are added to the same d. One hook serves all the fills of the class, since it walks the object's
// attributes.
void fill_jsave(t_object *x, t_dictionary *d)
{
    if (method m = zgetfn(x, sym("jsave_internal")))
        fn_cast<void (*)(t_object *, t_dictionary *)>(m)(x, d);
    for (t_symbol *f : attr_names_of(x, true))
        if (object_attr_getfill(x, f) && !object_isdefaultattribute(x, f))
            fill_appendtodictionary(object_attr_currentfill(x, f), f, d);
}

// All entries share one getter and setter, so the two names attached here are what tells them
// apart. The attribute must be in the class before they are attached, because they are attached by
// its name.
void add_entry(t_class *c, t_symbol *f, const char *entry, t_symbol *type)
{
    t_symbol *name = joined(f, entry);
    t_object *attr = attribute_new(name->s_name, type, 0, fn_cast<method>(dictattr_get), fn_cast<method>(dictattr_set));
    class_addattr(c, attr);
    t_atom a;
    atom_setsym(&a, gensym(entry));
    class_attr_addattr_atoms(c, name, "fill_dictentryname", _sym_symbol, 0, 1, &a);
    atom_setsym(&a, f);
    class_attr_addattr_atoms(c, name, "fill_dictattrname", _sym_symbol, 0, 1, &a);
    class_attr_addattr_parse(c, name, "invisible", _sym_long, 0, "1");
    class_attr_addattr_parse(c, name, "paint", _sym_long, 0, "1");
}

}

extern "C" {

void class_attr_setfill(t_class *c, t_symbol *f, long flags)
{
    if (!c || !f)
        return;
    // The fill attribute itself is optional here; if the class has it, plain saving is switched
    // off in favour of "selfsave", and "fill" marks it for object_attr_getfill.
    if (class_attr_get(c, f)) {
        long ac = 0;
        t_atom *av = nullptr;
        if (class_attr_attr_getvalueof(c, f, _sym_save, &ac, &av) == 0 && ac > 0 && atom_getlong(av))
            class_attr_addattr_parse(c, f, "save", _sym_long, 0, "0");
        if (av)
            sysmem_freeptr(av);
        class_attr_addattr_parse(c, f, "selfsave", _sym_long, 0, "1");
        class_attr_addattr_parse(c, f, "fill", _sym_long, 0, "1");
    }
    t_symbol *dict = gensym((std::string(f->s_name) + "_dictionary").c_str());
    class_addattr(c, attribute_new(dict->s_name, _sym_object, 0, fn_cast<method>(filldictionary_get),
                                   fn_cast<method>(filldictionary_set)));
    t_atom a;
    atom_setsym(&a, f);
    class_attr_addattr_atoms(c, dict, "fill_dictattrname", _sym_symbol, 0, 1, &a);
    class_attr_addattr_parse(c, dict, "invisible", _sym_long, 0, "1");
    class_attr_addattr_parse(c, dict, "paint", _sym_long, 0, "1");
    // The class must have added its own "jsave" before this point for it to be chained. Pass the
    // flag for one fill per class: a second pass would find fill_jsave under "jsave" and file it
    // as the method fill_jsave calls.
    if (flags & 1) {
        if (method old = class_method(c, sym("jsave")))
            class_addmethod(c, old, "jsave_internal", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(fill_jsave), "jsave", ATOM_PRIVATE, 0);
    }
    // A class with a "bgcolor" of its own keeps it.
    if (f == sym("bgfillcolor") && !class_attr_get(c, sym("bgcolor"))) {
        class_addattr(c, attribute_new("bgcolor", _sym_atom, 0, fn_cast<method>(bgcolor_get),
                                       fn_cast<method>(bgcolor_set)));
        class_attr_addattr_parse(c, sym("bgcolor"), "invisible", _sym_long, 0, "1");
    }
    add_entry(c, f, "type", _sym_symbol);
    for (const char *e : {"color", "color1", "color2"})
        add_entry(c, f, e, _sym_float64);
    for (const char *e : {"angle", "proportion", "autogradient"})
        add_entry(c, f, e, _sym_float32);
    for (const char *e : {"pt1", "pt2"})
        add_entry(c, f, e, _sym_float64);
}

long attribute_isfilldictionary(t_object *attr)
{
    return attr && reinterpret_cast<t_attr *>(attr)->get == fn_cast<method>(filldictionary_get);
}

long object_attr_getfill(t_object *x, t_symbol *attrname)
{
    return x && attrname ? static_cast<long>(object_attr_attr_getlong(x, attrname, sym("fill"))) : 0;
}

// spec is filled while the lock protects the borrowed dictionary; after the unlock the pointer is
// only compared with null, not followed.
long object_attr_getfillspec(t_object *x, t_symbol *attrname, t_fillspec *spec)
{
    if (!x || !attrname || !spec)
        return -1;
    object_attr_lock(x);
    t_dictionary *fill = object_attr_currentfill(x, attrname);
    if (fill)
        fillspec_fromdictionary(fill, spec);
    object_attr_unlock(x);
    return fill ? 0 : -1;
}

void object_attr_getfillcolor_atposition(t_object *x, const char *attrname, t_jrgba *c, double position)
{
    if (!c)
        return;
    t_fillspec spec{};
    // Without a fill: the colours of an unfilled spec, opaque black.
    if (!attrname || object_attr_getfillspec(x, gensym(attrname), &spec) != 0)
        fillspec_fromdictionary(nullptr, &spec);
    fillspec_getfillcolor_atposition(&spec, c, position);
}

}
