// The arithmetic and comparison operators (+, -, >=, << ...): an integer
// class for each and, where one exists, a float class chosen by a float
// creation argument.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers every operator class in "box". Later calls do nothing.
ZOV_API void obj2_init(void);

}
