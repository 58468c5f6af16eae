// Styles told apart by the red of their "bgcolor".
#pragma once

#include "patcher/styles/style.h"
#include "zov/atom.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace zov_test {

// Builds a style whose "bgcolor" is red, 0, 0, 1, so 0.25 gives 0.25 0 0 1. The caller frees it.
inline t_object *with_colour(const char *name, double red)
{
    t_object *s = style_new(gensym(name));
    t_atom c[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(c + i, i == 0 ? red : i == 3 ? 1 : 0);
    style_setvalueof(s, gensym("bgcolor"), gensym("default"), 4, c);
    // Setting a value doesn't define it; unmarked, it would read as absent and red_of would return
    // -1.
    style_markdefined(s, gensym("bgcolor"));
    return s;
}

// -1 without a style or a red.
inline double red_of(t_object *s)
{
    long ac = 0;
    t_atom *av = nullptr;
    double r = -1;
    if (s && style_getvalueof(s, gensym("bgcolor"), gensym("bgcolor"), gensym("default"), &ac, &av, nullptr) == 0 &&
        ac > 0)
        r = atom_getfloat(av);
    // Released even when the lookup fails or gives no atoms.
    if (av)
        sysmem_freeptr(av);
    return r;
}

}
