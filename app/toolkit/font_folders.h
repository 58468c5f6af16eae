// Fonts of the application's folders, registered with the toolkit.
#pragma once

#include <juce_core/juce_core.h>

/** The native file of a folder's file (the folder itself for an empty
    name); an empty file when the path cannot be built. */
juce::File getJuceFileFromZovPath(short path, const char *name);

/** Registers the fonts of a folder and of all its sub-folders. */
void iterateFontsFolder(short path);
