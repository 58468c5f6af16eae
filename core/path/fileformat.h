// File formats: suffixes of the registered file types.
#pragma once

#include "zov/types.h"

#include <cstdint>

extern "C" {

// Cuts the name's suffix off in place when it belongs to one of the types.
// flag non-zero also strips suffixes that are never stripped otherwise.
void fileformat_stripsuffixnosub(char *name, const uint32_t *types, long numtypes, long flag);

}

// Four-character file type of external-object bundles.
constexpr uint32_t FILETYPE_EXTERNAL = 0x694c6158; // 'iLaX'
