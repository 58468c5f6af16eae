/* Default values by key for one patcher, or for all patchers (the
   pseudo-patcher -1), looked up from a patcher outwards. Valid C. */
#ifndef ZOV_PATCHER_DEFAULTS_H
#define ZOV_PATCHER_DEFAULTS_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Stores a copy of the atoms under the key for the patcher (or -1),
   replacing an earlier value of that patcher and key. 0. */
ZOV_API long patcher_setdefault(t_object *patcher, t_symbol *key, long argc, t_atom *argv);
/* The value of the patcher, else of the nearest enclosing patcher
   ("parentpatcher"), else the global one: its count and its atoms, copied
   into the caller's array, which must have room for them. 0, or -1 when no
   value applies. */
ZOV_API long patcher_getdefault(t_object *patcher, t_symbol *key, long *argc, t_atom *argv);
/* Removes exactly that patcher's value (no walking): 0, or -1 when it has
   none. */
ZOV_API long patcher_removedefault(t_object *patcher, t_symbol *key);

ZOV_EXTERN_C_END

#endif
