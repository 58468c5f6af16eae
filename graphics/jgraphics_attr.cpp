// The getter and setters installed on colour attributes.
#include "zov/jgraphics.h"

#include "patcher/styles/dynamiccolor.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jgraphics_atoms.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" {

t_zov_err jgraphics_attr_setrgba(t_object *x, t_object *attr, long ac, t_atom *av)
{
    auto *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    if (x && name && object_attr_dynamiccolor_setsym_setup(x, name, ac, av))
        return ERR_NONE;
    if (x && name) {
        t_symbol *alias = object_attr_attr_getsym(x, name, _sym_alias);
        if (alias && alias != _sym_nothing && object_attr_attr_get(x, alias, _sym_style))
            return object_attr_setvalueof(x, alias, ac, av);
    }
    auto offset = reinterpret_cast<intptr_t>(object_method(attr, _sym_getoffset));
    if (!x || !offset)
        return ERR_NONE;
    // Unclamped: values outside 0..1 are kept as given.
    t_jrgba c;
    atomstojrgba(ac, av, &c);
    std::memcpy(reinterpret_cast<char *>(x) + offset, &c, sizeof c);
    return ERR_NONE;
}

t_zov_err jgraphics_attr_getrgba(t_object *x, t_object *attr, long *ac, t_atom **av)
{
    auto offset = x ? reinterpret_cast<intptr_t>(object_method(attr, _sym_getoffset)) : 0;
    if (!offset)
        return -1;
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc) != ERR_NONE)
        return -1;
    double c[4];
    std::memcpy(c, reinterpret_cast<char *>(x) + offset, sizeof c);
    for (int i = 0; i < 4; ++i)
        atom_setfloat(*av + i, c[i]);
    *ac = 4;
    return ERR_NONE;
}

t_zov_err jgraphics_attr_setrgb_alias(t_object *x, t_object *attr, long ac, t_atom *av)
{
    double rgb[3] = {0, 0, 0};
    for (long i = 0; i < 3 && i < ac; ++i)
        rgb[i] = std::clamp(static_cast<double>(atom_getlong(av + i)) / 255.0, 0.0, 1.0);
    t_atom rgba[4];
    for (int i = 0; i < 3; ++i)
        atom_setfloat(rgba + i, rgb[i]);
    atom_setfloat(rgba + 3, 1.0);
    auto *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    t_symbol *target = x && name ? object_attr_attr_getsym(x, name, gensym("stylealias")) : nullptr;
    if (target && target != _sym_nothing && target != gensym("attrname"))
        return object_attr_setvalueof(x, target, 4, rgba);
    return jgraphics_attr_setrgba(x, attr, 4, rgba);
}

}
