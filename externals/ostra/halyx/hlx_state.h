/* The shared state tree: object nodes (mirrored boxes) and below them
 * parameter nodes, numbered by uid so both ends of a link hold the same tree
 * node for node. Every creation, removal and parameter change is told to
 * the state's update listeners, which turn it into messages. */
#ifndef HLX_STATE_H
#define HLX_STATE_H

#include "hlx_atom.h"

#include <apr_hash.h>
#include <apr_pools.h>
#include <apr_thread_rwlock.h>
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { HLX_NODE_OBJECT = 0, HLX_NODE_PARAMETER = 1 };
/* Parameter flags. */
enum { HLX_PARAM_UDP = 1, HLX_PARAM_ORDERED = 2, HLX_PARAM_NO_FORWARD = 4 };

typedef struct HLXState HLXState;
typedef struct HLXStateNode HLXStateNode;

/* The context argument carries nothing a count function may use. */
typedef int32_t (*HLXParamCountFunc)(HLXState *state, HLXStateNode *parent, HLXStateNode *node, void *context);
typedef void (*HLXParamValuesFunc)(HLXState *state, HLXStateNode *parent, HLXStateNode *node, int32_t count,
                                   HLXAtom *atoms);
typedef void (*HLXParamSetFunc)(HLXState *state, HLXStateNode *parent, HLXStateNode *node, int32_t count,
                                const HLXAtom *atoms);

typedef struct HLXParameterRecord {
    uint64_t modificationCount;
    int64_t *lastModificationByOrigin; /* -1 where none */
    size_t origins;
    int beingSet; /* a change from the network is being applied */
    pthread_mutex_t mutex; /* guards the fields above */
    HLXParamCountFunc count;
    HLXParamValuesFunc values;
    HLXParamSetFunc set;
    int flags;
} HLXParameterRecord;

struct HLXStateNode {
    int64_t uid;
    int kind;
    char *cls;
    size_t clsLength;
    char *id;
    size_t idLength;
    void *userData;
    int stale;
    uint64_t creationSequence;
    HLXStateNode *parent;
    HLXStateNode **children; /* in order of creation */
    size_t childCount;
    size_t childCapacity;
    apr_hash_t *parameterIds;
    apr_pool_t *parameterIdsPool;
    HLXParameterRecord *param;
};

/* What the update listeners are told; the listener is the calls' first argument. */
typedef struct HLXStateListenerCalls {
    void (*added)(void *listener, uint64_t sequence, int64_t parent, int64_t uid, int kind, const char *cls,
                  const char *id, int flags);
    void (*deleted)(void *listener, uint64_t sequence, int64_t uid);
    void (*modified)(void *listener, int64_t uid, int64_t origin, uint64_t modification, int32_t count,
                     const HLXAtom *atoms);
} HLXStateListenerCalls;

typedef struct HLXStateListenerEntry {
    struct HLXStateListenerEntry *next;
    const HLXStateListenerCalls *calls;
    void *listener;
} HLXStateListenerEntry;

struct HLXState {
    apr_pool_t *pool;
    int64_t ownUid;
    int64_t highestUid;
    HLXStateNode **nodes; /* 0 .. highestUid */
    size_t capacity;
    HLXStateNode *root;
    int64_t *released; /* sorted largest first once a child is removed */
    size_t releasedCount;
    size_t releasedCapacity;
    uint64_t sequence;
    apr_thread_rwlock_t *lock;
    apr_hash_t *objectIds;
    apr_hash_t *classes;
    HLXStateListenerEntry *listeners;
};

HLXState *HLXState_Create(void);
void HLXState_Free(HLXState *state);
int HLXState_CreateObject(HLXState *state, int64_t parent, const char *cls, const char *id, void *userData,
                          int64_t *uid);
int HLXState_CreateParameter(HLXState *state, int64_t parent, const char *cls, const char *id,
                             HLXParamCountFunc count, HLXParamValuesFunc values, HLXParamSetFunc set, int flags,
                             void *userData, int64_t *uid);
int HLXState_CreateNodeWithUID(HLXState *state, int64_t parent, int64_t uid, int kind, const char *cls,
                               const char *id, HLXParamCountFunc count, HLXParamValuesFunc values,
                               HLXParamSetFunc set, int flags, void *userData, int64_t *outUid);
int HLXState_CreateNodeWithUIDNoLock(HLXState *state, int64_t parent, int64_t uid, int kind, const char *cls,
                                     const char *id, HLXParamCountFunc count, HLXParamValuesFunc values,
                                     HLXParamSetFunc set, int flags, void *userData, int64_t *outUid);
int HLXState_RemoveNode(HLXState *state, int64_t uid);
int HLXState_RemoveNodeNoLock(HLXState *state, int64_t uid);
void HLXState_Notify(HLXState *state, int64_t uid);
void HLXState_NotifyRemote(HLXState *state, int64_t uid, int64_t origin);
void HLXState_NotifyParam(HLXState *state, int64_t object, const char *id);
void HLXState_NotifyRemoteNoLock(HLXState *state, int64_t uid, int64_t origin);
int64_t HLXState_GetNodeByID(HLXState *state, const char *id);
int64_t HLXState_GetNamedParameter(HLXState *state, int64_t object, const char *id);
/* A shallow copy of the node's fields; uid -1 when there is none. */
void HLXState_GetNodeDataForID(HLXState *state, int64_t uid, HLXStateNode *out);
HLXStateNode *HLXState_GetNodeForUID(HLXState *state, int64_t uid);
void HLXState_AddUpdateListener(HLXState *state, const HLXStateListenerCalls *calls, void *listener);
void HLXState_RemoveUpdateListener(HLXState *state, void *listener);
int HLXState_IsEqualToState(HLXState *a, HLXState *b);
void HLXState_Print(HLXState *state);
size_t HLXState_SPrint(HLXState *state, char *buffer, size_t size);
size_t HLXState_PrintLen(HLXState *state);
size_t HLXState_SPrintTabbed(const HLXStateNode *node, int depth, char *buffer, size_t size);
int HLXState_CrashIfBoned(HLXState *state);

HLXStateNode *HLXStateNode_CreateObject(int64_t uid, const char *cls, const char *id, void *userData);
HLXStateNode *HLXStateNode_CreateParameter(int64_t uid, const char *cls, const char *id, HLXParamCountFunc count,
                                           HLXParamValuesFunc values, HLXParamSetFunc set, int flags,
                                           void *userData);
void HLXStateNode_AddChild(HLXStateNode *parent, HLXStateNode *child);
void HLXStateNode_Free(HLXStateNode *node);
/* Orders 64-bit integers from largest to smallest. */
int CompareIntPtrs(const void *a, const void *b);

#ifdef __cplusplus
}
#endif

#endif
