// A dictionary's keys as a list, for the modules that walk them.
#pragma once

#include "zov/dictionary.h"

#include <vector>

// In the dictionary's order; empty for null.
inline std::vector<t_symbol *> dictionary_key_list(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    std::vector<t_symbol *> out;
    if (d && dictionary_getkeys_ordered(d, &n, &keys) == 0 && keys) {
        out.assign(keys, keys + n);
        dictionary_freekeys(d, n, keys);
    }
    return out;
}
