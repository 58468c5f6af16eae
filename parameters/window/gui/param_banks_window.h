// The Parameter Banks window of a parameter hub ("param_banks_window" and
// its grid box "param_banks_windata"), opened by the hub's
// "showbankswindow".
#pragma once

#include "zov/types.h"

extern "C" {

// Registers both classes (once).
ZOV_API void param_banks_window_initclass(void);

}
