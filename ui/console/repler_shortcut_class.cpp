/*
 * Wraps a command-line button in an object and unpacks it again. The class is registered on first
 * use; its constructor takes six positional arguments, and repler_shortcut_object then fills in
 * what those do not carry. The reverse function copies the fields into a plain record, so the
 * result does not depend on the object's lifetime. A field added to the button has to be added to
 * the struct, the attributes and both conversions.
 */
#include "ui/console/repler_shortcut_class.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <cstddef>

namespace {

// The object header has to come first, because pointers to it and to the whole struct are cast
// into each other. The label is a string object owned by this struct and freed with it; the
// symbols are interned and are not freed.
struct t_repler_shortcut {
    t_object ob;
    t_symbol *name;
    t_string *label;
    t_symbol *text;
    t_symbol *icon;
    char visible;
    char fixed;
    char saved;
    double rect[4];
};

t_class *s_class = nullptr;

// Answers the empty symbol, not null, for a missing or non-symbol argument, so the constructor can
// read s_name without a check.
t_symbol *symbol_arg(long ac, t_atom *av, long i)
{
    return i < ac && atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i) : _sym_nothing;
}

// name, text, icon, label, fixed, saved; a missing text is the name and a
// missing label the name's text.
void *shortcut_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_repler_shortcut *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->name = symbol_arg(ac, av, 0);
    // The name stands in only when the argument is absent; a text argument that is present but
    // empty stays empty. Called with just foo, the object gets name, text and label foo and an
    // empty icon.
    x->text = ac > 1 ? symbol_arg(ac, av, 1) : x->name;
    x->icon = symbol_arg(ac, av, 2);
    t_symbol *label = symbol_arg(ac, av, 3);
    x->label = string_new(*label->s_name ? label->s_name : x->name->s_name);
    x->visible = 1;
    x->fixed = ac > 4 && atom_getlong(av + 4) != 0;
    x->saved = ac > 5 && atom_getlong(av + 5) != 0;
    return x;
}

void shortcut_free(t_repler_shortcut *x)
{
    if (x->label)
        object_free(x->label);
}

}

extern "C" {

void repler_shortcut_initclass(void)
{
    // Every call of repler_shortcut_object comes through here, so a repeated call must not
    // register the class again.
    if (s_class)
        return;
    t_class *c = class_new("repler.shortcut", fn_cast<method>(shortcut_new), fn_cast<method>(shortcut_free),
                           sizeof(t_repler_shortcut), nullptr, ATOM_VARARGS, 0);
    // Attributes reach the fields directly by offset, so the type given here has to match the
    // field's type in the struct.
    class_addattr(c, attr_offset_new("name", _sym_symbol, 0, nullptr, nullptr, offsetof(t_repler_shortcut, name)));
    class_addattr(c, attr_offset_new("label", _sym_object, 0, nullptr, nullptr, offsetof(t_repler_shortcut, label)));
    class_addattr(c, attr_offset_new("text", _sym_symbol, 0, nullptr, nullptr, offsetof(t_repler_shortcut, text)));
    class_addattr(c, attr_offset_new("icon", _sym_symbol, 0, nullptr, nullptr, offsetof(t_repler_shortcut, icon)));
    class_addattr(c, attr_offset_new("visible", _sym_char, 0, nullptr, nullptr, offsetof(t_repler_shortcut, visible)));
    class_addattr(c, attr_offset_new("fixed", _sym_char, 0, nullptr, nullptr, offsetof(t_repler_shortcut, fixed)));
    class_addattr(c, attr_offset_new("saved", _sym_char, 0, nullptr, nullptr, offsetof(t_repler_shortcut, saved)));
    class_addattr(c, attr_offset_array_new("rect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           offsetof(t_repler_shortcut, rect)));
    class_register(_sym_nobox, c);
    s_class = c;
}

}

t_object *repler_shortcut_object(const repler_shortcut &sc)
{
    repler_shortcut_initclass();
    t_atom av[6];
    atom_setsym(av, gensym(sc.name.c_str()));
    atom_setsym(av + 1, gensym(sc.text.c_str()));
    atom_setsym(av + 2, gensym(sc.icon.c_str()));
    atom_setsym(av + 3, gensym(sc.label.c_str()));
    atom_setlong(av + 4, sc.fixed);
    atom_setlong(av + 5, sc.saved);
    auto *x = static_cast<t_repler_shortcut *>(object_new_typed(_sym_nobox, gensym("repler.shortcut"), 6, av));
    if (!x)
        return nullptr;
    // The label as given, even an empty one.
    object_free(x->label);
    x->label = string_new(sc.label.c_str());
    // Visibility and rectangle are not constructor arguments and are copied afterwards; without
    // this the object would be visible whatever the record says.
    x->visible = sc.visible;
    for (int i = 0; i < 4; ++i)
        x->rect[i] = sc.rect[i];
    return &x->ob;
}

repler_shortcut repler_shortcut_from(t_object *o)
{
    repler_shortcut sc;
    // Until the class is registered no such object can exist. Symbols are unique, so comparing
    // pointers compares the names.
    if (!o || !s_class || object_classname(o) != gensym("repler.shortcut"))
        return sc;
    auto *x = reinterpret_cast<t_repler_shortcut *>(o);
    sc.name = x->name->s_name;
    sc.text = x->text->s_name;
    sc.icon = x->icon->s_name;
    sc.label = x->label ? string_getptr(x->label) : "";
    sc.visible = x->visible != 0;
    sc.fixed = x->fixed != 0;
    sc.saved = x->saved != 0;
    for (int i = 0; i < 4; ++i)
        sc.rect[i] = x->rect[i];
    return sc;
}
