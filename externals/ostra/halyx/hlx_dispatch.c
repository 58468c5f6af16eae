/*
 * Passes items to a worker through two queues and wakes it once per batch. Each push queues its
 * item first and then calls wake_once, which calls the wake function only if no wake-up is
 * pending. The worker calls HLXMessageDispatch_BeginWork, pops, and ends with
 * HLXMessageDispatch_FinishWork, which sends another wake-up if items are left or came in
 * meanwhile.
 */
#include "hlx_dispatch.h"

#include "hlx_queues.h"

#include <stdatomic.h>
#include <stdlib.h>

struct HLXMessageDispatch {
    HLXConcurrentPriorityQueue *priority;
    HLXConcurrentQueue *fifo;
    HLXWakeFunc wake;
    void *data;
    atomic_llong work;    /* the addition count when work began, -1 outside */
    atomic_int pending;   /* a wake-up was sent and not yet worked off */
    atomic_llong added;
};

HLXMessageDispatch *HLXMessageDispatch_Create(HLXWakeFunc wake, void *data)
{
    HLXMessageDispatch *dispatch = calloc(1, sizeof *dispatch);
    dispatch->priority = HLXConcurrentPriorityQueue_Create();
    dispatch->fifo = HLXConcurrentQueue_Create();
    dispatch->wake = wake;
    dispatch->data = data;
    atomic_store(&dispatch->work, -1);
    return dispatch;
}

void HLXMessageDispatch_Free(HLXMessageDispatch *dispatch)
{
    if (!dispatch)
        return;
    HLXConcurrentPriorityQueue_Free(dispatch->priority);
    HLXConcurrentQueue_Free(dispatch->fifo);
    free(dispatch);
}

static void wake_once(HLXMessageDispatch *dispatch)
{
    if (!dispatch->wake)
        return;
    atomic_fetch_add(&dispatch->added, 1);
    int expected = 0;
    /* Only the thread that turns pending from 0 to 1 calls wake; the others rely on that wake-up
       still being worked off. */
    if (atomic_compare_exchange_strong(&dispatch->pending, &expected, 1))
        dispatch->wake(dispatch->data);
}

void HLXMessageDispatch_PushMessage(HLXMessageDispatch *dispatch, void *item)
{
    HLXConcurrentQueue_Push(dispatch->fifo, item);
    wake_once(dispatch);
}

void HLXMessageDispatch_PushPriorityMessage(HLXMessageDispatch *dispatch, void *item, int64_t priority)
{
    HLXConcurrentPriorityQueue_Push(dispatch->priority, item, priority);
    wake_once(dispatch);
}

void HLXMessageDispatch_BeginWork(HLXMessageDispatch *dispatch)
{
    atomic_store(&dispatch->work, atomic_load(&dispatch->added));
}

void *HLXMessageDispatch_PopMessage(HLXMessageDispatch *dispatch, int64_t budget)
{
    if (atomic_load(&dispatch->work) == -1)
        return NULL;
    return HLXConcurrentQueue_Pop(dispatch->fifo, budget);
}

void *HLXMessageDispatch_PopPriorityMessage(HLXMessageDispatch *dispatch, int64_t budget)
{
    if (atomic_load(&dispatch->work) == -1)
        return NULL;
    return HLXConcurrentPriorityQueue_Pop(dispatch->priority, budget);
}

int HLXMessageDispatch_IsEmpty(HLXMessageDispatch *dispatch)
{
    return HLXConcurrentQueue_IsEmpty(dispatch->fifo);
}

int HLXMessageDispatch_IsPriorityEmpty(HLXMessageDispatch *dispatch)
{
    return HLXConcurrentPriorityQueue_IsEmpty(dispatch->priority);
}

void HLXMessageDispatch_FinishWork(HLXMessageDispatch *dispatch)
{
    /* pending is cleared before the checks: a later push sends its own wake-up, and an earlier one
       shows in added or in the queues. If work began at 3 and a push made it 4, the worker is
       woken again even with both queues empty. */
    const long long began = atomic_exchange(&dispatch->work, -1);
    atomic_store(&dispatch->pending, 0);
    const int more = atomic_load(&dispatch->added) != began || !HLXMessageDispatch_IsEmpty(dispatch) ||
                     !HLXMessageDispatch_IsPriorityEmpty(dispatch);
    if (more)
        wake_once(dispatch);
}
