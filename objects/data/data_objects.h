// What the kernel asks of the data objects (arrays and strings registered
// by name). The data objects arrive with the built-in objects; until then
// nothing is registered under these name spaces.
#pragma once

#include "zov/types.h"

extern "C" {

// 0 with a fresh atom list (the caller frees *av with sysmem_freeptr) and
// its count; -1 when no array is registered under name in "array". *found
// (when given) is 1 when one is registered.
ZOV_API t_zov_err arrayobj_toatomlist(t_symbol *name, long *ac, t_atom **av, long *found);
// The same for a string object in "string": one symbol atom with its text.
ZOV_API t_zov_err stringobj_toatomlist(t_symbol *name, long *ac, t_atom **av, long *found);

}
