// Bundles on this platform: a folder NAME.zvo holding "Contents/Info.plist"
// (its information dictionary) and its executable, an ELF shared object, in
// "Contents/Linux/". The executable's file name is the dictionary's
// "CFBundleExecutable", else NAME.so. Loading it binds its undefined
// references to the interface the host program exports.
#pragma once

#include "platform/bundle/plist.h"

#include <string>

struct platform_bundle {
    std::string folder;
    plist_value info; // an empty dictionary when the bundle has none
    void *image = nullptr; // the loaded executable; never unloaded
};

// The bundle at the folder; null when the folder is missing or its
// information dictionary cannot be read.
platform_bundle *platform_bundle_create(const std::string &folder);
// Frees the record; a loaded executable stays loaded.
void platform_bundle_release(platform_bundle *b);

// True for the application's own bundle: its identifier is the
// application's ("com.orvane.Zov"), compared without regard to case.
bool platform_bundle_is_application(const platform_bundle *b);

// The executable's path: from the bundle's dictionary when given, else from
// "Contents/Info.plist" read now.
std::string platform_bundle_executable(const platform_bundle &b);
std::string platform_bundle_executable(const std::string &folder);

// 0 when the executable cannot be read (loading it will say why), 1 when it
// is an x86-64 ELF object, -1 when it is anything else.
int platform_bundle_architecture(const std::string &folder);

// Loads the executable with every reference bound now; false with the
// loader's text in *error when it cannot be loaded. With global, its names
// are given to what loads later (a framework other bundles call into).
bool platform_bundle_load(platform_bundle *b, std::string *error, bool global = false);
// A function the executable itself defines (never one of the objects it was
// linked against or the host's), or null.
void *platform_bundle_function(const platform_bundle *b, const char *name);

// Code signatures and download quarantine have no meaning here: every bundle
// is trusted and none is quarantined.
long platform_bundle_trusted(const std::string &folder, long *quarantined);
