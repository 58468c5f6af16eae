// Suffix completion: a name tried with the suffixes of the wanted types.
#pragma once

#include "core/path/files/fileformat.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstdint>
#include <cstring>

// Calls try_candidate with the name followed by each suffix that may be
// added for the wanted types: type order first, then suffix order. Nothing
// to complete when the name already ends in a wanted type's suffix.
template <typename Fn>
bool each_completion(const char *name, const uint32_t *types, short count, Fn try_candidate)
{
    if (!name || count <= 0 || !types)
        return false;
    char own[FILEFORMAT_SUFFIX_SIZE] = "";
    fileformat_typesuffix(name, own, types, count);
    if (own[0])
        return false;
    size_t base = std::strlen(name);
    for (short i = 0; i < count; ++i) {
        t_symbol *suffixes[FILEFORMAT_MAX_SUFFIXES];
        long n = fileformat_typetosuffix(types[i], suffixes, nullptr);
        for (long k = 0; k < n; ++k) {
            if (!fileformat_subok(suffixes[k]) || base + std::strlen(suffixes[k]->s_name) >= MAX_PATH_CHARS)
                continue;
            char candidate[MAX_PATH_CHARS];
            std::memcpy(candidate, name, base);
            std::strcpy(candidate + base, suffixes[k]->s_name);
            if (try_candidate(candidate))
                return true;
        }
    }
    return false;
}
