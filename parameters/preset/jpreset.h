// The preset box class ("preset", name space "box").
#pragma once

#include "zov/types.h"

extern "C" {

ZOV_API void jpreset_initclass(void);

}
