// Style and theme-colour hooks of the box layer, and the default test of
// attributes. The style attributes' own tests are in style_attr.h and
// style_inheritab.h, the theme colours' in dynamiccolor.h.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

ZOV_API void object_style_init(t_object *x);
ZOV_API void object_attr_style_process(t_object *x, t_dictionary *d);
// Clears (inherited 1) or sets (0) the set-locally flag; with notify the
// attribute's change is announced.
ZOV_API void object_attr_setinherited(t_object *x, t_symbol *attrname, long inherited, long notify);
ZOV_API void object_append_saved_attr_attributes(t_object *x, t_dictionary *d);

ZOV_API t_symbol *object_attr_attrname_forstylemap(t_object *x, t_symbol *attrname);

// 1 when the attribute has its default: inherited from a style, equal to the
// user's object default when it names one, else equal to its "default"
// value atom for atom (0 without the attribute or without a default).
ZOV_API long object_isdefaultattribute(t_object *x, t_symbol *attrname);
ZOV_API void object_removedefaultattributes(t_object *x, t_dictionary *d);
ZOV_API void object_appendobjectattributes(t_object *x, t_dictionary *dest, t_symbol *flagname, long frozen,
                                           t_symbol *key);
// Sets the attribute attributes of a "saved_attribute_attributes" dictionary.
ZOV_API void saved_attr_attributes_apply(t_object *x, t_dictionary *saved);
// 1 when the dictionary had "saved_attribute_attributes", else 0.
ZOV_API long object_process_saved_attr_attributes(t_object *x, t_dictionary *d);

}
