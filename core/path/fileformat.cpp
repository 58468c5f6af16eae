#include "core/path/fileformat.h"

#include <cctype>
#include <cstring>

namespace {

// The registered suffixes; only external-object bundles are known so far.
struct file_suffix {
    uint32_t type;
    const char *suffix; // lower case, dot included
};

constexpr file_suffix s_suffixes[] = {
    {FILETYPE_EXTERNAL, ".zvo"},
};

bool suffix_is(const char *suffix, const char *lower)
{
    for (; *suffix && *lower; ++suffix, ++lower) {
        if (std::tolower(static_cast<unsigned char>(*suffix)) != *lower)
            return false;
    }
    return *suffix == *lower;
}

bool type_listed(uint32_t type, const uint32_t *types, long numtypes)
{
    for (long i = 0; i < numtypes; ++i) {
        if (types[i] == type)
            return true;
    }
    return false;
}

}

extern "C" {

void fileformat_stripsuffixnosub(char *name, const uint32_t *types, long numtypes, long /*flag*/)
{
    if (!name || !types || numtypes <= 0)
        return;
    char *dot = std::strrchr(name, '.');
    if (!dot || dot == name)
        return;
    for (const file_suffix &f : s_suffixes) {
        if (type_listed(f.type, types, numtypes) && suffix_is(dot, f.suffix)) {
            *dot = '\0';
            return;
        }
    }
}

}
