// Finding files by name, and the path identifiers of folders. Path
// identifiers are negative 16-bit numbers, one per folder, made on first use
// and kept for the process; 0 means the default folder, of which there is
// none yet. The search visits a name given as a path, then the folders of
// the search list; the collectives, the patcher's own folder and the
// default folder join it with the path system.
#pragma once

#include "zov/path.h"
#include "zov/types.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" {

// name holds at least 512 bytes: in, the name looked for; out, the name as
// found (a suffix of a wanted type may have been added). 0 with the folder's
// identifier and the file's type written when found; 1 otherwise, the name
// unchanged. A type list with a count of 0 or less accepts every type.
ZOV_API short locatefile_extended(char *name, short *outvol, uint32_t *outtype, const uint32_t *typelist,
                                  short numtypes);

}

// The search list, in search order; identifiers are made for its folders.
// The path system builds it from the preferences; until then tests set it.
void locatefile_searchpath_set(const std::vector<std::string> &folders);

// The folder of an identifier; false for 0, a positive identifier or one
// never made.
bool path_folder_of(short path, std::string *folder);

// The identifier of an existing folder, made on first use; 0 when the path
// is not a folder or no identifier is left.
short path_folder_id(const std::string &folder);
