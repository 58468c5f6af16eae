// Paths relative to a folder, with "/" or "\\" between steps.
#pragma once

#include "zov/types.h"

extern "C" {

// Resolves the path against the folder (".." steps up), making missing
// folders when create is set: the file name of its last step and the folder
// holding it. 0, or -1 when a folder is missing or cannot be made.
ZOV_API short path_fromrelativepath(short folder, const char *relative, char *filename, short *outfolder,
                                    short create);
// Non-zero when the path names a file that stays inside the folder it is
// resolved against: not absolute, no volume, never above it.
long path_relative_stays_inside(const char *relative);

}
