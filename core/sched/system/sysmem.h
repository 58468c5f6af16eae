// Memory blocks with a checked header, relocatable handles, byte order.
#pragma once

#include "core/object/instances/local_tls.h"
#include "core/sched/system/sysmem_runs.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// The header in front of every block: the size as requested, then the check
// word. Objects made by the object system carry the same header.
struct sysmem_header {
    t_ptr_size size;
    t_ptr_uint check;
};
static_assert(sizeof(sysmem_header) == 16, "a block header is two words");

// Whether the page-alignment setting is on (it does not change allocation).
long sysmem_getmempagealign();

// The check word's upper half is free for marks of the block's owner: the
// object system marks an object it is freeing there, so that a free of it
// from inside its own destructors is one test of its header.
constexpr t_ptr_uint kSysmemCheckMask = 0xffffffffULL;
constexpr t_ptr_uint kSysmemFreeingMark = t_ptr_uint(1) << 32;

inline sysmem_header *sysmem_header_of(void *ptr)
{
    return static_cast<sysmem_header *>(ptr) - 1;
}

inline bool sysmem_block_ok(const sysmem_header *h)
{
    return (h->check & kSysmemCheckMask) == SYSMEM_CHECKWORD;
}

// Small blocks freed on a thread wait in that thread's cache, one list per
// size class, and are handed out again before the system allocator is
// asked: the kernel's small objects (list elements, entries, strings, atom
// arrays) are made and freed at a rate where the allocator's own work
// dominates. A small block is allocated at the full size of its class, so
// any block of a class serves any request of it.
constexpr size_t kSysmemClassBytes = 16;
constexpr size_t kSysmemClasses = 32; // blocks of up to 512 bytes, header included

// Under the address sanitizer each block of a run is followed by a
// poisoned gap, so that running past a block is found as past one of the
// sanitizer's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSysmemRunGap = 16;
#else
constexpr size_t kSysmemRunGap = 0;
#endif

// A new run's blocks are not chained at once: they wait as the run's fresh
// part, taken in address order once the class's list is empty, so that
// taking a run writes nothing into it and its blocks are first touched by
// their takers, in order.
// The fresh parts sit apart from the lists, in a table of the thread's
// (thread_room.h): the static TLS block keeps only what nearly every
// allocation and free reads.
struct sysmem_fresh {
    char *next[kSysmemClasses];    // the next fresh block of each class
    unsigned left[kSysmemClasses]; // how many are left, that one included
};

struct sysmem_cache {
    sysmem_header *heads[kSysmemClasses]; // chained through the header's size word
    sysmem_fresh *fresh;                  // made as the cache starts; null before, and once the thread has ended
    // What the cache may still take, in units of kSysmemClassBytes (a
    // block of class c is c + 1 of them): 0 until the thread's first
    // cached block (which makes the drain that gives the cache back at the
    // thread's end) and again once the thread is ending.
    size_t room;
};

extern ZOV_LOCAL_TLS constinit thread_local sysmem_cache t_sysmem_cache;

// The class of a small block by its requested size, or kSysmemClasses.
inline size_t sysmem_class_of_size(t_ptr_size size)
{
    auto n = static_cast<t_ptr_uint>(size);
    return n - 1 < kSysmemClasses * kSysmemClassBytes - sizeof(sysmem_header)
               ? (n + kSysmemClassBytes - 1) / kSysmemClassBytes
               : kSysmemClasses;
}

// Clears n bytes at p: up to 64 in a few stores, without a call (the
// bodies of small objects and blocks).
inline void sysmem_clear(void *at, size_t n)
{
    auto *p = static_cast<char *>(at);
    if (n > 64) {
        std::memset(p, 0, n);
    } else if (n >= 16) {
        std::memset(p, 0, 16);
        std::memset(p + n - 16, 0, 16);
        if (n > 32) {
            std::memset(p + 16, 0, 16);
            std::memset(p + n - 32, 0, 16);
        }
    } else if (n >= 8) {
        std::memset(p, 0, 8);
        std::memset(p + n - 8, 0, 8);
    } else {
        for (size_t i = 0; i < n; ++i)
            p[i] = 0;
    }
}

// Cached blocks are poisoned for the address sanitizer, so that a use after
// free is still found.
inline void sysmem_set_poisoned(sysmem_header *h, size_t bytes, bool poisoned)
{
#if defined(__SANITIZE_ADDRESS__)
    if (poisoned)
        ASAN_POISON_MEMORY_REGION(h + 1, bytes - sizeof(sysmem_header));
    else
        ASAN_UNPOISON_MEMORY_REGION(h + 1, bytes - sizeof(sysmem_header));
#else
    (void)h;
    (void)bytes;
    (void)poisoned;
#endif
}

// A cached block keeps, in its check word, the block two down its list:
// the pop of a block then asks for the one after the next, and a cold
// block's miss has the work of two allocations of its class to arrive in.
// Blocks are 16-byte aligned, so the word never reads as a good block's.
// Only a hint for a prefetch: the list below a block stays as it was while
// the block waits, but nothing is read through it.
static_assert(SYSMEM_CHECKWORD % kSysmemClassBytes != 0, "a block's address never reads as the check word");

inline sysmem_header *sysmem_cache_skip(const sysmem_header *h)
{
    return reinterpret_cast<sysmem_header *>(h->check);
}

// Links h at the head of a cache list, its skip set from the block it
// goes on top of.
inline void sysmem_cache_link(sysmem_header *&head, sysmem_header *h)
{
    sysmem_header *next = head;
    h->size = reinterpret_cast<t_ptr_size>(next);
    h->check = next ? static_cast<t_ptr_uint>(next->size) : 0;
    head = h;
}

// The largest size the cache serves.
constexpr t_ptr_size kSysmemCachedMax = kSysmemClasses * kSysmemClassBytes - sizeof(sysmem_header);

// A cached block of class c (sysmem_class_of_size of the size, which runs
// from 1 to kSysmemCachedMax), or null.
inline void *sysmem_cache_take_class(size_t c, t_ptr_size size)
{
    sysmem_cache &cache = t_sysmem_cache;
    sysmem_header *h = cache.heads[c];
    if (h) [[likely]] {
        cache.heads[c] = reinterpret_cast<sysmem_header *>(h->size);
        // The next blocks of the class are read at the next allocations:
        // fetched now, their cache misses overlap the work in between
        // instead of stalling it, as popping a list of cold blocks would at
        // each allocation.
        __builtin_prefetch(cache.heads[c], 1);
        __builtin_prefetch(sysmem_cache_skip(h), 1);
    } else if (sysmem_fresh *f = cache.fresh; f && f->left[c]) {
        h = reinterpret_cast<sysmem_header *>(f->next[c]);
        f->next[c] += (c + 1) * kSysmemClassBytes + kSysmemRunGap;
        --f->left[c];
#if defined(__SANITIZE_ADDRESS__)
        ASAN_UNPOISON_MEMORY_REGION(h, sizeof(sysmem_header)); // a fresh block is poisoned whole
#endif
    } else {
        return nullptr;
    }
    cache.room += c + 1;
#if defined(__SANITIZE_ADDRESS__)
    sysmem_set_poisoned(h, (c + 1) * kSysmemClassBytes, false);
    // As the sanitizer's allocator fills a new block, so that reading
    // uncleared memory looks the same either way.
    std::memset(h + 1, 0xbe, static_cast<size_t>(size));
#endif
    h->size = size;
    h->check = SYSMEM_CHECKWORD;
    return h + 1;
}

// A cached block for a size from 1 to kSysmemCachedMax, or null.
inline void *sysmem_cache_take_cached(t_ptr_size size)
{
    return sysmem_cache_take_class((static_cast<size_t>(size) + kSysmemClassBytes - 1) / kSysmemClassBytes, size);
}

// A cached block for the size, or null: the path of nearly every
// allocation, free of calls so that its callers need no frame for it.
inline void *sysmem_cache_take(t_ptr_size size)
{
    if (sysmem_class_of_size(size) >= kSysmemClasses)
        return nullptr;
    return sysmem_cache_take_cached(size);
}

// Takes a checked block of class c (below kSysmemClasses), its check word
// already cleared, into the cache; false when the cache has no room for it
// (or has not started, or the thread is ending).
inline bool sysmem_cache_put_class(sysmem_header *h, size_t c)
{
    size_t units = c + 1;
    sysmem_cache &cache = t_sysmem_cache;
    if (cache.room < units)
        return false;
    cache.room -= units;
    sysmem_set_poisoned(h, units * kSysmemClassBytes, true);
    sysmem_cache_link(cache.heads[c], h);
    return true;
}

// Takes a checked block, its check word already cleared, into the cache;
// false when the cache has no room for it (or has not started, or the
// thread is ending): sysmem_cache_give decides those.
inline bool sysmem_cache_put(sysmem_header *h)
{
    size_t c = sysmem_class_of_size(h->size);
    return c < kSysmemClasses && sysmem_cache_put_class(h, c);
}

// The run a small block was carved from: runs are aligned to their size.
inline void *sysmem_run_of(const sysmem_header *h)
{
    return reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(h) & ~uintptr_t(kSysmemRunBytes - 1));
}

// Blocks going back to their runs are counted off a batch at a time: for
// each size class a thread keeps the run it last gave blocks back to and
// how many (sysmem.cpp takes them off the run's count).
struct sysmem_run_tally {
    void *run;
    long count;
};

// The thread's tallies, one a class, while its cache is open (set as it
// starts, null again as it drains): a block its full cache refuses mostly
// goes to the run its class's tally holds, and is counted there in line.
extern ZOV_LOCAL_TLS constinit thread_local sysmem_run_tally *t_sysmem_open_tallies;

// A small block of class c that the open cache refused, whose run is not
// the one its class's tally holds: the tally moves to its run.
void sysmem_tally_give(sysmem_header *h, size_t c);

// The rest of a free that sysmem_cache_put refused: the cache's start, or
// the block back to the system.
void sysmem_cache_give(sysmem_header *h);

// sysmem_freeptr's steps for a block known to be good. Clearing the check
// word first makes a second free of the block detectable.
// Inside a cold scope freed blocks go straight back to their runs, never to
// the thread's cache. A parsed document's strings, freed as they are read
// into symbols while a patcher is made from the document, would otherwise
// be handed out again for the patcher's lasting blocks, each of which then
// keeps a run of the document alive once the document is freed.
extern ZOV_LOCAL_TLS constinit thread_local bool t_sysmem_cold;

class sysmem_cold_scope {
public:
    sysmem_cold_scope() noexcept : was_(t_sysmem_cold) { t_sysmem_cold = true; }
    ~sysmem_cold_scope() { t_sysmem_cold = was_; }
    sysmem_cold_scope(const sysmem_cold_scope &) = delete;
    sysmem_cold_scope &operator=(const sysmem_cold_scope &) = delete;

private:
    bool was_;
};

inline void sysmem_release(sysmem_header *h)
{
    h->check = 0;
    if (!t_sysmem_cold) {
        const size_t c = sysmem_class_of_size(h->size);
        if (c < kSysmemClasses) [[likely]] {
            if (sysmem_cache_put_class(h, c))
                return;
            if (sysmem_run_tally *t = t_sysmem_open_tallies) {
                t += c;
                if (t->run == sysmem_run_of(h)) {
                    ++t->count;
                    return;
                }
                sysmem_tally_give(h, c);
                return;
            }
        }
    }
    sysmem_cache_give(h);
}
