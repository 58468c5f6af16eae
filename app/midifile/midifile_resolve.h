// File names of MIDI files through the search paths.
#pragma once

#include <juce_core/juce_core.h>

/** The file a name stands for: in the path when one is given or the name
    is not a full path (0: the default path), else the full path itself;
    a relative name with folders and no path fails. Reading needs an
    existing file. An empty file on failure. */
juce::File jmidifile_getmidifile(const char *name, short path, bool reading);
