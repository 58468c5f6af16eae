// Functions of neighbouring modules that the box and dictionary code calls
// by name; least forms live in jpatcher_pending_hooks.cpp until their
// modules provide them.
#pragma once

#include "zov/types.h"

extern "C" {

// Load-bang suspension: a nesting count.
ZOV_API long loadbang_suspend(void);
ZOV_API long loadbang_resume(void);

// Asks the user for a folder: 0 and its path id when one was chosen.
ZOV_API short interface_getfolder(short *path);

}
