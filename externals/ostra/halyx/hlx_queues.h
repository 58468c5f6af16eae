/* Thread-safe queues of the protocol library, for many producers and one
 * consumer: first in first out, a priority heap, and a ring of reusable
 * objects. Pops take a time budget in microseconds for the lock. */
#ifndef HLX_QUEUES_H
#define HLX_QUEUES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HLXConcurrentQueue HLXConcurrentQueue;

HLXConcurrentQueue *HLXConcurrentQueue_Create(void);
void HLXConcurrentQueue_Free(HLXConcurrentQueue *queue);
void HLXConcurrentQueue_Push(HLXConcurrentQueue *queue, void *item);
void *HLXConcurrentQueue_Pop(HLXConcurrentQueue *queue, int64_t budget);
int HLXConcurrentQueue_IsEmpty(HLXConcurrentQueue *queue);

typedef struct HLXConcurrentPriorityQueue HLXConcurrentPriorityQueue;

HLXConcurrentPriorityQueue *HLXConcurrentPriorityQueue_Create(void);
void HLXConcurrentPriorityQueue_Free(HLXConcurrentPriorityQueue *queue);
/* Smallest priority first; ties keep the earlier item above. */
void HLXConcurrentPriorityQueue_Push(HLXConcurrentPriorityQueue *queue, void *item, int64_t priority);
void *HLXConcurrentPriorityQueue_Pop(HLXConcurrentPriorityQueue *queue, int64_t budget);
int HLXConcurrentPriorityQueue_IsEmpty(HLXConcurrentPriorityQueue *queue);

typedef void *(*HLXReuseConstructor)(void *data);
typedef void (*HLXReuseDestructor)(void *object, void *data);
typedef struct HLXReuseQueue HLXReuseQueue;

HLXReuseQueue *HLXReuseQueue_Create(size_t count, HLXReuseConstructor constructor, HLXReuseDestructor destructor,
                                    void *data);
void HLXReuseQueue_Free(HLXReuseQueue *queue);
void *HLXReuseQueue_Dequeue(HLXReuseQueue *queue);
/* 0, or -1 when the ring is already full. */
int HLXReuseQueue_Enqueue(HLXReuseQueue *queue, void *object);

#ifdef __cplusplus
}
#endif

#endif
