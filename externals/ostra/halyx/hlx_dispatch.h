/* The main-thread queue of an endpoint: items from any thread, a priority
 * lane and an ordinary one, and a wake-up call that reaches the owner once
 * per batch however many items arrive. */
#ifndef HLX_DISPATCH_H
#define HLX_DISPATCH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*HLXWakeFunc)(void *data);
typedef struct HLXMessageDispatch HLXMessageDispatch;

HLXMessageDispatch *HLXMessageDispatch_Create(HLXWakeFunc wake, void *data);
void HLXMessageDispatch_Free(HLXMessageDispatch *dispatch);
void HLXMessageDispatch_PushMessage(HLXMessageDispatch *dispatch, void *item);
void HLXMessageDispatch_PushPriorityMessage(HLXMessageDispatch *dispatch, void *item, int64_t priority);
void HLXMessageDispatch_BeginWork(HLXMessageDispatch *dispatch);
/* None outside BeginWork .. FinishWork. */
void *HLXMessageDispatch_PopMessage(HLXMessageDispatch *dispatch, int64_t budget);
void *HLXMessageDispatch_PopPriorityMessage(HLXMessageDispatch *dispatch, int64_t budget);
int HLXMessageDispatch_IsEmpty(HLXMessageDispatch *dispatch);
int HLXMessageDispatch_IsPriorityEmpty(HLXMessageDispatch *dispatch);
void HLXMessageDispatch_FinishWork(HLXMessageDispatch *dispatch);

#ifdef __cplusplus
}
#endif

#endif
