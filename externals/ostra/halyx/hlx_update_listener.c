/*
 * Encodes node creations, removals and parameter changes as indexed call messages and sends them
 * to a connection set. State notifications build a message and hand it to
 * HLXStateUpdateListener_HandleOSCMessage, which either writes it at once or adds it to the
 * pending bundle. The thread in bundle_proc waits for such a bundle, lets it fill, detaches it and
 * writes it out. Where both are needed, pendingLock is taken before wakeMutex, and new code must
 * keep that order. A listener's thread runs from creation, but state changes reach it only after
 * registration.
 */
#include "hlx_update_listener.h"

#include "hlx_endpoint.h"
#include "hlx_log.h"

#include <apr_thread_proc.h>
#include <apr_time.h>
#include <stdlib.h>
#include <string.h>

/* One listener serves one network, TCP or UDP, and owns its thread, pool, buffer store and pending
   bundle; the state and the connection set are borrowed. */
struct HLXStateUpdateListener {
    HLXState *state;
    int mask;
    int network;
    HLXConnectionSet *connections;
    void *owner;
    HLXPreallocatedStore *store;
    HLXOSCBundle *pending;
    /* published rises by one for each new pending bundle and taken catches up when the thread
       detaches it, so the two differ exactly while a bundle waits. Both are changed with
       pendingLock and wakeMutex held, so holding either is enough to read them. */
    uint64_t published;
    uint64_t taken;
    apr_pool_t *pool;
    apr_thread_mutex_t *pendingLock;
    apr_thread_mutex_t *serialiseLock;
    apr_thread_mutex_t *wakeMutex;
    apr_thread_cond_t *wakeCond;
    int running;
    apr_thread_t *thread;
};

/* Writes the most significant byte first, whatever the machine's byte order: 0x0102 puts 1 in
   to[6] and 2 in to[7]. */
static void put_be64(uint8_t *to, uint64_t v)
{
    for (int i = 7; i >= 0; --i) {
        to[i] = (uint8_t)v;
        v >>= 8;
    }
}

/* A missing class or id travels as an empty string and an object's flags as 0, so the message has
   the same seven arguments for both kinds of node. */
HLXOSCMessage *HLXCreateAddedMsg(uint64_t sequence, int64_t parent, int64_t uid, int kind, const char *cls,
                                 const char *id, int flags)
{
    HLXOSCMessage *m = HLXCreateIndexedFunctionCallMsg(HLX_SHARED_NODE_ADDED, NULL);
    HLXOSCMessage_AddInt64(m, (int64_t)sequence);
    HLXOSCMessage_AddInt64(m, parent);
    HLXOSCMessage_AddInt64(m, uid);
    HLXOSCMessage_AddInt64(m, kind);
    HLXOSCMessage_AddString(m, cls ? cls : "");
    HLXOSCMessage_AddString(m, id ? id : "");
    HLXOSCMessage_AddInt64(m, kind == HLX_NODE_PARAMETER ? flags : 0);
    return m;
}

HLXOSCMessage *HLXCreateRemovedMsg(uint64_t sequence, int64_t uid)
{
    HLXOSCMessage *m = HLXCreateIndexedFunctionCallMsg(HLX_SHARED_NODE_DELETED, NULL);
    HLXOSCMessage_AddInt64(m, (int64_t)sequence);
    HLXOSCMessage_AddInt64(m, uid);
    return m;
}

/* The five integers put in first are the ones HLXEndpoint_HandleModifiedMessage insists on; the
   values follow them, and there may be none. */
HLXOSCMessage *HLXCreateModifiedMsg(int64_t modification, int64_t uid, int64_t origin, int64_t time,
                                    int64_t creation, int32_t count, const HLXAtom *atoms)
{
    HLXOSCMessage *m = HLXCreateIndexedFunctionCallMsg(HLX_SHARED_NODE_MODIFIED, NULL);
    HLXOSCMessage_AddInt64(m, modification);
    HLXOSCMessage_AddInt64(m, uid);
    HLXOSCMessage_AddInt64(m, origin);
    HLXOSCMessage_AddInt64(m, time);
    HLXOSCMessage_AddInt64(m, creation);
    if (count > 0 && atoms)
        HLXAddArgsToMsg(m, count, atoms, 0);
    return m;
}

/* Overwrites the encoded bytes in place, so the message keeps its length and layout. The creation
   sequence, strings and blobs stay as they were, and a number is replaced only where the message
   and the new atom have the same type. Surplus atoms are ignored. */
void HLXUpdateModifiedMsg(HLXOSCMessage *m, int64_t modification, int64_t uid, int64_t origin, int64_t time,
                          int32_t count, const HLXAtom *atoms)
{
    if (!m || !m->isMutable || m->tagCount < 6)
        return;
    const int64_t fields[4] = {modification, uid, origin, time};
    for (int i = 0; i < 4; ++i)
        if (m->tags[i + 1] == 'h')
            put_be64(m->argLocations[i + 1], (uint64_t)fields[i]);
    for (int32_t i = 0; i < count && 6 + i < m->tagCount; ++i) {
        const char tag = m->tags[6 + i];
        if (tag == 'h' && atoms[i].tag == 'h') {
            put_be64(m->argLocations[6 + i], (uint64_t)atoms[i].value.i);
        } else if (tag == 'd' && atoms[i].tag == 'd') {
            /* Copies the bit pattern of the double; a cast would convert its value to an integer. */
            uint64_t bits;
            memcpy(&bits, &atoms[i].value.d, 8);
            put_be64(m->argLocations[6 + i], bits);
        }
    }
}

static uint64_t now_word(void)
{
    hlx_timetag t;
    hlx_timetag_now(&t);
    return (uint64_t)t.fraction << 32 | t.seconds;
}

/* A change to a parameter flagged HLX_PARAM_UDP, on a UDP listener, is written immediately on the
   calling thread and skips the bundle; everything else is queued. The callers here hold the
   state's lock, which the node lookup relies on. The lock argument has no effect. */
void HLXStateUpdateListener_HandleOSCMessage(HLXStateUpdateListener *l, HLXOSCMessage *m, int event, int64_t uid,
                                             int lock)
{
    (void)lock;
    if (event == HLX_UPDATE_MODIFIED && l->network == kHLXUDP) {
        HLXStateNode *node = HLXState_GetNodeForUID(l->state, uid);
        if (node && node->param && (node->param->flags & HLX_PARAM_UDP)) {
            size_t length = HLXOSCMessage_GetLength(m);
            uint8_t stack[HLX_UPDATE_BUFFER_SIZE];
            uint8_t *bytes = length <= sizeof stack ? stack : malloc(length);
            HLXOSCMessage_Serialize(m, bytes, &length);
            HLXConnectionSet_Write(l->connections, bytes, length, l->network);
            if (bytes != stack)
                free(bytes);
            return;
        }
    }
    apr_thread_mutex_lock(l->pendingLock);
    /* Only the message that opens a bundle raises published and wakes the thread. Those arriving
       before the thread detaches it simply join. */
    if (!l->pending || l->published == l->taken) {
        l->pending = HLXOSCBundle_Create(now_word());
        apr_thread_mutex_lock(l->wakeMutex);
        ++l->published;
        apr_thread_cond_signal(l->wakeCond);
        apr_thread_mutex_unlock(l->wakeMutex);
    }
    HLXOSCBundle_AddMessage(l->pending, m);
    apr_thread_mutex_unlock(l->pendingLock);
}

static void *APR_THREAD_FUNC bundle_proc(apr_thread_t *thread, void *data)
{
    (void)thread;
    HLXStateUpdateListener *l = data;
    for (;;) {
        apr_thread_mutex_lock(l->wakeMutex);
        /* The condition is tested again after each wakeup, as a wait can end without a signal or
           after its one second limit. */
        while (l->running && l->published == l->taken)
            apr_thread_cond_timedwait(l->wakeCond, l->wakeMutex, 1000000);
        const int running = l->running;
        apr_thread_mutex_unlock(l->wakeMutex);
        if (!running)
            break;
        /* Sleeps with no lock held, so that further messages can join the bundle meanwhile. */
        apr_sleep(HLX_UPDATE_GATHER_US);
        apr_thread_mutex_lock(l->pendingLock);
        /* Detaching the bundle and levelling the counters happen under one hold of pendingLock, so
           a message goes either into this bundle or into a fresh one that wakes the thread again. */
        HLXOSCBundle *bundle = l->pending;
        l->pending = NULL;
        apr_thread_mutex_lock(l->wakeMutex);
        l->taken = l->published;
        apr_thread_mutex_unlock(l->wakeMutex);
        apr_thread_mutex_unlock(l->pendingLock);
        if (!bundle)
            continue;
        apr_thread_mutex_lock(l->serialiseLock);
        size_t length = 0;
        /* The first pass, without a buffer, only yields the length needed to choose one. */
        HLXOSCBundle_Serialize(bundle, NULL, &length);
        HLXByteBuffer *buffer = HLXPreallocatedStore_BorrowBuffer(l->store, length);
        const int borrowed = buffer != NULL;
        /* When the store lends no buffer, one of the right size is made for this bundle and freed
           after the write. */
        if (!buffer)
            buffer = HLXByteBuffer_Create(length);
        HLXOSCBundle_Serialize(bundle, buffer->bytes, &length);
        HLXOSCBundle_Free(bundle);
        apr_thread_mutex_unlock(l->serialiseLock);
        HLXConnectionSet_Write(l->connections, buffer->bytes, length, l->network);
        if (borrowed)
            HLXPreallocatedStore_ReturnBuffer(l->store);
        else
            HLXByteBuffer_Free(buffer);
    }
    return NULL;
}

HLXStateUpdateListener *HLXStateUpdateListener_Create(HLXState *state, int mask, int network,
                                                      HLXConnectionSet *connections)
{
    if (network != kHLXTCP && network != kHLXUDP) {
        HLXError_Log(1, "HLXStateUpdateListener_Create: Can't make state listener, network protocol must be one of "
                        "kHLXTCP and kHLXUDP (it can't be both)\n");
        return NULL;
    }
    HLXStateUpdateListener *l = calloc(1, sizeof *l);
    l->state = state;
    l->mask = mask;
    l->network = network;
    l->connections = connections;
    l->store = HLXPreallocatedStore_Create(HLX_UPDATE_BUFFER_SIZE, HLX_UPDATE_BUFFERS);
    apr_pool_create(&l->pool, NULL);
    apr_thread_mutex_create(&l->pendingLock, APR_THREAD_MUTEX_DEFAULT, l->pool);
    apr_thread_mutex_create(&l->serialiseLock, APR_THREAD_MUTEX_DEFAULT, l->pool);
    apr_thread_mutex_create(&l->wakeMutex, APR_THREAD_MUTEX_DEFAULT, l->pool);
    apr_thread_cond_create(&l->wakeCond, l->pool);
    /* Must be set before the thread starts, since bundle_proc leaves its loop on finding it 0. */
    l->running = 1;
    apr_thread_create(&l->thread, NULL, bundle_proc, l, l->pool);
    return l;
}

/* Entries are matched by position, so they must keep the order added, deleted, modified of
   HLXStateListenerCalls. */
static const HLXStateListenerCalls listener_calls = {
    HLXStateUpdateListener_HandleAddedNode,
    HLXStateUpdateListener_HandleDeletedNode,
    HLXStateUpdateListener_HandleModifiedNode,
};

void HLXStateUpdateListener_Register(HLXStateUpdateListener *l)
{
    if (l)
        HLXState_AddUpdateListener(l->state, &listener_calls, l);
}

void HLXStateUpdateListener_SetEventTypes(HLXStateUpdateListener *l, int mask)
{
    /* The mask is atomic because it can be changed while other threads test it; it orders no other
       data. */
    if (l)
        __atomic_store_n(&l->mask, mask, __ATOMIC_RELAXED);
}

/* A null listener reports no events, so a caller testing for a bit, as forward does, skips it
   without a separate check. */
int HLXStateUpdateListener_GetEventTypes(HLXStateUpdateListener *l)
{
    return l ? __atomic_load_n(&l->mask, __ATOMIC_RELAXED) : 0;
}

/* Stops and joins the thread before releasing anything it uses. The listener is not taken off the
   state's list here, so that must be done first. A bundle the thread has not detached by then is
   dropped unsent. */
void HLXStateUpdateListener_Free(HLXStateUpdateListener *l)
{
    if (!l)
        return;
    apr_thread_mutex_lock(l->wakeMutex);
    l->running = 0;
    apr_thread_cond_signal(l->wakeCond);
    apr_thread_mutex_unlock(l->wakeMutex);
    apr_status_t rv;
    if (apr_thread_join(&rv, l->thread) != APR_SUCCESS)
        HLXError_Log(0, "HLXStateUpdateListener_Free: Error joining listening thread\n");
    HLXOSCBundle_Free(l->pending);
    HLXPreallocatedStore_Free(l->store);
    apr_pool_destroy(l->pool);
    free(l);
}

/* State notifications; the state's lock is held. */

static int64_t modification_for_origin_zero(HLXStateNode *node)
{
    HLXParameterRecord *p = node->param;
    pthread_mutex_lock(&p->mutex);
    /* Prefers the newest number stored in slot 0 and falls back on the node's own count: a slot
       holding 9 gives 9, while a slot at -1 with a count of 4 gives 4. */
    const int64_t n = p->origins > 0 && p->lastModificationByOrigin[0] >= 0 ? p->lastModificationByOrigin[0]
                                                                             : (int64_t)p->modificationCount;
    pthread_mutex_unlock(&p->mutex);
    return n;
}

/* Queues the added message first and then, for a parameter that has values, a second message with
   its current ones, so a new node does not wait for its next change. Only the HLX_UPDATE_ADDED bit
   is tested, so these values go out even if the mask lacks HLX_UPDATE_MODIFIED. */
void HLXStateUpdateListener_HandleAddedNode(void *listener, uint64_t sequence, int64_t parent, int64_t uid, int kind,
                                            const char *cls, const char *id, int flags)
{
    HLXStateUpdateListener *l = listener;
    if (!(HLXStateUpdateListener_GetEventTypes(l) & HLX_UPDATE_ADDED))
        return;
    HLXOSCMessage *m = HLXCreateAddedMsg(sequence, parent, uid, kind, cls, id, flags);
    HLXStateUpdateListener_HandleOSCMessage(l, m, HLX_UPDATE_ADDED, uid, 0);
    HLXOSCMessage_Release(m);
    HLXStateNode *node = HLXState_GetNodeForUID(l->state, uid);
    if (kind != HLX_NODE_PARAMETER || !node || !node->param || !node->param->count)
        return;
    HLXParameterRecord *p = node->param;
    const int32_t count = p->count(l->state, node->parent, node, NULL);
    if (count <= 0)
        return;
    HLXAtom stack[16];
    /* Up to 16 values fit on the stack; 17 or more are allocated and freed at the end. */
    HLXAtom *atoms = count <= 16 ? stack : malloc((size_t)count * sizeof *atoms);
    /* Cleared because the values function may be absent or leave some atoms unfilled. */
    memset(atoms, 0, (size_t)count * sizeof *atoms);
    if (p->values)
        p->values(l->state, node->parent, node, count, atoms);
    HLXOSCMessage *start = HLXCreateModifiedMsg(modification_for_origin_zero(node), uid, 0, apr_time_now(),
                                                (int64_t)node->creationSequence, count, atoms);
    /* A starting message has the layout of a modified one, so only the call index in argument 0
       has to be replaced. */
    put_be64(start->argLocations[0], HLX_SHARED_NODE_STARTING);
    HLXStateUpdateListener_HandleOSCMessage(l, start, HLX_UPDATE_MODIFIED, uid, 0);
    HLXOSCMessage_Release(start);
    if (atoms != stack)
        free(atoms);
}

void HLXStateUpdateListener_HandleDeletedNode(void *listener, uint64_t sequence, int64_t uid)
{
    HLXStateUpdateListener *l = listener;
    if (!(HLXStateUpdateListener_GetEventTypes(l) & HLX_UPDATE_DELETED))
        return;
    HLXOSCMessage *m = HLXCreateRemovedMsg(sequence, uid);
    HLXStateUpdateListener_HandleOSCMessage(l, m, HLX_UPDATE_DELETED, uid, 0);
    HLXOSCMessage_Release(m);
}

void HLXStateUpdateListener_HandleModifiedNode(void *listener, int64_t uid, int64_t origin, uint64_t modification,
                                               int32_t count, const HLXAtom *atoms)
{
    HLXStateUpdateListener *l = listener;
    if (!(HLXStateUpdateListener_GetEventTypes(l) & HLX_UPDATE_MODIFIED))
        return;
    /* The node is needed for its creation sequence, by which the receiver tells it from an earlier
       node with the same uid. */
    HLXStateNode *node = HLXState_GetNodeForUID(l->state, uid);
    if (!node)
        return;
    HLXOSCMessage *m = HLXCreateModifiedMsg((int64_t)modification, uid, origin, apr_time_now(),
                                            (int64_t)node->creationSequence, count, atoms);
    HLXStateUpdateListener_HandleOSCMessage(l, m, HLX_UPDATE_MODIFIED, uid, 0);
    HLXOSCMessage_Release(m);
}
