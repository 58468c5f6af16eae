// Small helpers of the musical-time classes: adding an attribute made
// with custom accessors, and filling a getter's atoms with one value.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

// Adds the attribute to the class, or frees it when that fails.
void itm_addattr(t_class *c, t_object *attr);

// One value into a getter's atoms (allocated when the caller gave none).
t_zov_err itm_attr_outfloat(long *ac, t_atom **av, double value);
t_zov_err itm_attr_outlong(long *ac, t_atom **av, t_atom_long value);
t_zov_err itm_attr_outsym(long *ac, t_atom **av, t_symbol *value);
