// The array box, its wrapper class and the array value helpers other data
// objects use.
#pragma once

#include "zov/dataobj.h"

extern "C" {

// Registers "array" in "box" and "arraywrap" in "nobox", then the array
// processing family.
ZOV_API void arrayobj_initclass(void);
ZOV_API void array_internals_init(void);
// The JSON text of a as a new string object ("[ ]" when none can be made).
ZOV_API t_string *arrayobj_atomarray_stringify(t_atomarray *a);
// Parses the atom's text as JSON into the box's value; -1 when it is no JSON.
ZOV_API t_zov_err arrayobj_parse_impl(t_object *x, t_atom *a, long notify);

}
