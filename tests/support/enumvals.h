// An attribute's value list as texts (numbers written as integers), or
// "<failed>" when the object offers none.
#pragma once

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <string>
#include <vector>

namespace zov_test {

inline std::vector<std::string> enumvals_texts(t_object *x, const char *attr)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getenumvals(x, gensym(attr), &ac, &av) != ERR_NONE)
        return {"<failed>"};
    std::vector<std::string> out;
    for (long i = 0; i < ac; ++i)
        out.push_back(av[i].a_type == ATOM_SYMBOL ? atom_getsym(av + i)->s_name : std::to_string(atom_getlong(av + i)));
    sysmem_freeptr(av);
    return out;
}

} // namespace zov_test
