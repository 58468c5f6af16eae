// Attribute arguments, box dictionaries and attribute states.
#pragma once

#include "zov/attr_args.h"

struct _attr;
struct linklist;

extern "C" {

// The last two steps of attr_dictionary_process.
ZOV_API void object_attr_parameter_process(void *x, struct dictionary *d);
ZOV_API void object_attr_cleanall(void *x);

// The value kept by a freeze (frozen non-zero: -1 unless frozen), else the
// current value, as object_attr_getvalueof gives it.
ZOV_API t_zov_err object_attr_getvalueof_frozen(void *x, t_symbol *name, long frozen, long *ac, t_atom **av);

ZOV_API long class_attr_getdisabled(t_class *c, t_symbol *name);
ZOV_API t_zov_err class_attr_setdisabled(t_class *c, t_symbol *name, long flag);
ZOV_API t_zov_err object_attr_setenumenabled(void *x, t_symbol *name, long ac, t_atom *av);

// Questions the inspector and the patcher writer ask: 0 or 1.
ZOV_API long object_attr_inspectable(void *x, t_symbol *name);
ZOV_API long object_attr_unique(void *x, t_symbol *name);
ZOV_API long object_attr_instanceattr(void *x, t_symbol *name);
ZOV_API long object_attr_jboxattr(void *x, t_symbol *name);
ZOV_API long object_attr_frozen(void *x, t_symbol *name);
ZOV_API long object_attr_disabled(void *x, t_symbol *name);
// The first object of the list decides (a linklist of objects).
ZOV_API long objectlist_attr_isparam(void *list, t_symbol *name);
ZOV_API long objectlist_params_purgeable(void *list, t_symbol *name);
// 1 for a single integer value, 2 for a single float, else 0.
ZOV_API long object_attr_numeric(void *x, t_symbol *name);

}
