// The owner's side of a range link, for making its record.
#pragma once

#include "zov/types.h"

// The enumeration items the owner's link gives; -1 without a link getter.
t_zov_err param_link_enum_items(t_object *x, long *ac, t_atom **av);

// The owner's attribute whose changes move its range (a getter link's
// watched attribute); null without one.
t_symbol *param_link_watched(const t_object *x);
