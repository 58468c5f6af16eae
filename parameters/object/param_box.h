// The "param" box class.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "param" in "box"; later calls do nothing.
ZOV_API void param_boxobj_init(void);

}
