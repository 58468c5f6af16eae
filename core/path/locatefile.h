// Finding files by name on the search list. The collectives, the
// patcher's own folder and the default folder join the search with the
// file-location settings.
#pragma once

#include "zov/path.h"
#include "zov/types.h"

#include <cstdint>

extern "C" {

// name holds at least 512 bytes: in, the name looked for; out, the name as
// found (a suffix of a wanted type may have been added). 0 with the folder's
// identifier and the file's type written when found; 1 otherwise, the name
// unchanged. A type list with a count of 0 or less accepts every type.
ZOV_API short locatefile_extended(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                                  short numtypes);

}
