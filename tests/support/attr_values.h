// The values of an object's attribute, read as a list (whole numbers for
// an integral T, else floating point).
#pragma once

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <type_traits>
#include <vector>

namespace zov_test {

template <typename T = double> std::vector<T> attr_values(void *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x, gensym(name), &ac, &av);
    std::vector<T> v;
    for (long i = 0; i < ac; ++i) {
        if constexpr (std::is_integral_v<T>)
            v.push_back(T(atom_getlong(av + i)));
        else
            v.push_back(T(atom_getfloat(av + i)));
    }
    if (av)
        sysmem_freeptr(av);
    return v;
}

} // namespace zov_test
