/*
 * Passes copies of fixed-size elements from one pushing thread to one popping thread through a
 * ring, without a lock. Each side raises its own 32-bit counter twice per element, before and
 * after the copy, so an odd counter marks a copy under way and half the counter is the element's
 * number. Both sides judge full, empty and busy from the difference of the counters. Resizing and
 * freeing are not coordinated with either side and need both to be idle.
 */
#include "core/sched/system/lockfreequeue.h"

#include "zov/sysmem.h"

#include <atomic>
#include <cstring>

namespace {

constexpr long kDefaultCapacity = 32;
constexpr long kDefaultElementSize = 8;
// Twice the capacity must stay below 2^32, the counters' modulus.
constexpr long kMaxCapacity = 1L << 30;
constexpr long kMaxBytes = 1L << 62;

constexpr long kDone = 0;
constexpr long kFullOrEmpty = 1;
constexpr long kBusy = 2;

// The next power of two at or above n (1 for n below 1); 0 past 2^62.
long next_power_of_two(long n)
{
    long p = 1;
    while (p < n) {
        // Tested before the shift, which would otherwise overflow. A request for 5 steps through
        // 1, 2 and 4 to 8.
        if (p > kMaxBytes / 2)
            return 0;
        p <<= 1;
    }
    return p;
}

char *slot(const t_lockfreequeue *q, uint32_t count)
{
    // The mask works because the capacity is a power of two: with capacity 32, count 66 is element
    // 33, which lands in slot 1.
    return q->buffer + static_cast<long>((count >> 1) & static_cast<uint32_t>(q->capacity - 1)) * q->element_size;
}

} // namespace

long lockfreequeue_resize(t_lockfreequeue *q, long capacity, long elementsize)
{
    long cap = next_power_of_two(capacity);
    long size = next_power_of_two(elementsize);
    if (cap == q->capacity && size == q->element_size)
        return -1;
    if (!cap || !size || cap > kMaxCapacity || size > kMaxBytes / cap)
        return ERR_NO_MEMORY;
    auto *buffer = static_cast<char *>(sysmem_newptrclear(cap * size));
    if (!buffer)
        return ERR_NO_MEMORY;
    // The old buffer goes only once the new one exists, so a failed resize leaves the queue as it
    // was. A successful one drops the queued elements.
    sysmem_freeptr(q->buffer);
    q->buffer = buffer;
    q->capacity = cap;
    q->double_capacity = 2 * cap;
    q->element_size = size;
    q->write_count = 0;
    q->read_count = 0;
    return 0;
}

extern "C" {

t_lockfreequeue *lockfreequeue_new(long capacity, long elementsize)
{
    if (capacity < 2)
        capacity = kDefaultCapacity;
    if (elementsize <= 0)
        elementsize = kDefaultElementSize;
    auto *q = static_cast<t_lockfreequeue *>(sysmem_newptrclear(sizeof(t_lockfreequeue)));
    if (!q)
        return nullptr;
    if (lockfreequeue_resize(q, capacity, elementsize) != 0) {
        sysmem_freeptr(q);
        return nullptr;
    }
    return q;
}

// Only this side raises its own counter, so it reads it relaxed; the other
// side's counter is read with acquire, and every raise is a full barrier, so
// an element's bytes are complete before the other side sees the raise.
long lockfreequeue_push(t_lockfreequeue *q, const void *element)
{
    if (!q || !element)
        return kFullOrEmpty;
    std::atomic_ref<uint32_t> write(q->write_count);
    std::atomic_ref<uint32_t> read(q->read_count);
    uint32_t w = write.load(std::memory_order_relaxed);
    // Unsigned subtraction stays right when a counter wraps: 2 minus 4294967294 gives 4, two
    // elements.
    uint32_t d = w - read.load(std::memory_order_acquire);
    auto full = static_cast<uint32_t>(q->double_capacity);
    if (d >= full)
        return kFullOrEmpty;
    // One short of full means the reader is still copying out of the very slot this push needs:
    // with capacity 32, 63 instead of 64.
    if (d == full - 1)
        return kBusy;
    write.fetch_add(1);
    std::memcpy(slot(q, w), element, static_cast<size_t>(q->element_size));
    write.fetch_add(1);
    return kDone;
}

long lockfreequeue_pop(t_lockfreequeue *q, void *element)
{
    if (!q || !element)
        return kFullOrEmpty;
    std::atomic_ref<uint32_t> write(q->write_count);
    std::atomic_ref<uint32_t> read(q->read_count);
    uint32_t r = read.load(std::memory_order_relaxed);
    uint32_t d = write.load(std::memory_order_acquire) - r;
    if (d == 0)
        return kFullOrEmpty;
    // The only element is still being written; a difference of 3 would mean one complete element
    // ahead of it.
    if (d == 1)
        return kBusy;
    read.fetch_add(1);
    std::memcpy(element, slot(q, r), static_cast<size_t>(q->element_size));
    read.fetch_add(1);
    return kDone;
}

long lockfreequeue_isempty(t_lockfreequeue *q)
{
    if (!q)
        return 1;
    std::atomic_ref<uint32_t> write(q->write_count);
    std::atomic_ref<uint32_t> read(q->read_count);
    // An element half pushed or half popped makes the counters differ, so it counts as not empty.
    return write.load(std::memory_order_acquire) == read.load(std::memory_order_acquire);
}

void lockfreequeue_free(t_lockfreequeue *q)
{
    if (!q)
        return;
    sysmem_freeptr(q->buffer);
    sysmem_freeptr(q);
}

} // extern "C"
