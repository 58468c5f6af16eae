// The calls of the toolkit's start and stop that have no counterpart on this
// platform; the drawing layer's are its own.
#pragma once

#include "graphics/draw/jgraphics_juce.h"

#include <string>

extern "C" {
/** The update check: there is no updater on this platform. */
void sparkle_checkforupdates(void);
}
