/*
 * Gives attribute getters one way to return a single value: each out function gets its atom from
 * one_atom, which checks the pointers and has the atom allocated, then stores the value there and
 * returns the setter's error code.
 */
#include "core/sched/timing/itm_attr.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"

namespace {

t_atom *one_atom(long *ac, t_atom **av)
{
    if (!ac || !av)
        return nullptr;
    // Filled in by atom_alloc and not passed on, so callers of one_atom do not learn whether
    // memory was allocated.
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return nullptr;
    *ac = 1;
    return *av;
}

}

void itm_addattr(t_class *c, t_object *attr)
{
    if (attr && class_addattr(c, attr) != ERR_NONE)
        object_free(attr);
}

t_zov_err itm_attr_outfloat(long *ac, t_atom **av, double value)
{
    t_atom *a = one_atom(ac, av);
    if (!a)
        return ERR_FAILED;
    return atom_setfloat(a, value);
}

t_zov_err itm_attr_outlong(long *ac, t_atom **av, t_atom_long value)
{
    t_atom *a = one_atom(ac, av);
    if (!a)
        return ERR_FAILED;
    return atom_setlong(a, value);
}

t_zov_err itm_attr_outsym(long *ac, t_atom **av, t_symbol *value)
{
    t_atom *a = one_atom(ac, av);
    if (!a)
        return ERR_FAILED;
    return atom_setsym(a, value);
}
