// The audio page of the preferences: rows forwarded to the audio engine
// object bound to "dsp".
#pragma once

#include "zov/types.h"

extern "C" {

// Defines the rows on the application class (end of its catalogue).
void audiopreferences_setup(void);
// Relabels and enables the option and device rows from the engine's
// options; also run after every driver change.
void audiopreferences_setoptions(void);
// Marks the rows the engine may have changed as modified, then greys out
// "Scheduler in Audio Interrupt" while overdrive is off.
void audiopreferences_touch(void);

}
