// The input queue's byte ring: a buffer and its read and write indices,
// handed out in at most two blocks at the wrap, one byte always unused so
// that a full ring and an empty one differ. The caller locks.
#pragma once

#include <atomic>
#include <cstddef>

namespace zov_sysmidi {

struct midi_ring {
    unsigned char *buffer;
    long size;
    long start; // first waiting byte
    long end;   // one past the last
    // Waiting bytes, readable without the lock: a stale answer only delays
    // or repeats a poll.
    std::atomic<long> ready;
};

struct ring_blocks {
    long start1, size1, start2, size2;
};

// A ring of that size, or null when memory runs out.
midi_ring *ring_new(long size);
void ring_free(midi_ring *r);
inline long ring_free_space(const midi_ring *r)
{
    return r->size - r->ready.load(std::memory_order_relaxed) - 1;
}
// Where count bytes (at most the free space) go, or come from.
ring_blocks ring_prepare_write(const midi_ring *r, long count);
ring_blocks ring_prepare_read(const midi_ring *r, long count);
void ring_finished_write(midi_ring *r, long count);
void ring_finished_read(midi_ring *r, long count);
// Copies in or out through the two blocks.
void ring_write(midi_ring *r, const void *bytes, long count);
void ring_read(midi_ring *r, void *bytes, long count);
// A ring of the new size holding the waiting bytes in order, the old one
// freed; null (old kept) when memory runs out.
midi_ring *ring_grow(midi_ring *r, long size);

}
