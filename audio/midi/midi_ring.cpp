// The byte ring of the input queue.
#include "audio/midi/midi_ring.h"

#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zov_sysmidi {

// Keeps queued bytes in a fixed buffer used as a circle. Writing and reading share two stages: a
// prepare call names the one or two stretches to copy, then a finished call moves the index and
// the count, so bytes are counted only once they are in place. ring_write and ring_read run both
// stages, and ring_grow carries the waiting bytes to another ring.
midi_ring *ring_new(long size)
{
    auto *buffer = static_cast<unsigned char *>(sysmem_newptr(size));
    if (!buffer)
        return nullptr;
    auto *r = new (std::nothrow) midi_ring{buffer, size, 0, 0, {0}};
    // Nothing owns the buffer yet if the record can't be made, so it is released here.
    if (!r)
        sysmem_freeptr(buffer);
    return r;
}

void ring_free(midi_ring *r)
{
    if (!r)
        return;
    sysmem_freeptr(r->buffer);
    delete r;
}

ring_blocks ring_prepare_write(const midi_ring *r, long count)
{
    count = std::min(count, ring_free_space(r));
    if (count <= 0)
        return {r->end, 0, 0, 0};
    // Size 8, end 6, empty ring, count 5: two bytes go to 6 and 7, three to 0, 1 and 2.
    long first = std::min(count, r->size - r->end);
    return {r->end, first, 0, count - first};
}

ring_blocks ring_prepare_read(const midi_ring *r, long count)
{
    count = std::min(count, r->ready.load(std::memory_order_relaxed));
    if (count <= 0)
        return {r->start, 0, 0, 0};
    long first = std::min(count, r->size - r->start);
    return {r->start, first, 0, count - first};
}

void ring_finished_write(midi_ring *r, long count)
{
    r->end = (r->end + count) % r->size;
    r->ready.fetch_add(count, std::memory_order_release);
}

void ring_finished_read(midi_ring *r, long count)
{
    r->start = (r->start + count) % r->size;
    r->ready.fetch_sub(count, std::memory_order_release);
}

// Bytes beyond the free space are dropped without a report, so check the room first.
void ring_write(midi_ring *r, const void *bytes, long count)
{
    ring_blocks b = ring_prepare_write(r, count);
    auto *src = static_cast<const unsigned char *>(bytes);
    if (b.size1)
        std::memcpy(r->buffer + b.start1, src, static_cast<size_t>(b.size1));
    if (b.size2)
        std::memcpy(r->buffer + b.start2, src + b.size1, static_cast<size_t>(b.size2));
    ring_finished_write(r, b.size1 + b.size2);
}

void ring_read(midi_ring *r, void *bytes, long count)
{
    ring_blocks b = ring_prepare_read(r, count);
    auto *dst = static_cast<unsigned char *>(bytes);
    // A null destination discards the bytes: the indices still move.
    if (dst) {
        if (b.size1)
            std::memcpy(dst, r->buffer + b.start1, static_cast<size_t>(b.size1));
        if (b.size2)
            std::memcpy(dst + b.size1, r->buffer + b.start2, static_cast<size_t>(b.size2));
    }
    ring_finished_read(r, b.size1 + b.size2);
}

// size must exceed the number of waiting bytes, as the copies don't check it.
midi_ring *ring_grow(midi_ring *r, long size)
{
    midi_ring *n = ring_new(size);
    if (!n)
        return nullptr;
    long waiting = r->ready.load(std::memory_order_relaxed);
    ring_blocks b = ring_prepare_read(r, waiting);
    if (b.size1)
        std::memcpy(n->buffer, r->buffer + b.start1, static_cast<size_t>(b.size1));
    if (b.size2)
        std::memcpy(n->buffer + b.size1, r->buffer + b.start2, static_cast<size_t>(b.size2));
    ring_finished_write(n, b.size1 + b.size2);
    ring_free(r);
    return n;
}

}
