// The file object "obfile" of the "nobox" name space.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers the class; later calls do nothing.
ZOV_API void obfile_init(void);

}
