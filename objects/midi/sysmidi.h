// The system MIDI driver class.
#pragma once

#include "zov/types.h"

extern "C" {

// Start-up step: registers the "nobox" class "sysmidi" once. No driver
// exists yet, so the class has no constructor and no methods.
void sysmidi_initclass(void);

}
