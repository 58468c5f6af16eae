// The list-shaping objects: trigger (alias t), pack (alias list) and
// unpack.
#pragma once

#include "zov/types.h"

extern "C" {

// Each registers its class in "box" once; later calls do nothing.
ZOV_API void trigger_initclass(void);
ZOV_API void pack_initclass(void);
ZOV_API void unpack_initclass(void);

// The constructor, for the legacy constructor "unpack" as well.
ZOV_API void *unpack_new(t_symbol *s, long ac, t_atom *av);

}
