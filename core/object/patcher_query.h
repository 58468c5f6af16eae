// Queries about patchers that the kernel and external objects use.
#pragma once

#include "zov/types.h"

extern "C" {

// The top-level patcher of the object's patcher (its "#P", or the object
// itself when it is a patcher), or null.
ZOV_API t_object *object_top_patcher(t_object *x);
// As object_top_patcher; when that gives nothing, the top-level patcher of
// the object reached by the first connection of x's first outlet (an
// inlet's owner for an inlet).
ZOV_API t_object *object_top_patcher_with_fallback(t_object *x);

}
