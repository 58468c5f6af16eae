// A class's short-path word: which short paths of object_alloc and
// freeobject the class's fields allow, worked out once from them so that
// each path tests one word instead of several fields. It lives in the
// record's padding after the compact and no-inlet bytes, so the record's
// layout stays what external code reads.
//
// 0 (a new record is cleared) until the first allocation of the class that
// finds the kernel ready works it out. The functions that change the
// fields it is made from (extension offset, superclass) set it back to 0.
// The flags word is not in it: external code sets flags directly, so the
// short paths test the flags themselves.
#pragma once

#include "zov/class.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kClassWordAt = offsetof(zovclass, c_filename) - sizeof(uint32_t);
static_assert(kClassWordAt >= offsetof(zovclass, c_noinlet) + 1, "the word fits in the padding");
static_assert(kClassWordAt % alignof(uint32_t) == 0, "the word is aligned");

// The cache class of the instance size is the low byte; the bits follow.
constexpr uint32_t kClassWordSizeMask = 0xff;

enum : uint32_t {
    kClassWordSet = 1u << 8,
    // A method list, no extension slot, an instance size from the header
    // up to the largest cached block: object_alloc takes a cached block.
    kClassWordAllocShort = 1u << 9,
    // The body past the compact header is at most 64 bytes: cleared in a
    // few stores.
    kClassWordClearSmall = 1u << 10,
    // Not compact, the extension kept on the first inlet, no superclass: an
    // instance without inlets has no extension record.
    kClassWordFreePlain = 1u << 11,
    // Compact, no extension slot, no superclass.
    kClassWordFreeCompact = 1u << 12,
    // A body of 16 to 32 bytes past the compact header: two stores clear it.
    kClassWordClearTwo = 1u << 13,
};

inline uint32_t *class_word_slot(const t_class *c)
{
    return reinterpret_cast<uint32_t *>(reinterpret_cast<char *>(const_cast<t_class *>(c)) + kClassWordAt);
}

// Relaxed atomics: the word is worked out on whichever thread allocates
// first, and any thread may read it; every value it takes is a right one.
inline uint32_t class_word(const t_class *c)
{
    return __atomic_load_n(class_word_slot(c), __ATOMIC_RELAXED);
}

inline void class_word_set(t_class *c, uint32_t word)
{
    __atomic_store_n(class_word_slot(c), word, __ATOMIC_RELAXED);
}

// Forget the word: the next allocation works it out again.
inline void class_word_reset(t_class *c)
{
    class_word_set(c, 0);
}
