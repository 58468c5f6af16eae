// Style attributes: values read along the chain of the object, its named
// style and parents, its patcher and the global style; written on the
// main thread, marked set locally unless equal to what is inherited.
#pragma once

#include "zov/class.h"
#include "zov/style.h"
#include "zov/types.h"

extern "C" {

ZOV_API void class_addstyleattr(t_class *c);
ZOV_API long class_attr_stylemap(t_class *c, t_symbol *attrname, t_symbol *stylename);
// An attribute that reads and writes another one; a legacy alias with
// "setlegacyonly" takes values only while an older patcher is loaded.
ZOV_API void class_attr_style_alias(t_class *c, const char *alias, const char *attrname, long legacy);
ZOV_API t_symbol *object_attr_stylemapname(t_object *x, t_symbol *attrname);
ZOV_API long attribute_isstyleattr(t_object *attr);
ZOV_API long object_attr_isstyleattr(t_object *x, t_symbol *attrname);
ZOV_API t_zov_err object_style_getter(t_object *x, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err object_style_setter(t_object *x, t_object *attr, long ac, t_atom *av);
ZOV_API long object_attr_style_isdefault(t_object *x, t_symbol *attrname);
ZOV_API void object_updateinherited_forstyle(t_object *x);

}

// object_attr_isstyleattr for the attribute already found under the name.
long attr_isstyleattr_named(t_symbol *attrname, t_object *attr);
