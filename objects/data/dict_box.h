// The dict box and the dictwrap class.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "dict" in "box" (after the hooks attached to its name) and
// "dictwrap" in "nobox".
ZOV_API void dictobj_initclass(void);

}
