// Relative path text between folders: the form project files and patcher
// dependency lists store so that a folder can move with its contents.
#pragma once

#include "zov/types.h"

extern "C" {

// The full name relative to the folder of the path identifier: "." for the
// folder itself, "./" and the rest below it, "../" steps above it, never a
// final "/". 0; -1 when either cannot be resolved, or for a name on another
// volume (then the name itself is written).
ZOV_API short path_torelativepath(short path, const char *fullname, char *relative);
// The folder and file name a relative text names from the folder of the
// path identifier (a text without separators names an item inside it).
// With create, the folders named after the leading steps are made when
// missing. 0, or non-zero when nothing is found there.
ZOV_API short path_fromrelativepath(short path, const char *relative, char *name, short *outpath, short create);

}
