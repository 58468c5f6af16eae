/* The object attribute interface: attributes read and written by name,
   and as get and set messages. Valid C and C++. */
#ifndef ZOV_ATTR_H
#define ZOV_ATTR_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The accessor a message named s would call, with its attribute and 1 for
   a read ("get" + name) or 0 for a write; null when s names no attribute. */
ZOV_API method object_attr_method(void *x, t_symbol *s, t_object **attr, long *get);

/* The message "get" + name: the value sent through the object's "dumpout"
   method. Called as a method with variable arguments. */
ZOV_API void *object_attr_getdump(void *x, t_symbol *s, long ac, t_atom *av);

/* Writes the attribute named s; 0 or a negative error code. */
ZOV_API t_zov_err object_attr_setvalueof(void *x, t_symbol *s, long ac, t_atom *av);

ZOV_EXTERN_C_END

#endif
