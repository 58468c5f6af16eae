/*
 * Joins a file name to a search path in steps, each of which gives up with an empty juce::File.
 */
#include "app/midifile/midifile_resolve.h"

#include "zov/path.h"

#include <cstring>

juce::File jmidifile_getmidifile(const char *name, short path, bool reading)
{
    if (!name || !*name)
        return {};
    juce::File file;
    if (path != 0 || !juce::File::isAbsolutePath(name)) {
        if (std::strlen(name) >= MAX_FILENAME_CHARS || (path == 0 && std::strchr(name, '/')))
            return {};
        char native[MAX_PATH_CHARS];
        if (path_toabsolutesystempath(path ? path : path_getdefault(), name, native) != 0)
            return {};
        file = juce::File(native);
    } else {
        // Only path 0 with a full path gets here, so the default path plays no part.
        file = juce::File(name);
    }
    if (reading && !file.existsAsFile())
        return {};
    return file;
}
