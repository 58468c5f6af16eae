// The "param" and "param.api" box classes.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "param" in "box"; later calls do nothing.
ZOV_API void param_boxobj_init(void);
// Registers "param.api" in "box"; later calls do nothing.
ZOV_API void param_api_box_init(void);

}
