// The three kinds of named value and their name spaces, shared by the data
// objects.
#pragma once

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace dataobj {

enum class kind { none, array, string, dictionary };

inline t_symbol *sym_array()
{
    static t_symbol *const s = gensym("array");
    return s;
}

inline kind kind_of(void *o)
{
    if (!o)
        return kind::none;
    t_symbol *c = object_classname(o);
    if (c == _sym_atomarray)
        return kind::array;
    if (c == _sym_string)
        return kind::string;
    if (c == _sym_dictionary)
        return kind::dictionary;
    return kind::none;
}

inline t_symbol *name_space_of(kind k)
{
    switch (k) {
    case kind::array:
        return sym_array();
    case kind::string:
        return _sym_string;
    case kind::dictionary:
        return _sym_dictionary;
    case kind::none:
        break;
    }
    return nullptr;
}

inline t_object *object_of(const t_atom *a)
{
    return a && a->a_type == ATOM_OBJECT ? static_cast<t_object *>(a->a_w.w_obj) : nullptr;
}

// The symbol or the string object's text held by a, or null.
const char *text_of(const t_atom *a);

// Prepares one element for output as a plain atom: an object becomes its
// "obj:" symbol (registered when unnamed) and is handed back retained for
// the caller to release after sending; with prefer_symbols a short string
// becomes the symbol of its text.
t_object *prepare_element(const t_atom *in, t_atom *out, bool prefer_symbols);

// The conversion of references for storing, with the pair option.
long convertatoms_impl(long ac, const t_atom *av, t_atom *dst, bool pairs);

}

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/registration.h"

namespace dataobj {

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Adds a method carrying one method attribute (a long, or a symbol when
// text is given).
inline void addmethod_marked(t_class *c, method m, const char *name, long type, const char *attr, long value,
                             const char *text = nullptr)
{
    t_symbol *a = gensym(attr);
    t_object *mark = text ? attribute_new_sym(attr, _sym_symbol, 0, gensym(text))
                          : attribute_new_long(attr, _sym_long, 0, value);
    class_sticky(c, _sym_sticky_method, a, mark);
    if (type)
        class_addmethod(c, m, name, type, 0);
    else
        class_addmethod(c, m, name, 0);
    class_sticky_clear(c, _sym_sticky_method, a);
}

// Touches the attribute and tells the clients of the object and value.
inline void touch_and_notify(t_object *x, const char *attr, t_object *value)
{
    object_attr_touch(x, gensym(attr));
    if (value)
        object_notify(value, _sym_modified, nullptr);
    object_notify(x, _sym_modified, nullptr);
}

}
