/* A bounded ring of fixed-size elements for one producer thread and one
   consumer thread, without locks: neither side ever waits. Valid C and C++. */
#ifndef ZOV_LOCKFREEQUEUE_H
#define ZOV_LOCKFREEQUEUE_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Each counter is raised twice per operation and is odd while its side is
   copying an element; they are compared modulo 2^32. Only the queue
   functions touch the fields, the counters atomically. */
typedef struct _lockfreequeue {
    uint32_t write_count;
    uint32_t read_count;
    long capacity;        /* slots, a power of two */
    long double_capacity; /* twice the capacity */
    long element_size;    /* bytes per element, a power of two */
    char *buffer;         /* capacity * element_size bytes, a memory block */
} t_lockfreequeue;

/* Capacity below 2 becomes 32 and an element size of 0 or less becomes 8;
   both are then rounded up to powers of two. Null when the queue cannot be
   had (also for a capacity above 2^30 slots). Push reads and pop writes
   element_size bytes, the rounded size. */
ZOV_API t_lockfreequeue *lockfreequeue_new(long capacity, long elementsize);
/* Producer side: 0 appended, 1 full, 2 busy (full while the consumer takes
   the element that would make room). A null queue or element gives 1. */
ZOV_API long lockfreequeue_push(t_lockfreequeue *q, const void *element);
/* Consumer side: 0 taken into element, 1 empty, 2 busy (the only element is
   still being copied in). The output is untouched unless 0. A null queue or
   element gives 1. */
ZOV_API long lockfreequeue_pop(t_lockfreequeue *q, void *element);
/* Non-zero when the counters are equal (and for null). */
ZOV_API long lockfreequeue_isempty(t_lockfreequeue *q);
/* Releases the element buffer and the queue itself; nothing for null. */
ZOV_API void lockfreequeue_free(t_lockfreequeue *q);

ZOV_EXTERN_C_END

#ifdef __cplusplus
static_assert(sizeof(t_lockfreequeue) == 40, "two counters, three longs and the buffer");
#endif

#endif
