// Where the plug-in library finds the engine frameworks: searched upward
// from its bundle, since the host program decides where the bundle lies.
#pragma once

#include <string>

// The first folder upward from bundle (itself first) holding
// Contents/Frameworks gives that; else the first holding an entry "Zov.app"
// gives its Zov.app/Contents/Frameworks, at the root when none does. The
// result may not exist.
std::string plugin_frameworks_folder(const std::string &bundle);
