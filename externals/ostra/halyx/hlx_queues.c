/*
 * Provides three containers that hold caller-supplied pointers. The FIFO and the priority queue
 * are shared between threads: a mutex guards their structure, and an atomic count lets a reader
 * see that they are empty without locking. Their pushes wait for the lock as long as it takes,
 * while pops give up after a time budget. The reuse queue is a ring of objects made up front, to
 * be taken out and put back, and has no locking of its own.
 */
#include "hlx_queues.h"

#include "hlx_buffers.h"
#include "hlx_log.h"

#include <apr_pools.h>
#include <apr_thread_mutex.h>
#include <apr_thread_proc.h>
#include <apr_time.h>
#include <stdatomic.h>
#include <stdlib.h>

/* Tries the lock until it is had or the budget is spent: 1 when held. */
static int lock_within(apr_thread_mutex_t *mutex, int64_t budget, const char *failure)
{
    // The budget is in microseconds, the unit of apr_time_t. The lock is tried before the clock is
    // checked, so a zero budget still gets an attempt. Running out of time returns 0 silently;
    // only a real error is logged.
    const apr_time_t begin = apr_time_now();
    for (;;) {
        const apr_status_t rv = apr_thread_mutex_trylock(mutex);
        if (rv == APR_SUCCESS)
            return 1;
        if (!APR_STATUS_IS_EBUSY(rv)) {
            char text[256];
            HLXError_Log(0, failure, rv, HLXStrError(rv, text, sizeof text));
            return 0;
        }
        if (apr_time_now() - begin > budget)
            return 0;
        apr_thread_yield();
    }
}

typedef struct queue_node {
    struct queue_node *prev;
    struct queue_node *next;
    void *item;
} queue_node;

// A circular list: the sentinel's next is the head and its prev is the tail. An empty queue's
// sentinel points to itself, so linking and unlinking need no null checks.
struct HLXConcurrentQueue {
    apr_pool_t *pool;
    apr_thread_mutex_t *mutex;
    queue_node sentinel;
    atomic_long count;
};

HLXConcurrentQueue *HLXConcurrentQueue_Create(void)
{
    HLXConcurrentQueue *queue = calloc(1, sizeof *queue);
    apr_pool_create(&queue->pool, NULL);
    apr_thread_mutex_create(&queue->mutex, APR_THREAD_MUTEX_DEFAULT, queue->pool);
    queue->sentinel.prev = queue->sentinel.next = &queue->sentinel;
    return queue;
}

// Frees the nodes but not the items still queued, which remain the caller's. No other thread may
// be using the queue by then.
void HLXConcurrentQueue_Free(HLXConcurrentQueue *queue)
{
    if (!queue)
        return;
    for (queue_node *n = queue->sentinel.next; n != &queue->sentinel;) {
        queue_node *next = n->next;
        free(n);
        n = next;
    }
    // The mutex was created from this pool and goes with it.
    apr_pool_destroy(queue->pool);
    free(queue);
}

void HLXConcurrentQueue_Push(HLXConcurrentQueue *queue, void *item)
{
    queue_node *node = malloc(sizeof *node);
    node->item = item;
    node->next = &queue->sentinel;
    apr_thread_mutex_lock(queue->mutex);
    node->prev = queue->sentinel.prev;
    queue->sentinel.prev->next = node;
    queue->sentinel.prev = node;
    // Counted only once the node is fully linked, because HLXConcurrentQueue_Pop trusts the count
    // when it skips the lock.
    atomic_fetch_add(&queue->count, 1);
    apr_thread_mutex_unlock(queue->mutex);
}

// The queue must not be empty, or this would unlink the sentinel itself. The caller either holds
// the lock or has seen more than one element.
static void *unlink_head(HLXConcurrentQueue *queue)
{
    queue_node *head = queue->sentinel.next;
    queue->sentinel.next = head->next;
    head->next->prev = &queue->sentinel;
    void *item = head->item;
    free(head);
    atomic_fetch_sub(&queue->count, 1);
    return item;
}

// For one consumer thread at a time: two of them on the unlocked path could take the same head.
// NULL can mean empty, out of time or a lock error, so a NULL item can't be told apart from these.
void *HLXConcurrentQueue_Pop(HLXConcurrentQueue *queue, int64_t budget)
{
    const long count = atomic_load(&queue->count);
    if (count == 0)
        return NULL;
    // With more than one element the head is the consumer's alone: producers
    // only touch the tail. The last one is shared with them, so take the lock.
    if (count > 1)
        return unlink_head(queue);
    if (!lock_within(queue->mutex, budget, "Something terrible happened: %d %s\n"))
        return NULL;
    void *item = atomic_load(&queue->count) > 0 ? unlink_head(queue) : NULL;
    apr_thread_mutex_unlock(queue->mutex);
    return item;
}

int HLXConcurrentQueue_IsEmpty(HLXConcurrentQueue *queue)
{
    return atomic_load(&queue->count) == 0;
}

typedef struct heap_pair {
    void *item;
    int64_t priority;
} heap_pair;

// A binary min-heap in an array: the children of i are at 2i + 1 and 2i + 2, and no parent has a
// higher priority number than its children. The lowest number therefore comes out first.
struct HLXConcurrentPriorityQueue {
    apr_pool_t *pool;
    apr_thread_mutex_t *mutex;
    heap_pair *pairs;
    size_t count;
    size_t capacity;
    atomic_long size; /* count, readable without the lock */
};

HLXConcurrentPriorityQueue *HLXConcurrentPriorityQueue_Create(void)
{
    HLXConcurrentPriorityQueue *queue = calloc(1, sizeof *queue);
    apr_pool_create(&queue->pool, NULL);
    apr_thread_mutex_create(&queue->mutex, APR_THREAD_MUTEX_DEFAULT, queue->pool);
    queue->capacity = 16;
    queue->pairs = malloc(queue->capacity * sizeof *queue->pairs);
    return queue;
}

void HLXConcurrentPriorityQueue_Free(HLXConcurrentPriorityQueue *queue)
{
    if (!queue)
        return;
    free(queue->pairs);
    apr_pool_destroy(queue->pool);
    free(queue);
}

void HLXConcurrentPriorityQueue_Push(HLXConcurrentPriorityQueue *queue, void *item, int64_t priority)
{
    apr_thread_mutex_lock(queue->mutex);
    // Grows one slot early: with capacity 16, the push that finds 15 pairs doubles it to 32.
    if (queue->count + 1 >= queue->capacity) {
        queue->capacity *= 2;
        queue->pairs = realloc(queue->pairs, queue->capacity * sizeof *queue->pairs);
    }
    size_t i = queue->count++;
    queue->pairs[i] = (heap_pair){item, priority};
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        // Moves the new pair up until its parent is no larger. Pushing 3 onto a heap holding just
        // 5 swaps them. Equal priorities stay put, but that doesn't make the heap first-in
        // first-out: of A, B and C with the same priority, C comes out before B.
        if (queue->pairs[parent].priority <= queue->pairs[i].priority)
            break;
        const heap_pair t = queue->pairs[parent];
        queue->pairs[parent] = queue->pairs[i];
        queue->pairs[i] = t;
        i = parent;
    }
    atomic_store(&queue->size, (long)queue->count);
    apr_thread_mutex_unlock(queue->mutex);
}

// The heap is changed only under the lock, so several consumers may pop at once. NULL stands for
// empty, out of time or a lock error alike.
void *HLXConcurrentPriorityQueue_Pop(HLXConcurrentPriorityQueue *queue, int64_t budget)
{
    if (atomic_load(&queue->size) == 0)
        return NULL;
    if (!lock_within(queue->mutex, budget, "HLXConcurrentPriorityQueue: Something terrible happened: %d %s\n"))
        return NULL;
    void *item = NULL;
    // Checked again because another consumer may have emptied the heap while this one waited for
    // the lock.
    if (queue->count > 0) {
        item = queue->pairs[0].item;
        // The last pair fills the hole at the root, then sinks below its smaller child until order
        // is restored. With priorities 1, 4, 2, 9, removing 1 gives 9, 4, 2, and one swap makes it
        // 2, 4, 9.
        queue->pairs[0] = queue->pairs[--queue->count];
        size_t i = 0;
        for (;;) {
            const size_t left = 2 * i + 1, right = left + 1;
            size_t smallest = i;
            if (left < queue->count && queue->pairs[left].priority < queue->pairs[smallest].priority)
                smallest = left;
            if (right < queue->count && queue->pairs[right].priority < queue->pairs[smallest].priority)
                smallest = right;
            if (smallest == i)
                break;
            const heap_pair t = queue->pairs[smallest];
            queue->pairs[smallest] = queue->pairs[i];
            queue->pairs[i] = t;
            i = smallest;
        }
        atomic_store(&queue->size, (long)queue->count);
    }
    apr_thread_mutex_unlock(queue->mutex);
    return item;
}

int HLXConcurrentPriorityQueue_IsEmpty(HLXConcurrentPriorityQueue *queue)
{
    return atomic_load(&queue->size) == 0;
}

// taken and put are running totals that are only reduced to a slot by the mask: with 8 slots,
// total 9 means slot 1. Their difference is the number of objects available, which tells full from
// empty without a spare slot.
struct HLXReuseQueue {
    size_t count; /* a power of two */
    size_t mask;
    uint64_t taken;
    uint64_t put;
    void **ring;
    void **made; /* what the constructor made, for the destructor */
    HLXReuseDestructor destructor;
    void *data;
};

HLXReuseQueue *HLXReuseQueue_Create(size_t count, HLXReuseConstructor constructor, HLXReuseDestructor destructor,
                                    void *data)
{
    HLXReuseQueue *queue = calloc(1, sizeof *queue);
    queue->count = hlx_next_power_of_two(count);
    queue->mask = queue->count - 1;
    // The ring starts full, so nothing can be enqueued until something has been dequeued.
    queue->put = queue->count;
    queue->ring = calloc(queue->count, sizeof *queue->ring);
    queue->made = calloc(queue->count, sizeof *queue->made);
    queue->destructor = destructor;
    queue->data = data;
    for (size_t i = 0; i < queue->count; ++i)
        queue->ring[i] = queue->made[i] = constructor ? constructor(data) : NULL;
    return queue;
}

// Destroys what the constructor made, including objects that are still out, so those must not be
// used afterwards. Other objects that were enqueued are not destroyed.
void HLXReuseQueue_Free(HLXReuseQueue *queue)
{
    if (!queue)
        return;
    for (size_t i = 0; i < queue->count; ++i)
        if (queue->destructor)
            queue->destructor(queue->made[i], queue->data);
    free(queue->made);
    free(queue->ring);
    free(queue);
}

// Returns NULL when everything is out; no new object is made. Calls from several threads need a
// lock around them, here and in HLXReuseQueue_Enqueue.
void *HLXReuseQueue_Dequeue(HLXReuseQueue *queue)
{
    if (queue->taken == queue->put)
        return NULL;
    return queue->ring[queue->taken++ & queue->mask];
}

int HLXReuseQueue_Enqueue(HLXReuseQueue *queue, void *object)
{
    // Refuses an object when the ring is full, which would otherwise overwrite one not yet taken.
    // On -1 the object stays with the caller.
    if (queue->put - queue->taken >= queue->count)
        return -1;
    queue->ring[queue->put++ & queue->mask] = object;
    return 0;
}
