// Style and theme-colour hooks of the box layer, and the default test of
// attributes.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

ZOV_API void object_style_init(t_object *x);
ZOV_API void object_attr_style_process(t_object *x, t_dictionary *d);
// Clears (inherited 1) or sets (0) the set-locally flag; with notify the
// attribute's change is announced.
ZOV_API void object_attr_setinherited(t_object *x, t_symbol *attrname, long inherited, long notify);
ZOV_API long object_attr_dynamiccolor_equalsdefault(t_object *x, t_symbol *attrname);
ZOV_API void dynamiccolor_process_saved_attr_attributes(t_object *x, t_dictionary *d);
ZOV_API void object_append_saved_attr_attributes(t_object *x, t_dictionary *d);

// 1 when the attribute holds its "default" value atom for atom, else 0
// (also 0 without the attribute or without a default).
ZOV_API long object_isdefaultattribute(t_object *x, t_symbol *attrname);

}
