/* The living side of an endpoint: creation, adopted connections and their
 * uids, the two reader threads with the health check, the ping thread and
 * the shared functions that keep a link working. */
#include "hlx_endpoint.h"

#include "hlx_log.h"
#include "hlx_update_listener.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void hlx_endpoint_add_call_functions(HLXEndpoint *e);
void hlx_endpoint_free_tables(HLXEndpoint *e);
void hlx_endpoint_free_waiting(HLXDispatchTask *task);

static const char *const shared_names[HLX_SHARED_COUNT] = {
    "HLXSharedNodeAdded",          "HLXSharedNodeDeleted",         "HLXSharedNodeModified",
    "HLXSharedNodeStarting",       "HLXSharedCompareVersion",      "HLXSharedRegisterUDP",
    "HLXSharedEcho",               "HLXSharedPing",                "HLXSharedResynchronize",
    "HLXSharedTchuss",             "HLXSharedGetFunctionList",     "HLXSharedSetFuctionList",
    "HLXSharedSetIndexForFunction", "HLXSharedGetFunctionForIndex", "HLXSharedMainThreadDeferredFunc",
};

void HLXEndpoint_RaiseEvent(HLXEndpoint *e, int code, void *data)
{
    if (e->eventCallback)
        e->eventCallback(e, code, data, e->owner);
}

static void wake_owner(void *data)
{
    HLXEndpoint_RaiseEvent(data, HLX_EVENT_PROCESS, NULL);
}

HLXEndpoint *HLXEndpoint_Create(HLXEventFunc callback, void *owner)
{
    HLXEndpoint *e = calloc(1, sizeof *e);
    apr_pool_create(&e->pool, NULL);
    e->state = HLXState_Create();
    e->state->ownUid = -1;
    e->connections = HLXConnectionSet_Create();
    e->localsByName = apr_hash_make(e->pool);
    e->remoteByName = apr_hash_make(e->pool);
    apr_thread_mutex_create(&e->tableMutex, APR_THREAD_MUTEX_NESTED, e->pool);
    e->nextUid = 1;
    e->queue = HLXMessageDispatch_Create(wake_owner, e);
    e->eventCallback = callback;
    e->owner = owner;
    e->records = apr_hash_make(e->pool);
    apr_thread_rwlock_create(&e->recordsLock, e->pool);
    e->newestCreationSequence = -1;
    apr_thread_mutex_create(&e->pingMutex, APR_THREAD_MUTEX_DEFAULT, e->pool);
    apr_thread_cond_create(&e->pingCond, e->pool);
    e->sendpings = 1;
    e->echopings = 1;
    HLXEndpoint_AddFunction(e, "HLXSharedNodeModified", HLX_KIND_TRY_NETWORK, HLXEndpoint_HandleModifiedMessage,
                            NULL);
    HLXEndpoint_AddFunction(e, "HLXSharedNodeStarting", HLX_KIND_MAIN, HLXEndpoint_HandleModifiedMessage, NULL);
    HLXEndpoint_AddFunction(e, "HLXSharedEcho", HLX_KIND_NETWORK, HLXEndpoint_Echo, NULL);
    HLXEndpoint_AddFunction(e, "HLXSharedPing", HLX_KIND_NETWORK, HLXEndpoint_Ping, NULL);
    HLXEndpoint_AddFunction(e, "HLXSharedCompareVersion", HLX_KIND_NETWORK, HLXEndpoint_CompareVersion, NULL);
    HLXEndpoint_AddFunction(e, "HLXSharedRegisterUDP", HLX_KIND_NETWORK, HLXEndpoint_RegisterUDP, NULL);
    HLXEndpoint_AddFunction(e, "HLXSharedResynchronize", HLX_KIND_NETWORK, HLXEndpoint_Resynchronize, NULL);
    HLXEndpoint_AddFunction(e, "HLXSharedTchuss", HLX_KIND_NETWORK, HLXEndpoint_Tchuss, NULL);
    hlx_endpoint_add_call_functions(e);
    for (int i = 0; i < HLX_SHARED_COUNT; ++i)
        HLXEndpoint_AddRemoteFunction(e, shared_names[i]);
    for (int i = 0; i < HLX_SHARED_COUNT; ++i)
        HLXEndpoint_AssertFunctionMatch(e, shared_names[i], i);
    return e;
}

HLXState *HLXEndpoint_GetState(HLXEndpoint *e)
{
    return e ? e->state : NULL;
}

HLXConnectionRecord *HLXEndpoint_GetRecordNoLock(HLXEndpoint *e, HLXConnection *c)
{
    return apr_hash_get(e->records, &c, sizeof c);
}

int64_t HLXEndpoint_GetConnectionUID(HLXEndpoint *e, HLXConnection *c)
{
    apr_thread_rwlock_rdlock(e->recordsLock);
    HLXConnectionRecord *r = HLXEndpoint_GetRecordNoLock(e, c);
    const int64_t uid = r ? r->uid : -1;
    apr_thread_rwlock_unlock(e->recordsLock);
    return uid;
}

void HLXEndpoint_SetValidateOutgoingOSC(HLXEndpoint *e, int on)
{
    HLXError_Log(1, "HLXServer: Outgoing OSC Validation: %d\n", on);
    e->connections->validate = on;
}

void HLXEndpoint_AddConnection(HLXEndpoint *e, HLXConnection *c)
{
    if (!e || !c)
        return;
    HLXConnectionRecord *r = calloc(1, sizeof *r);
    r->connection = c;
    r->indexSize = 10;
    r->indexTable = calloc(r->indexSize, sizeof *r->indexTable);
    apr_thread_mutex_create(&r->mutex, APR_THREAD_MUTEX_NESTED, e->pool);
    r->roundTripTCP = -1.0;
    r->roundTripUDP = -1.0;
    r->reachable = 1;
    apr_thread_rwlock_wrlock(e->recordsLock);
    if (e->releasedCount > 0)
        r->uid = e->releasedUids[--e->releasedCount];
    else
        r->uid = e->nextUid++;
    /* The key is the record's own copy of the pointer. */
    apr_hash_set(e->records, &r->connection, sizeof r->connection, r);
    HLXError_Log(3, "HLXEndpoint_AddConnection, hostname %s port %d uid %d\n", c->remoteHost, (int)c->remotePort,
                 (int)r->uid);
    apr_thread_rwlock_unlock(e->recordsLock);
    HLXConnectionSet_Add(e->connections, c);
    HLXEndpoint_RaiseEvent(e, HLX_EVENT_ADOPTED, c);
    HLXAtom version;
    HLXAtom_SetString(&version, HLXVersion());
    HLXEndpoint_CallRemoteFunction(e, c, "HLXSharedCompareVersion", 1, &version);
}

static void reset_origin(HLXState *state, int64_t origin, int64_t value, int grow)
{
    apr_thread_rwlock_rdlock(state->lock);
    for (int64_t uid = 1; uid <= state->highestUid; ++uid) {
        HLXStateNode *n = state->nodes[uid];
        if (!n || n->kind != HLX_NODE_PARAMETER || !n->param || origin < 0)
            continue;
        HLXParameterRecord *p = n->param;
        pthread_mutex_lock(&p->mutex);
        if ((size_t)origin >= p->origins && grow) {
            const size_t size = (size_t)origin + 1;
            p->lastModificationByOrigin = realloc(p->lastModificationByOrigin, size * sizeof(int64_t));
            for (size_t i = p->origins; i < size; ++i)
                p->lastModificationByOrigin[i] = -1;
            p->origins = size;
        }
        if ((size_t)origin < p->origins)
            p->lastModificationByOrigin[origin] = value;
        pthread_mutex_unlock(&p->mutex);
    }
    apr_thread_rwlock_unlock(state->lock);
}

void HLXEndpoint_RemoveConnection(HLXEndpoint *e, HLXConnection *c)
{
    if (!e || !c)
        return;
    apr_thread_rwlock_wrlock(e->recordsLock);
    HLXConnectionRecord *r = HLXEndpoint_GetRecordNoLock(e, c);
    if (!r) {
        apr_thread_rwlock_unlock(e->recordsLock);
        return;
    }
    reset_origin(e->state, r->uid, 0, 0);
    if (e->releasedCount == e->releasedCapacity) {
        e->releasedCapacity = e->releasedCapacity ? e->releasedCapacity * 2 : 8;
        e->releasedUids = realloc(e->releasedUids, e->releasedCapacity * sizeof *e->releasedUids);
    }
    e->releasedUids[e->releasedCount++] = r->uid;
    apr_thread_rwlock_unlock(e->recordsLock);
    /* The owner may still ask for the connection's uid. Removal runs on the
       main thread alone, so the record is still this one afterwards. */
    HLXEndpoint_RaiseEvent(e, HLX_EVENT_REMOVING, c);
    apr_thread_rwlock_wrlock(e->recordsLock);
    apr_hash_set(e->records, &c, sizeof c, NULL);
    apr_thread_rwlock_unlock(e->recordsLock);
    hlx_endpoint_free_waiting(r->waiting);
    free(r->indexTable);
    apr_thread_mutex_destroy(r->mutex);
    free(r);
    if (HLXConnection_GetStatus(c) != HLX_CONNECTION_CLOSED)
        HLXConnection_CloseSockets(c);
    /* The set's release may be the last: keep it alive for the hook. */
    HLXConnection_Retain(c);
    HLXConnectionSet_Remove(e->connections, c);
    if (e->removeHook)
        e->removeHook(e, c);
    HLXConnection_Release(c);
}

int HLXEndpoint_DoRemoveConnection(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count,
                                   HLXAtom *atoms, void *data)
{
    (void)m, (void)count, (void)atoms, (void)data;
    HLXEndpoint_RemoveConnection(e, c);
    return HLX_HANDLED;
}

void HLXEndpoint_ClearAllConnections(HLXEndpoint *e)
{
    apr_thread_rwlock_rdlock(e->connections->lock);
    for (HLXConnectionSetMember *m = e->connections->members.next; m != &e->connections->members; m = m->next)
        HLXEndpoint_MainThreadDefer(e, HLXEndpoint_DoRemoveConnection, m->connection, 0, NULL);
    apr_thread_rwlock_unlock(e->connections->lock);
}

/* Reader threads. */

static void check_health(HLXEndpoint *e)
{
    apr_thread_rwlock_rdlock(e->connections->lock);
    apr_thread_rwlock_rdlock(e->recordsLock);
    for (HLXConnectionSetMember *m = e->connections->members.next; m != &e->connections->members; m = m->next) {
        HLXConnection *c = m->connection;
        HLXConnectionRecord *r = HLXEndpoint_GetRecordNoLock(e, c);
        const int status = HLXConnection_GetStatus(c);
        if (r) {
            if (status < HLX_CONNECTION_BROKEN)
                continue;
            apr_thread_mutex_lock(r->mutex);
            const int schedule = !r->removalScheduled;
            r->removalScheduled = 1;
            apr_thread_mutex_unlock(r->mutex);
            if (schedule)
                HLXEndpoint_MainThreadDefer(e, HLXEndpoint_DoRemoveConnection, c, 0, NULL);
        } else if (status < HLX_CONNECTION_BROKEN) {
            HLXError_Log(0, "HLXEndpoint_CheckConnectionsHealth Unable to recover data for connection %p, but the "
                            "connection is still alive\n",
                         (void *)c);
        }
    }
    apr_thread_rwlock_unlock(e->recordsLock);
    apr_thread_rwlock_unlock(e->connections->lock);
}

static int set_count(HLXEndpoint *e)
{
    apr_thread_rwlock_rdlock(e->connections->lock);
    const int n = e->connections->count;
    apr_thread_rwlock_unlock(e->connections->lock);
    return n;
}

static void *APR_THREAD_FUNC read_tcp(apr_thread_t *thread, void *data)
{
    (void)thread;
    HLXEndpoint *e = data;
    while (e->running) {
        if (set_count(e) == 0) {
            apr_sleep(100000);
            continue;
        }
        HLXConnectionSet_PollConnections(e->connections, 100000, HLX_POLL_TCP, HLXEndpoint_HandleReadBytes, e);
        check_health(e);
    }
    return NULL;
}

static void *APR_THREAD_FUNC read_udp(apr_thread_t *thread, void *data)
{
    (void)thread;
    HLXEndpoint *e = data;
    while (e->running) {
        if (set_count(e) == 0) {
            apr_sleep(100000);
            continue;
        }
        HLXConnectionSet_PollConnections(e->connections, 100000, HLX_POLL_UDP, HLXEndpoint_HandleReadBytes, e);
    }
    return NULL;
}

/* Pings. */

static int64_t timetag_word(hlx_timetag t)
{
    return (int64_t)((uint64_t)t.fraction << 32 | t.seconds);
}

static hlx_timetag timetag_of(int64_t word)
{
    hlx_timetag t;
    t.seconds = (uint32_t)(uint64_t)word;
    t.fraction = (uint32_t)((uint64_t)word >> 32);
    return t;
}

static void send_pings(HLXEndpoint *e)
{
    hlx_timetag now;
    hlx_timetag_now(&now);
    HLXAtom atoms[3];
    HLXAtom_SetInt(&atoms[0], ++e->pingNumber);
    HLXAtom_SetInt(&atoms[1], timetag_word(now));
    HLXAtom_SetInt(&atoms[2], kHLXTCP);
    HLXByteBuffer *tcp = HLXCreatePacketForIndexedFunction(HLX_SHARED_ECHO, 3, atoms);
    HLXAtom_SetInt(&atoms[2], kHLXUDP);
    HLXByteBuffer *udp = HLXCreatePacketForIndexedFunction(HLX_SHARED_ECHO, 3, atoms);
    apr_thread_rwlock_rdlock(e->connections->lock);
    for (HLXConnectionSetMember *m = e->connections->members.next; m != &e->connections->members; m = m->next) {
        HLXConnection *c = m->connection;
        if (HLXConnection_GetStatus(c) >= HLX_CONNECTION_BROKEN)
            continue;
        HLXConnection_Write(c, tcp->bytes, tcp->length);
        if (c->udp && c->udpPeer) {
            const apr_status_t rv = HLXConnection_WriteUDP(c, udp->bytes, udp->length);
            if (rv != APR_SUCCESS) {
                char text[256];
                HLXError_Log(1, "HLXConnection_WriteUDP Error %d %s\n", rv, HLXStrError(rv, text, sizeof text));
            }
        }
    }
    apr_thread_rwlock_rdlock(e->recordsLock);
    for (HLXConnectionSetMember *m = e->connections->members.next; m != &e->connections->members; m = m->next) {
        HLXConnectionRecord *r = HLXEndpoint_GetRecordNoLock(e, m->connection);
        if (!r) {
            HLXError_Log(0, "HLXEndpoint_SendPing Unable to recover data for connection %p, but the connection is "
                            "still alive\n",
                         (void *)m->connection);
            continue;
        }
        apr_thread_mutex_lock(r->mutex);
        ++r->outstandingTCP;
        ++r->outstandingUDP;
        apr_thread_mutex_unlock(r->mutex);
    }
    apr_thread_rwlock_unlock(e->recordsLock);
    apr_thread_rwlock_unlock(e->connections->lock);
    HLXByteBuffer_Free(tcp);
    HLXByteBuffer_Free(udp);
    e->lastPing = apr_time_now();
}

static void print_debug(HLXEndpoint *e)
{
    HLXError_Log(2, "HLXEndpoint %p\n:", (void *)e);
    HLXError_PushIndent();
    apr_thread_rwlock_rdlock(e->recordsLock);
    for (apr_hash_index_t *hi = apr_hash_first(NULL, e->records); hi; hi = apr_hash_next(hi)) {
        HLXConnectionRecord *r = apr_hash_this_val(hi);
        HLXError_Log(2, "HLXConnection %p:\n", (void *)r->connection);
        HLXError_PushIndent();
        HLXConnection_PrintDebugState(r->connection);
        HLXError_PopIndent();
        HLXError_Log(2, "roundTripTime: %f, %f\n", r->roundTripTCP, r->roundTripUDP);
        HLXError_Log(2, "outstandingPingsTCP: %d\n", r->outstandingTCP);
        HLXError_Log(2, "outstandingPingsUDP: %d\n", r->outstandingUDP);
        HLXError_Log(2, "uid: %lld\n", (long long)r->uid);
        HLXError_Log(2, "---\n");
    }
    apr_thread_rwlock_unlock(e->recordsLock);
    HLXError_PopIndent();
}

static void *APR_THREAD_FUNC ping_proc(apr_thread_t *thread, void *data)
{
    (void)thread;
    HLXEndpoint *e = data;
    apr_thread_mutex_lock(e->pingMutex);
    while (e->running) {
        apr_thread_mutex_unlock(e->pingMutex);
        const int members = set_count(e);
        if (members && e->sendpings)
            send_pings(e);
        if (members && e->debugprint)
            print_debug(e);
        if (e->pingHook)
            e->pingHook(e);
        apr_thread_mutex_lock(e->pingMutex);
        if (e->running)
            apr_thread_cond_timedwait(e->pingCond, e->pingMutex, 1000000);
    }
    apr_thread_mutex_unlock(e->pingMutex);
    return NULL;
}

/* Starting and stopping. */

void HLXEndpoint_Start(HLXEndpoint *e, int tcpMask, int udpMask)
{
    if (!e || e->running)
        return;
    e->running = 1;
    e->tcpListener = HLXStateUpdateListener_Create(e->state, tcpMask, kHLXTCP, e->connections);
    e->udpListener = HLXStateUpdateListener_Create(e->state, udpMask, kHLXUDP, e->connections);
    HLXStateUpdateListener_Register(e->tcpListener);
    HLXStateUpdateListener_Register(e->udpListener);
    apr_thread_create(&e->readers[0], NULL, read_tcp, e, e->pool);
    apr_thread_create(&e->readers[1], NULL, read_udp, e, e->pool);
    apr_thread_create(&e->pinger, NULL, ping_proc, e, e->pool);
}

void HLXEndpoint_Stop(HLXEndpoint *e)
{
    if (!e || !e->running)
        return;
    apr_thread_mutex_lock(e->pingMutex);
    e->running = 0;
    apr_thread_cond_signal(e->pingCond);
    apr_thread_mutex_unlock(e->pingMutex);
    if (!e->rude)
        HLXEndpoint_CallRemoteFunction(e, NULL, "HLXSharedTchuss", 0, NULL);
    apr_status_t rv;
    apr_thread_join(&rv, e->readers[0]);
    apr_thread_join(&rv, e->readers[1]);
    apr_thread_join(&rv, e->pinger);
    HLXState_RemoveUpdateListener(e->state, e->tcpListener);
    HLXState_RemoveUpdateListener(e->state, e->udpListener);
    HLXStateUpdateListener_Free(e->tcpListener);
    HLXStateUpdateListener_Free(e->udpListener);
    e->tcpListener = NULL;
    e->udpListener = NULL;
}

void HLXEndpoint_Free(HLXEndpoint *e)
{
    if (!e)
        return;
    HLXEndpoint_Stop(e);
    e->eventCallback = NULL;
    for (apr_hash_index_t *hi = apr_hash_first(NULL, e->records); hi; hi = apr_hash_next(hi)) {
        HLXConnectionRecord *r = apr_hash_this_val(hi);
        hlx_endpoint_free_waiting(r->waiting);
        free(r->indexTable);
        /* The set does not release its members when freed. */
        HLXConnectionSet_Remove(e->connections, r->connection);
        free(r);
    }
    HLXConnectionSet_Free(e->connections);
    hlx_endpoint_free_tables(e);
    HLXMessageDispatch_Free(e->queue);
    HLXState_Free(e->state);
    free(e->releasedUids);
    apr_pool_destroy(e->pool);
    free(e);
}

/* Shared link functions. */

int HLXEndpoint_CompareVersion(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                               void *data)
{
    (void)m, (void)c, (void)data;
    const char *peer = count >= 1 ? HLXAtom_GetString(&atoms[0]) : NULL;
    if (!peer) {
        HLXError_Log(1, "HLXEndpoint_CompareVersion: Expected 1 argument but got %d", peer ? count : 0);
        return HLX_HANDLED;
    }
    int a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    sscanf(peer, "%d.%d.%d", &a[0], &a[1], &a[2]);
    sscanf(HLXVersion(), "%d.%d.%d", &b[0], &b[1], &b[2]);
    if (!e->eventCallback)
        return HLX_HANDLED;
    if (a[0] != b[0])
        HLXEndpoint_RaiseEvent(e, HLX_EVENT_FAILED, e);
    if (a[1] != b[1])
        HLXEndpoint_RaiseEvent(e, HLX_EVENT_FAILED, e);
    return HLX_HANDLED;
}

int HLXEndpoint_RegisterUDP(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                            void *data)
{
    (void)m, (void)data;
    if (count < 1) {
        HLXError_Log(1, "HLXEndpoint_RegisterUDP: Expected 2 arguments but got %d", count);
        return HLX_HANDLED;
    }
    const char *host = HLXAtom_GetString(&atoms[0]);
    if (!host || !c)
        return HLX_HANDLED;
    const int64_t port = count >= 2 ? HLXAtom_GetInt(&atoms[1]) : 0;
    const apr_status_t rv = HLXConnection_RegisterUDP(c, host, (apr_port_t)port);
    HLXError_Log(2, "HLXEndpoint_RegisterUDP: Registered UDP connection %s, %d with return status %d\n", host,
                 (int)port, rv);
    if (e->udpRegisteredHook)
        e->udpRegisteredHook(e, c);
    return HLX_HANDLED;
}

int HLXEndpoint_Echo(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms, void *data)
{
    (void)m, (void)data;
    if (count < 3) {
        HLXError_Log(1, "HLXEndpoint_Echo: Expected 3 arguments but got %d", count);
        return HLX_HANDLED;
    }
    if (!e->echopings || !c)
        return HLX_HANDLED;
    HLXAtom reply[3];
    for (int i = 0; i < 3; ++i)
        HLXAtom_SetInt(&reply[i], HLXAtom_GetInt(&atoms[i]));
    HLXByteBuffer *b = HLXCreatePacketForIndexedFunction(HLX_SHARED_PING, 3, reply);
    if (HLXAtom_GetInt(&atoms[2]) & ~(int64_t)1)
        HLXConnection_WriteUDP(c, b->bytes, b->length);
    else
        HLXConnection_Write(c, b->bytes, b->length);
    HLXByteBuffer_Free(b);
    return HLX_HANDLED;
}

int HLXEndpoint_Ping(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms, void *data)
{
    (void)m, (void)data;
    if (count < 3) {
        HLXError_Log(1, "HLXEndpoint_Ping: Expected 3 arguments but got %d", count);
        return HLX_HANDLED;
    }
    const int udp = atoms[2].tag == 'h' && HLXAtom_GetInt(&atoms[2]) >= 2;
    hlx_timetag now;
    hlx_timetag_now(&now);
    const double rtt = hlx_timetag_diff(now, timetag_of(HLXAtom_GetInt(&atoms[1])));
    int restore = 0;
    apr_thread_rwlock_rdlock(e->recordsLock);
    HLXConnectionRecord *r = c ? HLXEndpoint_GetRecordNoLock(e, c) : NULL;
    if (r) {
        apr_thread_mutex_lock(r->mutex);
        if (udp) {
            r->roundTripUDP = rtt;
            r->outstandingUDP = 0;
        } else {
            r->roundTripTCP = rtt;
            r->outstandingTCP = 0;
        }
        restore = !r->reachable && HLXConnection_GetStatus(c) == HLX_CONNECTION_RUNNING && !udp;
        apr_thread_mutex_unlock(r->mutex);
    }
    apr_thread_rwlock_unlock(e->recordsLock);
    if (restore)
        HLXEndpoint_MainThreadDefer(e, HLXEndpoint_RestoreConnection, c, 0, NULL);
    return HLX_HANDLED;
}

int HLXEndpoint_RestoreConnection(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count,
                                  HLXAtom *atoms, void *data)
{
    (void)m, (void)count, (void)atoms, (void)data;
    apr_thread_rwlock_rdlock(e->recordsLock);
    HLXConnectionRecord *r = c ? HLXEndpoint_GetRecordNoLock(e, c) : NULL;
    int restored = 0;
    if (r && !r->reachable && HLXConnection_GetStatus(c) == HLX_CONNECTION_RUNNING) {
        HLXError_Log(3, "HLXEndpoint_RestoreConnection Connection %p, uid: %d no longer unreachable\n", (void *)c,
                     (int)r->uid);
        apr_thread_mutex_lock(r->mutex);
        r->roundTripTCP = r->roundTripUDP = -1.0;
        r->outstandingTCP = r->outstandingUDP = 0;
        r->reachable = 1;
        apr_thread_mutex_unlock(r->mutex);
        restored = 1;
    }
    apr_thread_rwlock_unlock(e->recordsLock);
    if (!restored)
        return HLX_HANDLED;
    HLXAtom sequence;
    HLXAtom_SetInt(&sequence, (int64_t)e->state->sequence);
    HLXEndpoint_CallRemoteFunction(e, c, "HLXSharedResynchronize", 1, &sequence);
    HLXEndpoint_RaiseEvent(e, HLX_EVENT_REACHABLE, c);
    if (e->restoreHook)
        e->restoreHook(e, c);
    return HLX_HANDLED;
}

int HLXEndpoint_Resynchronize(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                              void *data)
{
    (void)data;
    const int64_t uid = HLXEndpoint_GetConnectionUID(e, c);
    if (uid < 0)
        return HLX_HANDLED;
    if (count != 1 || atoms[0].tag != 'h') {
        const size_t n = HLXOSCMessage_PrintLen(m);
        char *text = malloc(n + 1);
        HLXOSCMessage_PrettySPrint(m, text);
        HLXError_Log(1, "HLXEndpoint_Resynchronize: Bad arguments. Expected one argument of type HLX_INT64, got %s\n",
                     text);
        free(text);
        return HLX_HANDLED;
    }
    reset_origin(e->state, e->role == HLX_ROLE_SERVER ? uid : 0, -1, 1);
    if (e->resyncHook)
        e->resyncHook(e, c, HLXAtom_GetInt(&atoms[0]));
    return HLX_HANDLED;
}

int HLXEndpoint_Tchuss(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                       void *data)
{
    (void)e, (void)m, (void)count, (void)atoms, (void)data;
    if (c && HLXConnection_GetStatus(c) != HLX_CONNECTION_CLOSED)
        HLXConnection_CloseSockets(c);
    return HLX_HANDLED;
}
