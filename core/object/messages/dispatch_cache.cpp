/*
 * Keeps answers of the method search and makes them stale: a writer claims a slot with an odd
 * stamp, and raising the generation outdates the whole table at once.
 */
#include "core/object/messages/dispatch_cache.h"

namespace dispatch_cache {

slot g_slots[1u << kSlotBits];
std::atomic<uint64_t> g_generation{kGenerationStep};

void keep(t_class *c, t_symbol *s, messlist *found, uint64_t generation)
{
    slot &e = slot_of(c, s);
    uint64_t stamp = e.stamp.load(std::memory_order_relaxed);
    if (stamp & 1)
        return;
    // With generation 0x20000, a slot stamped 0x20004 goes to 0x20006 and one stamped 0x10008 goes
    // to 0x20000.
    uint64_t next = stamp - generation < kGenerationStep ? stamp + 2 : generation;
    if (next <= stamp || next - generation >= kGenerationStep ||
        !e.stamp.compare_exchange_strong(stamp, next - 1, std::memory_order_acquire))
        return;
    std::atomic_thread_fence(std::memory_order_release);
    e.c.store(c, std::memory_order_relaxed);
    e.s.store(s, std::memory_order_relaxed);
    e.found.store(found, std::memory_order_relaxed);
    e.stamp.store(next, std::memory_order_release);
}

}

void dispatch_cache_invalidate()
{
    dispatch_cache::g_generation.fetch_add(dispatch_cache::kGenerationStep, std::memory_order_acq_rel);
}
