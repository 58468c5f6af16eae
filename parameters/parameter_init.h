// Start-up of the parameter system and of parameter mappings.
#pragma once

#include "zov/types.h"

extern "C" {

// Both do nothing yet: the parameter system keeps no process-wide state.
ZOV_API void parameter_init(void);
ZOV_API void parameter_map_init(void);

}
