// The least "sprintf" box class: made with a printf-like format, it names
// the atom each conversion takes ("getargs") and formats atoms by the
// format ("eval"). Parameter texts use it for custom units.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "sprintf" in "box"; later calls do nothing.
ZOV_API void sprintf_initclass(void);

}
