// Defining preferences: attributes of "zov" with the meta-attributes that
// make them preferences, option preferences over a module's byte, and plain
// access by key.
#include "app/prefs/preferences.h"

#include "app/object/zov_object.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <unordered_map>

namespace {

// Turns a preference definition into an attribute on a class plus meta-attributes such as
// category, label and save. Two helpers carry the work: the application-wide entry points let them
// reuse an attribute already on the class, while the class-specific ones make them create a new
// one. Option preferences also record, per attribute object, the byte and notifier that one shared
// getter and setter look up. Access by key goes through the application object and does nothing,
// or yields zero, while that object is absent.
struct option_binding {
    char *pointer;
    preferences_notifier notifier;
};

// Option attributes and their bytes; attributes live as long as their class.
std::unordered_map<t_object *, option_binding> &options()
{
    // Keyed by attribute object and not by name, so two classes can bind the same name to
    // different bytes.
    static std::unordered_map<t_object *, option_binding> map;
    return map;
}

void set_attrattr_sym(t_class *c, t_symbol *name, const char *key, t_symbol *value)
{
    t_atom a;
    atom_setsym(&a, value);
    class_attr_addattr_atoms(c, name, key, _sym_symbol, 0, 1, &a);
}

void set_attrattr_long(t_class *c, t_symbol *name, const char *key, t_atom_long value)
{
    t_atom a;
    atom_setlong(&a, value);
    class_attr_addattr_atoms(c, name, key, _sym_long, 0, 1, &a);
}

void set_attrattr_pointer(t_class *c, t_symbol *name, const char *key, void *value)
{
    t_atom a;
    atom_setobj(&a, value);
    class_attr_addattr_atoms(c, name, key, _sym_pointer, 0, 1, &a);
}

t_object *app()
{
    return zov_instance();
}

t_symbol *attr_name(t_object *attr)
{
    return reinterpret_cast<t_attr *>(attr)->name;
}

// Gives accessors to an attribute that already exists, such as one a restore made for an unknown
// key. The present value is read first and passed through the new setter, so that state kept
// behind the setter catches up with it.
void install(t_object *attr, method getter, method setter)
{
    if (setter) {
        t_object *x = app();
        long ac = 0;
        t_atom *av = nullptr;
        if (x && object_attr_getvalueof(x, attr_name(attr), &ac, &av) == ERR_NONE && ac > 0)
            fn_cast<t_zov_err (*)(t_object *, t_object *, long, t_atom *)>(setter)(x, attr, ac, av);
        sysmem_freeptr(av);
        object_method(attr, gensym("setmethod"), _sym_set, setter);
    }
    // The getter goes in after the read above: installed earlier, an option's getter would return
    // the module's byte and the restored value would never be seen.
    if (getter)
        object_method(attr, gensym("setmethod"), _sym_get, getter);
}

// Type and attrflags count only for an attribute created here; one that is found keeps its own and
// gets just the meta-attributes and accessors. Returns null without a class or name, or when the
// attribute can't be created or added.
t_object *define_in(t_class *c, bool always_create, const char *name, const char *type, const char *label,
                    const char *style, const char *category, long attrflags, method getter, method setter,
                    long flags)
{
    if (!c || !name)
        return nullptr;
    t_symbol *s = gensym(name);
    t_object *attr = always_create ? nullptr : class_attr_get(c, s);
    if (!attr) {
        attr = attribute_new(name, gensym(type ? type : "atom"), attrflags, getter, setter);
        if (!attr || class_addattr(c, attr) != ERR_NONE)
            return nullptr;
        // Has to follow class_addattr, because the meta-attributes are attached by class and name.
        preferences_addattrattrs(c, name, label, category, style, nullptr, nullptr, flags);
        return attr;
    }
    preferences_addattrattrs(c, name, label, category, style, nullptr, nullptr, flags);
    install(attr, getter, setter);
    return attr;
}

// Without a pointer this defines a plain char attribute with the default accessors, and no binding
// or notifier is recorded in the map.
t_object *defineoption_in(t_class *c, bool always_create, const char *name, const char *label,
                          const char *category, char *pointer, preferences_notifier notifier, long flags)
{
    if (!c || !name)
        return nullptr;
    method get = pointer ? fn_cast<method>(preferences_attr_getoption) : nullptr;
    method set = pointer ? fn_cast<method>(preferences_attr_setoption) : nullptr;
    t_symbol *s = gensym(name);
    t_object *attr = always_create ? nullptr : class_attr_get(c, s);
    const bool existed = attr != nullptr;
    if (!attr) {
        attr = attribute_new(name, _sym_char, 0, get, set);
        if (!attr || class_addattr(c, attr) != ERR_NONE)
            return nullptr;
    }
    // The binding must be in the map before install runs: the option setter finds byte and
    // notifier there and silently ignores an attribute it can't find. Defining the same attribute
    // again replaces the earlier binding.
    if (pointer)
        options()[attr] = {pointer, notifier};
    preferences_addattrattrs(c, name, label, category, "onoff", pointer, notifier, flags);
    // A key restored before the definition: its value reaches the byte and
    // the notifier through the option setter.
    if (existed && pointer)
        install(attr, get, set);
    return attr;
}

}

namespace {

// Counts changes to the set of definitions. The file code stores the number its name list and
// cache were built at and rebuilds when it differs, so code that adds a saved attribute or alters
// its save mark must raise it.
long s_generation = 0;

}

long preferences_generation(void)
{
    return s_generation;
}

void preferences_changed(void)
{
    ++s_generation;
}

extern "C" {

t_class *preferences_class(void)
{
    return zov_class();
}

// A null label, category, style, pointer or notifier leaves that meta-attribute as it was, so a
// second definition can refine the first.
void preferences_addattrattrs(t_class *c, const char *name, const char *label, const char *category,
                              const char *style, char *optionpointer, preferences_notifier notifier, long flags)
{
    if (!c || !name)
        return;
    preferences_changed();
    t_symbol *s = gensym(name);
    if (category)
        set_attrattr_sym(c, s, "category", gensym_tr(category));
    if (label)
        set_attrattr_sym(c, s, "label", gensym_tr(label));
    if (style)
        set_attrattr_sym(c, s, "style", gensym(style));
    if (optionpointer)
        set_attrattr_pointer(c, s, "optionpointer", optionpointer);
    if (notifier)
        set_attrattr_pointer(c, s, "notifier", reinterpret_cast<void *>(notifier));
    // A visible preference gets 0 only where a mark already exists. This undoes the mark on a key
    // restored before its definition: invisible goes from 1 to 0 once the module defines it
    // without the hidden flag.
    if (flags & PREFERENCES_FLAG_HIDDEN)
        set_attrattr_long(c, s, "invisible", 1);
    else if (class_attr_attr_get(c, s, gensym("invisible")))
        set_attrattr_long(c, s, "invisible", 0);
    // Saving is the default: with flags 0 the mark becomes 1, and PREFERENCES_FLAG_NOTSAVED writes
    // 0 only over a mark that is already there.
    if (!(flags & PREFERENCES_FLAG_NOTSAVED))
        set_attrattr_long(c, s, "save", 1);
    else if (class_attr_attr_get(c, s, gensym("save")))
        set_attrattr_long(c, s, "save", 0);
}

t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                             const char *category, long attrflags, method getter, method setter, long flags)
{
    return define_in(zov_class(), false, name, type, label, style, category, attrflags, getter, setter, flags);
}

t_object *preferences_defineoption(const char *name, const char *label, const char *category, char *optionpointer,
                                   preferences_notifier notifier, long flags)
{
    return defineoption_in(zov_class(), false, name, label, category, optionpointer, notifier, flags);
}

t_object *preferences_class_define(t_class *c, const char *name, const char *type, const char *label,
                                   const char *style, const char *category, long, method getter, method setter,
                                   long flags)
{
    // The flags are also the attribute's creation flags.
    return define_in(c, true, name, type, label, style, category, flags, getter, setter, flags);
}

t_object *preferences_class_defineoption(t_class *c, const char *name, const char *label, const char *category,
                                         char *optionpointer, preferences_notifier notifier, long flags)
{
    return defineoption_in(c, true, name, label, category, optionpointer, notifier, flags);
}

t_zov_err preferences_attr_getoption(t_object *, t_object *attr, long *ac, t_atom **av)
{
    auto it = options().find(attr);
    // An attribute without a binding reports no atoms but still success.
    if (it == options().end() || !it->second.pointer) {
        if (ac)
            *ac = 0;
        return ERR_NONE;
    }
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, *it->second.pointer);
    return ERR_NONE;
}

t_zov_err preferences_attr_setoption(t_object *, t_object *attr, long ac, t_atom *av)
{
    auto it = options().find(attr);
    if (it == options().end() || !it->second.pointer || ac < 1 || !av)
        return ERR_NONE;
    // Only the low eight bits are kept and read as signed: 1 stays 1, 255 becomes -1 and 256
    // becomes 0.
    const auto byte = static_cast<signed char>(atom_getlong(av) & 0xff);
    *it->second.pointer = static_cast<char>(byte);
    // Called after the byte is stored, so the notifier can read the new value there. It runs on
    // each set, even when the value is the same as before.
    if (it->second.notifier)
        it->second.notifier(attr, byte);
    return ERR_NONE;
}

t_atom_long preferences_getlong(const char *key)
{
    return app() && key ? object_attr_getlong(app(), gensym(key)) : 0;
}

void preferences_setlong(const char *key, t_atom_long value)
{
    if (app() && key)
        object_attr_setlong(app(), gensym(key), value);
}

signed char preferences_getchar(const char *key)
{
    return app() && key ? object_attr_getchar(app(), gensym(key)) : 0;
}

void preferences_setchar(const char *key, signed char value)
{
    if (app() && key)
        object_attr_setchar(app(), gensym(key), value);
}

// If the application object or an argument is missing, the outputs stay untouched, so a caller
// should set the count and pointer to zero first.
void preferences_getatoms(const char *key, long *ac, t_atom **av)
{
    if (!app() || !key || !ac || !av)
        return;
    object_attr_getvalueof(app(), gensym(key), ac, av);
}

void preferences_setatoms(const char *key, long ac, t_atom *av)
{
    if (app() && key)
        object_attr_setvalueof(app(), gensym(key), ac, av);
}

}
