// The least forms of the native menu layer's calls that the toolkit start
// and stop make; the drawing layer's are its own.
#pragma once

#include "graphics/draw/jgraphics_juce.h"

#include <string>

extern "C" {
/** Shut-down step of the native menu layer; nothing to free yet. */
void sysmenu_shutdown(void);
/** The update check: there is no updater on this platform. */
void sparkle_checkforupdates(void);
}
