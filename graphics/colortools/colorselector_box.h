// The colour selector box ("colorselector").
#pragma once

#include "zov/types.h"

extern "C" {

// Registered with the colour panel's classes.
ZOV_API void colorselector_initclass(void);

}
