// The zip tool class "zovzlib" of the "nobox" name space.
#pragma once

#include "zov/types.h"

extern "C" {

// Defines and registers the class; later calls do nothing.
ZOV_API void zovzlib_initclass(void);

}
