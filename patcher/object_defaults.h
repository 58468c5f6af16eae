// The object-defaults registry patchers attach to, and the load-bang queue.
// No user defaults exist yet: the registry answers as a fresh one would,
// and the queue only records which patchers wait for their load-bang pass.
#pragma once

#include "zov/types.h"

extern "C" {

ZOV_API t_object *defaults_getinstance(void);
// Always an error: the registry holds no default values yet.
ZOV_API t_zov_err defaults_attr_getvalueof(t_object *x, t_symbol *attrname, long *ac, t_atom **av, char *alloc);
// 1 when the attribute equals the user's default for it; 0 without one.
ZOV_API long defaults_comparevalue(t_object *x, t_symbol *attrname);

ZOV_API void loadbang_queueobject(t_object *patcher);
ZOV_API void loadbang_deleteobject(t_object *patcher);
// 1 while the patcher waits in the queue.
ZOV_API long loadbang_isqueued(t_object *patcher);

}
