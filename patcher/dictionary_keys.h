// A dictionary's keys as a list, for the modules that walk them, and as a
// set, for the ones that ask about many names.
#pragma once

#include "zov/dictionary.h"

#include <algorithm>
#include <cstdint>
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
// as present, so each probe asks the dictionary. A box probes some forty
// names against a handful of keys: a mask of one bit per key answers most
// misses before the keys are searched.
class dictionary_keyset {
public:
    explicit dictionary_keyset(t_dictionary *d) : d_(d)
    {
        if (d && dictionary_getkeys_ordered(d, &n_, &keys_) != ERR_NONE) {
            n_ = 0;
            keys_ = nullptr;
            all_ = true;
        }
        for (long i = 0; keys_ && i < n_; ++i)
            mask_ |= bit_of(keys_[i]);
    }
    ~dictionary_keyset()
    {
        if (keys_)
            dictionary_freekeys(d_, n_, keys_);
    }
    dictionary_keyset(const dictionary_keyset &) = delete;
    dictionary_keyset &operator=(const dictionary_keyset &) = delete;

    t_dictionary *dict() const { return d_; }
    bool has(t_symbol *key) const
    {
        return all_ || ((mask_ & bit_of(key)) && std::find(keys_, keys_ + n_, key) != keys_ + n_);
    }

private:
    // One of 64 bits, from the top bits of the address times a Fibonacci constant.
    static uint64_t bit_of(t_symbol *key)
    {
        return uint64_t{1} << ((reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ULL) >> 58);
    }

    t_dictionary *d_;
    long n_ = 0;
    t_symbol **keys_ = nullptr;
    uint64_t mask_ = 0;
    bool all_ = false;
};
