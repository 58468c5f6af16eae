// The symbol table's key of a name: a hash of its bytes taken eight at a
// time, its length and its first words, found in one pass over the name.
// A name is read a word at a time only where the word stays within the
// page of the name's own bytes, so no read reaches an unmapped page.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "a word's first byte is its lowest");

constexpr size_t k_name_page = 4096;

struct name_key {
    uint64_t hash;
    size_t length;
    uint64_t last; // the word holding the name's end, zero from there on
};

// Bytes past a name's end are read here, within the page of its last byte:
// the address checker would count that read as an overflow.
[[gnu::no_sanitize_address]] inline uint64_t name_word_load(const char *p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The top bit of every zero byte of w set: the lowest exactly, higher ones
// possibly also after a zero.
inline uint64_t name_zero_bytes(uint64_t w)
{
    return (w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL;
}

// w's bytes before the one whose top bit is z's lowest set bit.
inline uint64_t name_bytes_before(uint64_t w, uint64_t z)
{
    return w & ((z ^ (z - 1)) >> 8);
}

// The 8 bytes at p. Where they would reach into the next page, that page is
// read only when the name goes on into it: else the bytes left in p's page,
// taken from its last word, are enough.
inline uint64_t name_word(const char *p)
{
    size_t offset = reinterpret_cast<uintptr_t>(p) & (k_name_page - 1);
    if (offset <= k_name_page - 8) [[likely]]
        return name_word_load(p);
    size_t left = k_name_page - offset;
    uint64_t in_page = name_word_load(p + left - 8) >> (8 * (8 - left));
    if (name_zero_bytes(in_page | ~0ULL << (8 * left)))
        return in_page;
    return name_word_load(p);
}

inline uint64_t name_mix(uint64_t h, uint64_t w)
{
    __extension__ using wide = unsigned __int128;
    wide p = static_cast<wide>(h ^ w) * 0x9e3779b97f4a7c15ULL;
    return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
}

constexpr uint64_t k_name_seed = 0xa0761d6478bd642fULL;

// The key of the name at s up to its terminating zero, cut after limit
// characters (limit % 8 == 7), going on from the hash h of its first i
// characters (i % 8 == 0, i < limit), none of them zero.
[[gnu::always_inline]] inline name_key name_key_scan_from(const char *s, size_t limit, uint64_t h, size_t i)
{
    const size_t last_word = limit & ~size_t{7};
    uint64_t w = name_word(s + i);
    uint64_t z = name_zero_bytes(w);
    while (!z) {
        h = name_mix(h, w);
        i += 8;
        w = name_word(s + i);
        z = name_zero_bytes(w);
        if (i == last_word) [[unlikely]]
            z |= 0x80ULL << (8 * (limit - i));
    }
    w = name_bytes_before(w, z);
    return {name_mix(h, w), i + static_cast<size_t>(std::countr_zero(z)) / 8, w};
}

inline name_key name_key_scan(const char *s, size_t limit)
{
    return name_key_scan_from(s, limit, k_name_seed, 0);
}

// The key of the len characters at s, s[len] being zero: name_key_scan's
// when none of them is zero, else a key that matches no stored name.
[[gnu::always_inline]] inline name_key name_key_counted(const char *s, size_t len)
{
    uint64_t h = k_name_seed;
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        uint64_t w;
        std::memcpy(&w, s + i, sizeof w);
        h = name_mix(h, w);
    }
    uint64_t w = name_word(s + i) & ((1ULL << (8 * (len - i))) - 1);
    return {name_mix(h, w), len, w};
}

// Whether text, stored 8-aligned and zero to its last word's end, of
// k.length characters, is the name at s whose key is k.
[[gnu::always_inline]] inline bool name_key_matches(const name_key &k, const uint64_t *text, const char *s)
{
    size_t full = k.length / 8;
    for (size_t j = 0; j < full; ++j) {
        uint64_t w;
        std::memcpy(&w, s + 8 * j, sizeof w);
        if (text[j] != w)
            return false;
    }
    return text[full] == k.last;
}
