// The answers of the class search (selector -> entry of a class), kept in a
// table that every thread reads without a lock. An answer holds while the
// generation it was found in is the current one: whatever changes a class's
// methods, or frees a class, starts a new generation (dispatch_cache_invalidate).
#pragma once

#include "core/object/instances/direct_alias.h"
#include "zov/class.h"

#include <atomic>
#include <cstdint>

namespace dispatch_cache {

constexpr unsigned kSlotBits = 10;

// One answer, stamped with the generation it was found in plus an even
// count of the writes the slot has had in it. A writer first sets the stamp
// to the odd number below its own and writes only a stamp greater than the
// slot's, so the stamps of a slot only grow: a reader that reads the same
// current stamp before and after the fields read no torn slot.
struct alignas(32) slot {
    std::atomic<uint64_t> stamp;
    std::atomic<t_class *> c;
    std::atomic<t_symbol *> s;
    std::atomic<messlist *> found; // null: the class has no such method
};

extern ZOV_KERNEL_TABLE slot g_slots[1u << kSlotBits];
// Grows by kGenerationStep with every change; the low bits count writes.
constexpr uint64_t kGenerationStep = 0x10000;
extern ZOV_KERNEL_TABLE std::atomic<uint64_t> g_generation;

[[gnu::always_inline]] inline slot &slot_of(const t_class *c, const t_symbol *s)
{
    // Classes and symbols are heap records at least 16 bytes apart.
    uintptr_t key = (reinterpret_cast<uintptr_t>(c) ^ reinterpret_cast<uintptr_t>(s)) >> 4;
    return g_slots[key & ((1u << kSlotBits) - 1)];
}

// The kept answer for (c, s) into *found; false when there is none.
[[gnu::always_inline]] inline bool find(t_class *c, t_symbol *s, messlist **found)
{
    slot &e = slot_of(c, s);
    uint64_t stamp = e.stamp.load(std::memory_order_acquire);
    t_class *ec = e.c.load(std::memory_order_relaxed);
    t_symbol *es = e.s.load(std::memory_order_relaxed);
    messlist *ef = e.found.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    // Of the current generation and even: written and not being written.
    if ((stamp - g_generation.load(std::memory_order_relaxed)) & ~(kGenerationStep - 2))
        return false;
    if (e.stamp.load(std::memory_order_relaxed) != stamp)
        return false;
    if (ec != c || es != s)
        return false;
    *found = ef;
    return true;
}

// The generation to keep with an answer: read before the search that finds it,
// so that a change made meanwhile leaves the answer stale.
inline uint64_t generation()
{
    return g_generation.load(std::memory_order_acquire);
}

// Keeps an answer unless its slot holds one as new (or is being written).
void keep(t_class *c, t_symbol *s, messlist *found, uint64_t generation);

}

// Every kept answer goes stale. Called before a change that frees what an
// answer points to, and after every change of a class's methods.
void dispatch_cache_invalidate();

// Invalidates for the whole of a scope: on entry and on every way out.
struct dispatch_cache_change {
    dispatch_cache_change() { dispatch_cache_invalidate(); }
    ~dispatch_cache_change() { dispatch_cache_invalidate(); }
    dispatch_cache_change(const dispatch_cache_change &) = delete;
    dispatch_cache_change &operator=(const dispatch_cache_change &) = delete;
};
