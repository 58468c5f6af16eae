// One-line atom builders and the console text of a refused object pointer.
#pragma once

#include "zov/atom.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zov_test {

inline t_atom L(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

inline t_atom F(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

inline t_atom S(const char *name)
{
    t_atom a;
    atom_setsym(&a, gensym(name));
    return a;
}

inline t_atom O(void *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// An atom of any type code, payload as a long; builds separators and dollars.
inline t_atom T(short type, t_atom_long v = 0)
{
    t_atom a;
    a.a_type = type;
    a.a_w.w_long = v;
    return a;
}

inline t_atom DS(const char *name)
{
    t_atom a;
    a.a_type = ATOM_DOLLAR_SYMBOL;
    a.a_w.w_sym = gensym(name);
    return a;
}

inline std::string bad_object_text(void *o)
{
    char text[64];
    std::snprintf(text, sizeof text, "object_class_internal: bad object %x",
                  static_cast<unsigned int>(reinterpret_cast<uintptr_t>(o)));
    return text;
}

// The atoms of message text, as the kernel parses it; none for "".
inline std::vector<t_atom> atoms_from_text(const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<t_atom> out;
    if (*text && atom_setparse(&ac, &av, text) == ERR_NONE) {
        out.assign(av, av + ac);
        sysmem_freeptr(av);
    }
    return out;
}

}
