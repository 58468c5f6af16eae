// Boxes leaving a patcher: "remove", "deleteobj" and "replace", which keeps
// a box's cords for the box that takes its place, and the cord bagging
// other code uses for the same purpose.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

// The patcher messages of this module, added at class set-up.
void jpatcher_boxmethods_init(t_class *c);

extern "C" {

// One {"patchline": ...} dictionary per cord atom, at the same index (an
// empty atom for anything else); the caller frees the array and what it
// holds. 0 or -1.
ZOV_API long jpatcher_linestodictionaries(t_object *patcher, long count, t_atom *cords, t_atom **out);

}
