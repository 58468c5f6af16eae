// Paths relative to a folder, with "/" or "\\" between steps: the kernel
// resolves them (path_fromrelativepath); packages check that they stay inside.
#pragma once

#include "core/path/paths/path_relative.h"
#include "zov/types.h"

extern "C" {

// Non-zero when the path names a file that stays inside the folder it is
// resolved against: not absolute, no volume, never above it.
long path_relative_stays_inside(const char *relative);

}
