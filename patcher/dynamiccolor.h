// Dynamic colours: colour attributes that follow a theme colour.
#pragma once

#include "zov/types.h"

extern "C" {

// Offered by colour setters first: 1 when the value, one symbol naming a
// theme colour for a dynamic colour of x's class, was taken (the setter
// stops), else 0.
ZOV_API long object_attr_dynamiccolor_setsym_setup(t_object *x, t_symbol *attrname, long ac, t_atom *av);

}

extern "C" {

// 1 when x's class attribute carries "dynamiccolor_default".
ZOV_API long object_attr_dynamiccolor_supported(t_object *x, t_symbol *attrname);
// Brings the attribute's value in line with its dynamic-colour entry.
ZOV_API long object_attr_dynamiccolor_apply(t_object *x, t_symbol *attrname);

}
