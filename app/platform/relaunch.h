// Relaunching the application once this process has ended.
#pragma once

#include "zov/types.h"

extern "C" {

// Starts the helper and quits: 0, or -1 (nothing changes) when the helper
// is missing or does not start.
ZOV_API long cocoa_utils_relaunchzov(void);

}

// Starts the helper for the program (null: this program) and this process.
long relaunch_start(const char *program);
