#include "app/toolkit/font_folders.h"

#include "zov/path.h"

#include <juce_graphics/juce_graphics.h>

juce::File getJuceFileFromZovPath(short path, const char *name)
{
    char system_name[MAX_PATH_CHARS];
    char native[MAX_PATH_CHARS];
    if (path_topathname(path, name ? name : "", system_name)
        || path_nameconform(system_name, native, pathstyle_native, pathform_posix) || native[0] != '/')
        return {};
    return juce::File(juce::String::fromUTF8(native));
}

void iterateFontsFolder(short path)
{
    // The toolkit's scan walks the sub-folders itself here; walking them
    // again would register their fonts once more for every level.
    juce::File folder = getJuceFileFromZovPath(path, "");
    if (folder.isDirectory())
        juce::Typeface::scanFolderForFonts(folder);
}
