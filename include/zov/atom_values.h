// Atoms made from one value, for C++ code that builds argument lists in
// place (`t_atom args[] = {atom_make_sym(s), atom_make_long(1)}`).
#pragma once

#include "zov/atom.h"
#include "zov/symbol.h"

// A missing symbol becomes the empty one, as messages expect a name.
inline t_atom atom_make_sym(t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s ? s : gensym(""));
    return a;
}

inline t_atom atom_make_long(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

inline t_atom atom_make_float(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}
