// What the kernel reads of the application's preferences. Until the
// application's preferences exist, the built-in answers stand.
#pragma once

#include "zov/types.h"

extern "C" {

// The interface (system) font's name: "Lato Regular" until preferences exist.
ZOV_API t_symbol *interface_preferences_getsystemfontname(void);

}
