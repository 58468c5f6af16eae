// The owner-side value attribute class "attr_param" ("nobox"), in its least
// form: an attribute whose own attributes are the parameter settings, each
// reading and writing the owner's record; no labels, flags or mirrors.
#pragma once

#include "zov/attr.h"
#include "zov/types.h"

struct t_attr_param {
    t_attr a;
    t_object *owner; // the object whose parameter this is; not owned
};

extern "C" {

ZOV_API long attr_param_init(void);
ZOV_API t_object *attr_param_new(t_object *owner, t_symbol *name, t_symbol *type, long flags, method get,
                                 method set);
ZOV_API void attr_param_free(t_object *attr);
// Each parameter setting the value attribute carries, by name and type.
void attr_param_setting_names(void (*fn)(const char *name, const char *type, void *context), void *context);

}
