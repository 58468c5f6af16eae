/*
 * Provides the memory that frames travel in: plain byte buffers, a ring that grows when an append
 * needs more room, and a store that lends out a fixed set of buffers. Ring and store round their
 * sizes up to a power of two, so positions wrap with a mask. The ring takes no lock and its caller
 * must serialise access, while the store guards its counters with its own mutex. Borrowing fails
 * when everything is lent, but giving back waits when nothing is.
 */
#include "hlx_buffers.h"

#include "hlx_log.h"

#include <apr_pools.h>
#include <stdlib.h>
#include <string.h>

size_t hlx_next_power_of_two(size_t n)
{
    size_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

HLXByteBuffer *HLXByteBuffer_Create(size_t capacity)
{
    HLXByteBuffer *buffer = calloc(1, sizeof *buffer);
    buffer->bytes = malloc(capacity ? capacity : 1);
    buffer->capacity = capacity;
    return buffer;
}

void HLXByteBuffer_Free(HLXByteBuffer *buffer)
{
    if (!buffer)
        return;
    free(buffer->bytes);
    free(buffer);
}

HLXCircularBuffer *HLXCircularBuffer_Create(size_t size)
{
    HLXCircularBuffer *ring = calloc(1, sizeof *ring);
    /* A size of 0 still gives a ring of one byte, so the mask stays valid. */
    ring->capacity = hlx_next_power_of_two(size);
    ring->mask = ring->capacity - 1;
    ring->storage = malloc(ring->capacity);
    return ring;
}

void HLXCircularBuffer_Free(HLXCircularBuffer *ring)
{
    if (!ring)
        return;
    free(ring->storage);
    free(ring);
}

/* Copies the content out in order, in at most two pieces. */
static void copy_content(const HLXCircularBuffer *ring, uint8_t *to)
{
    const size_t first = HLXCircularBuffer_GetLinearLength(ring);
    memcpy(to, ring->storage + ring->start, first);
    /* What did not fit before the end of the storage sits at its front; this length is 0 when the
       content does not wrap. */
    memcpy(to + first, ring->storage, ring->used - first);
}

/* With capacity 8, start 3 and 2 bytes used, appending 5 puts 3 bytes at positions 5 to 7 and the
   other 2 at 0 and 1. */
void HLXCircularBuffer_Append(HLXCircularBuffer *ring, const void *bytes, size_t length)
{
    /* Growing lays the content out straight from position 0 in new storage, so a pointer taken
       earlier from GetStart is no longer valid. */
    if (ring->used + length > ring->capacity) {
        const size_t capacity = hlx_next_power_of_two(ring->used + length);
        uint8_t *storage = malloc(capacity);
        copy_content(ring, storage);
        free(ring->storage);
        ring->storage = storage;
        ring->capacity = capacity;
        ring->mask = capacity - 1;
        ring->start = 0;
    }
    const size_t end = (ring->start + ring->used) & ring->mask;
    const size_t room = ring->capacity - end;
    if (room == 0) {
        HLXError_Log(0, "HLXCircularBuffer: Circular buffer has zero linear bytes!\n");
        return;
    }
    const size_t first = length < room ? length : room;
    memcpy(ring->storage + end, bytes, first);
    memcpy(ring->storage, (const uint8_t *)bytes + first, length - first);
    ring->used += length;
}

/* Gives the bytes readable in one piece from GetStart. With capacity 8, start 6 and 5 used it is
   2, and after advancing by 2 it is 3. */
size_t HLXCircularBuffer_GetLinearLength(const HLXCircularBuffer *ring)
{
    const size_t to_end = ring->capacity - ring->start;
    return ring->used < to_end ? ring->used : to_end;
}

const uint8_t *HLXCircularBuffer_GetStart(const HLXCircularBuffer *ring)
{
    return ring->storage + ring->start;
}

void HLXCircularBuffer_Advance(HLXCircularBuffer *ring, size_t n)
{
    /* Advancing past the content is ignored as a whole, not cut down to what is there. */
    if (n > ring->used)
        return;
    ring->start = (ring->start + n) & ring->mask;
    ring->used -= n;
}

void HLXCircularBuffer_Clear(HLXCircularBuffer *ring)
{
    ring->used = 0;
    ring->start = 0;
}

struct HLXPreallocatedStore {
    apr_pool_t *pool;
    apr_thread_mutex_t *mutex;
    apr_thread_cond_t *cond;
    size_t size;
    size_t count; /* a power of two */
    size_t mask;
    /* Both counters only go up, and returned minus lent is the number of buffers free to borrow. */
    uint64_t lent;     /* from 0 */
    uint64_t returned; /* from count */
    HLXByteBuffer **buffers;
};

HLXPreallocatedStore *HLXPreallocatedStore_Create(size_t size, size_t count)
{
    HLXPreallocatedStore *store = calloc(1, sizeof *store);
    apr_pool_create(&store->pool, NULL);
    apr_thread_mutex_create(&store->mutex, APR_THREAD_MUTEX_DEFAULT, store->pool);
    apr_thread_cond_create(&store->cond, store->pool);
    store->size = size;
    store->count = hlx_next_power_of_two(count);
    store->mask = store->count - 1;
    store->returned = store->count;
    store->buffers = calloc(store->count, sizeof *store->buffers);
    for (size_t i = 0; i < store->count; ++i)
        store->buffers[i] = HLXByteBuffer_Create(size);
    return store;
}

void HLXPreallocatedStore_Free(HLXPreallocatedStore *store)
{
    if (!store)
        return;
    for (size_t i = 0; i < store->count; ++i)
        HLXByteBuffer_Free(store->buffers[i]);
    free(store->buffers);
    apr_pool_destroy(store->pool);
    free(store);
}

HLXByteBuffer *HLXPreallocatedStore_BorrowBuffer(HLXPreallocatedStore *store, size_t size)
{
    if (!store || size > store->size)
        return NULL;
    apr_thread_mutex_lock(store->mutex);
    HLXByteBuffer *buffer = NULL;
    if (store->lent != store->returned) {
        /* The mask turns the running count into a slot: with 4 buffers, the loan made when lent is
           5 uses slot 1. */
        buffer = store->buffers[store->lent & store->mask];
        buffer->length = 0;
        ++store->lent;
        /* Wakes a return that arrived before its loan. */
        apr_thread_cond_signal(store->cond);
    }
    apr_thread_mutex_unlock(store->mutex);
    return buffer;
}

void HLXPreallocatedStore_ReturnBuffer(HLXPreallocatedStore *store)
{
    if (!store)
        return;
    apr_thread_mutex_lock(store->mutex);
    /* A difference equal to count means nothing is out on loan, so the return waits until
       something is borrowed. */
    while (store->returned - store->lent >= store->count)
        apr_thread_cond_wait(store->cond, store->mutex);
    ++store->returned;
    apr_thread_mutex_unlock(store->mutex);
}

size_t HLXPreallocatedStore_GetBufferSize(const HLXPreallocatedStore *store)
{
    return store ? store->size : 0;
}
