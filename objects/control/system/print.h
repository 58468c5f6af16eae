// print: every message it receives as one console row, under the name of
// the inlet it arrived at (printobj objects are the rows' posting
// identities).
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "print" in "box" and "printobj" in "nobox" once.
ZOV_API void print_initclass(void);

// A posting identity named by the atom ("print" when null).
ZOV_API t_object *printobj_new(t_object *owner, const t_atom *name);

}
