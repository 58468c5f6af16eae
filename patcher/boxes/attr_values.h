// Attribute values as atom lists, for the modules that compare a value
// with another (styles, object defaults).
#pragma once

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/sysmem.h"
#include "zov/symbol.h"
#include "core/object/classes/object_attr.h"

#include <vector>

// The attribute's value; empty when it cannot be read.
inline std::vector<t_atom> attr_values_of(void *x, t_symbol *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<t_atom> out;
    if (object_attr_getvalueof(x, name, &ac, &av) == 0 && av)
        out.assign(av, av + ac);
    if (av)
        sysmem_freeptr(av);
    return out;
}

// The same count and every atom equal.
inline bool attr_values_equal(const std::vector<t_atom> &a, long ac, const t_atom *av)
{
    if (static_cast<long>(a.size()) != ac)
        return false;
    for (long i = 0; i < ac; ++i)
        if (!atom_equal(&a[i], av + i))
            return false;
    return true;
}

// The object's attribute names, sorted when asked.
inline std::vector<t_symbol *> attr_names_of(void *x, bool sorted)
{
    long n = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(x, &n, &names);
    std::vector<t_symbol *> out;
    if (names) {
        if (n > 0)
            out.assign(names, names + n);
        sysmem_freeptr(names);
    }
    if (sorted && !out.empty())
        symbolarray_sort(static_cast<t_atom_long>(out.size()), out.data());
    return out;
}

// Exactly n values of the attribute, read as floats into out: -1 for a
// missing object, name or output and for any other count (out untouched),
// else the read's own error.
t_zov_err attr_read_floats(void *x, t_symbol *name, long n, double *out);
// The n values written as floats: -1 for a missing object or input, else
// the write's result.
t_zov_err attr_write_floats(void *x, t_symbol *name, long n, const double *in);
