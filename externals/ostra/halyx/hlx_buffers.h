/* Byte buffers of the protocol library: a packet in memory, the byte ring a
 * connection queues its outgoing frames in, and a store of preallocated
 * packet buffers lent and given back in order. */
#ifndef HLX_BUFFERS_H
#define HLX_BUFFERS_H

#include <apr_thread_cond.h>
#include <apr_thread_mutex.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HLXByteBuffer {
    size_t capacity;
    size_t length;
    uint8_t *bytes;
} HLXByteBuffer;

HLXByteBuffer *HLXByteBuffer_Create(size_t capacity);
void HLXByteBuffer_Free(HLXByteBuffer *buffer);

typedef struct HLXCircularBuffer {
    size_t capacity; /* a power of two */
    size_t mask;
    size_t used;
    size_t start;
    uint8_t *storage;
} HLXCircularBuffer;

HLXCircularBuffer *HLXCircularBuffer_Create(size_t size);
void HLXCircularBuffer_Free(HLXCircularBuffer *ring);
void HLXCircularBuffer_Append(HLXCircularBuffer *ring, const void *bytes, size_t length);
size_t HLXCircularBuffer_GetLinearLength(const HLXCircularBuffer *ring);
const uint8_t *HLXCircularBuffer_GetStart(const HLXCircularBuffer *ring);
void HLXCircularBuffer_Advance(HLXCircularBuffer *ring, size_t n);
void HLXCircularBuffer_Clear(HLXCircularBuffer *ring);

typedef struct HLXPreallocatedStore HLXPreallocatedStore;

HLXPreallocatedStore *HLXPreallocatedStore_Create(size_t size, size_t count);
void HLXPreallocatedStore_Free(HLXPreallocatedStore *store);
/* None when the store is missing, the size exceeds its buffers or all are lent. */
HLXByteBuffer *HLXPreallocatedStore_BorrowBuffer(HLXPreallocatedStore *store, size_t size);
/* Buffers go back in the order they were lent: no pointer is needed. */
void HLXPreallocatedStore_ReturnBuffer(HLXPreallocatedStore *store);
size_t HLXPreallocatedStore_GetBufferSize(const HLXPreallocatedStore *store);

/* The next power of two at or above n (1 for 0). */
size_t hlx_next_power_of_two(size_t n);

#ifdef __cplusplus
}
#endif

#endif
