// The plug-in switch: on only in the library a host loads, where it selects
// the behaviours that differ from the application's. Set once, by that
// library's own load-time unit, before any entry point can run.
#pragma once

#include "zov/types.h"

extern "C" {

// True in the plug-in library; false in the zov program and its tests.
ZOV_API long zov_plugin_build(void);
// The plug-in library's load-time unit alone calls this, with the folder of
// the bundle it was loaded from.
void zov_plugin_build_set(const char *bundle_folder);
// That folder; empty outside the plug-in library.
const char *zov_plugin_bundle_folder(void);

}
