// The least forms of the calls that the toolkit start and stop make; the
// drawing layer's are its own.
#pragma once

#include "graphics/draw/jgraphics_juce.h"

#include <string>

extern "C" {
/** The update check: there is no updater on this platform. */
void sparkle_checkforupdates(void);
}
