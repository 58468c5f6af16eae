// Start-up of the parameter system and of parameter mappings.
#pragma once

#include "zov/parameter_map.h"
#include "zov/types.h"

extern "C" {

// Registers the record, value attribute, hub and timer classes and builds
// the info-code tables; a second call does nothing.
ZOV_API void parameter_init(void);
// The mapping classes and their global state (parameters/mapping/) start
// with parameter_map_init.

}
