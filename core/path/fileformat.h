// File formats: the registered suffixes and their four-character types.
#pragma once

#include "zov/types.h"

#include <cstdint>

extern "C" {

// Start-up step. The built-in rows are compiled in, so lookups work before
// it runs; rows added by start-up files arrive with the path system.
void fileformat_init(void);

// Cuts the name's suffix off in place when it belongs to one of the types.
// flag non-zero also strips suffixes that are never stripped otherwise.
void fileformat_stripsuffixnosub(char *name, const uint32_t *types, long numtypes, long flag);

// 1 and the type of the first row for the name's suffix (compared without
// regard to case); 0 when the suffix is not registered.
long fileformat_type(const char *name, uint32_t *type);

// The suffixes of the type's rows in registration order, at most 64 (the
// array must hold them); returns their number, also stored in *count.
long fileformat_typetosuffix(uint32_t type, t_symbol **suffixes, long *count);

// 1 when the first row of the suffix may be added to a bare name and
// stripped from one; 0 when it may not or the suffix is not registered.
long fileformat_subok(t_symbol *suffix);

// 1 when the item is a package (a bundle folder): its type and "." with its
// extension (at most 255 characters) are written. 0 otherwise, with the type
// 0, the suffix empty.
ZOV_API long fileformat_ispkg(const char *name, short path, char *suffix, uint32_t *type);

}

// Four-character file types.
constexpr uint32_t FILETYPE_EXTERNAL = 0x694c6158; // 'iLaX'
constexpr uint32_t FILETYPE_FOLDER = 0x666f6c64;   // 'fold'
