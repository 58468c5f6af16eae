// The string box and its wrapper class.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "string" in "box" and "stringwrap" in "nobox", then the string
// processing family.
ZOV_API void stringobj_initclass(void);
ZOV_API void string_internals_init(void);

}
