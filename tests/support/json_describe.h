// A compact description of atoms and of the containers JSON text reads
// into, for comparing whole documents in one assertion:
//   null  1  f:2.5  sym:a  ;  ,  $1  $sym:1x  'string'  [a, b]  {key:value, ...}
// Dictionaries are described in their key order. Reading never converts a
// string value into a symbol.
#pragma once

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace zov_test {

// Declared ahead because describe and describe_object call each other: an object atom goes to
// describe_object, which comes back here for each element of an array and each value of a
// dictionary.
std::string describe(const t_atom &a);

inline std::string describe_object(void *o)
{
    // An object atom with a null pointer gives "<null>", apart from the "null" of an empty atom.
    if (!o)
        return "<null>";
    std::string cls = object_classname(o)->s_name;
    if (cls == "string") {
        const char *t = string_getptr(static_cast<t_string *>(o));
        return "'" + std::string(t ? t : "") + "'";
    }
    if (cls == "atomarray") {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(static_cast<t_atomarray *>(o), &ac, &av);
        std::string s = "[";
        for (long i = 0; i < ac; ++i)
            s += (i ? ", " : "") + describe(av[i]);
        return s + "]";
    }
    if (cls == "dictionary") {
        // The walk starts as "{", so a length above 1 means an entry is already written and a
        // comma is due: a:1 then b:2 gives "{a:1", then "{a:1, b:2".
        struct walk {
            std::string text;
            static void each(t_dictionary_entry *e, walk *w)
            {
                t_atom v;
                dictionary_entry_getvalue(e, &v);
                w->text += (w->text.size() > 1 ? ", " : "") + std::string(dictionary_entry_getkey(e)->s_name) + ":" +
                           describe(v);
            }
        } w{"{"};
        dictionary_funall(static_cast<t_dictionary *>(o), reinterpret_cast<method>(reinterpret_cast<void (*)()>(&walk::each)), &w);
        return w.text + "}";
    }
    // Any other class shows just its name, so two different objects of one such class compare
    // equal.
    return "<" + cls + ">";
}

inline std::string describe(const t_atom &a)
{
    char buf[64];
    switch (a.a_type) {
    case ATOM_NONE:
        return "null";
    case ATOM_LONG:
        std::snprintf(buf, sizeof buf, "%lld", a.a_w.w_long);
        return buf;
    case ATOM_FLOAT:
        // 17 significant digits tell any two different doubles apart. The prefix keeps 1.0,
        // printed as "f:1", distinct from the integer "1".
        std::snprintf(buf, sizeof buf, "f:%.17g", a.a_w.w_float);
        return buf;
    case ATOM_SYMBOL:
        return "sym:" + std::string(a.a_w.w_sym ? a.a_w.w_sym->s_name : "<null>");
    case ATOM_SEMICOLON:
        return ";";
    case ATOM_COMMA:
        return ",";
    case ATOM_DOLLAR:
        std::snprintf(buf, sizeof buf, "$%lld", a.a_w.w_long);
        return buf;
    case ATOM_DOLLAR_SYMBOL:
        return "$sym:" + std::string(a.a_w.w_sym ? a.a_w.w_sym->s_name : "<null>");
    case ATOM_OBJECT:
        return describe_object(a.a_w.w_obj);
    default:
        // An unlisted type still shows its number, so a comparison fails visibly.
        std::snprintf(buf, sizeof buf, "<type %d>", a.a_type);
        return buf;
    }
}

}
