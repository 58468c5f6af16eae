// The results list in its least form: a box that lists what its controller
// answers, asking by the messages named with its prefix, and selects a row
// on "int" or a click.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "results" (once).
ZOV_API void results_initclass(void);

}
