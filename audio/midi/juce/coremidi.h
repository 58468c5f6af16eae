// The default MIDI driver "coremidi": the system's MIDI devices through the
// toolkit (ALSA sequencer ports here), one port per device.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers the "nobox" class "coremidi" (once); before the drivers load.
ZOV_API void coremidi_initclass(void);

}
