// Attribute arguments of new objects: "@name value..." in box text.
#pragma once

#include "zov/types.h"

struct dictionary;

extern "C" {

// The index of the first attribute argument, or ac when there is none.
ZOV_API long attr_args_offset(long ac, t_atom *av);
// Appends each attribute argument to the dictionary.
ZOV_API void attr_args_dictionary(struct dictionary *d, long ac, t_atom *av);

}
