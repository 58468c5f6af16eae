/* Walking a patcher's objects: the flags and callback of its "iterate"
   message (object_method(patcher, gensym("iterate"), fn, arg, flags,
   &stoppedat)). The callback gets each box's object (the box itself when it
   has none) and stops the walk by answering non-zero. */
#pragma once

#include "zov/types.h"

enum e_jpatcher_iterate {
    JPATCHER_ITERATE_SUBPATCHERS = 0x1,
    JPATCHER_ITERATE_SKIPEMPTY = 0x2,
    JPATCHER_ITERATE_BOXES = 0x4,
    JPATCHER_ITERATE_BOXNAMESPACE = 0x8,
    JPATCHER_ITERATE_PATCHERS = 0x10,
    JPATCHER_ITERATE_EMBEDDEDONLY = 0x20
};

#ifdef __cplusplus
extern "C" {
#endif
typedef long (*t_jpatcher_iterfun)(void *arg, t_object *x);
#ifdef __cplusplus
}
#endif
