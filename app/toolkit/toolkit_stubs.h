// The least forms of the drawing layer's and the native menu layer's calls
// that the toolkit start and stop make.
#pragma once

#include <string>

extern "C" {
/** Copies the toolkit's platform font names into the drawing layer: for now
    the face of its default sans-serif font. Called with null and 0. */
void jfont_copy_juce_platform_fontname(void *names, long count);
/** Shut-down steps of the drawing and native menu layers; nothing to free yet. */
void jgraphics_shutdown(void);
void sysmenu_shutdown(void);
/** The update check: there is no updater on this platform. */
void sparkle_checkforupdates(void);
}

/** The platform's sans-serif font name, as last copied. */
const std::string &jfont_juce_platform_sansserif();
