// Names relative to a folder.
#pragma once

#include "zov/types.h"

extern "C" {

// The full name (a path name or a native one) relative to the folder of
// the path identifier, as "../" steps and names: 0, or -1 when either
// cannot be resolved.
ZOV_API short path_torelativepath(short path, const char *fullname, char *relative);

}
