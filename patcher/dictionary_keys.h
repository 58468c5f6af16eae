// A dictionary's keys as a list, for the modules that walk them, and as a
// set, for the ones that ask about many names.
#pragma once

#include "zov/dictionary.h"

#include <algorithm>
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

// The keys of a dictionary, read once: building a box or a cord probes many
// names, most of them absent from what was saved, and a miss is then a
// pointer compare instead of a locked lookup. Present keys are still read
// from the dictionary itself. Without the keys (no memory) every name counts
// as present, so each probe asks the dictionary.
class dictionary_keyset {
public:
    explicit dictionary_keyset(t_dictionary *d) : d_(d)
    {
        if (d && dictionary_getkeys_ordered(d, &n_, &keys_) != ERR_NONE) {
            n_ = 0;
            keys_ = nullptr;
            all_ = true;
        }
    }
    ~dictionary_keyset()
    {
        if (keys_)
            dictionary_freekeys(d_, n_, keys_);
    }
    dictionary_keyset(const dictionary_keyset &) = delete;
    dictionary_keyset &operator=(const dictionary_keyset &) = delete;

    t_dictionary *dict() const { return d_; }
    bool has(t_symbol *key) const { return all_ || (keys_ && std::find(keys_, keys_ + n_, key) != keys_ + n_); }

private:
    t_dictionary *d_;
    long n_ = 0;
    t_symbol **keys_ = nullptr;
    bool all_ = false;
};
