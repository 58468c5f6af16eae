// The setter installed on colour attributes.
#include "zov/jgraphics.h"

#include "patcher/styles/dynamiccolor.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jgraphics_atoms.h"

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

}
