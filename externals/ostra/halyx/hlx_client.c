/*
 * Mirrors a server's state tree in a client endpoint. Once a connection forms, the client asks for
 * its uid and a dump; the dump handler sets the sequence number, replays the enclosed messages
 * through the dispatcher and removes the nodes the dump did not confirm. Later changes are checked
 * against client->sequence, where -1 means there is no usable state yet and changes are put off
 * with HLX_NOT_YET. Nodes are added and removed under the state's write lock, and the owner's node
 * callbacks run while it is held.
 */
#include "hlx_client.h"

#include "hlx_log.h"
#include "hlx_server.h"
#include "hlx_update_listener.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Gives NULL for a missing endpoint or one with another role. The handlers and hooks read
   e->roleData directly instead, because they are installed only on client endpoints. */
HLXClient *HLXEndpoint_GetClient(HLXEndpoint *e)
{
    return e && e->role == HLX_ROLE_CLIENT ? e->roleData : NULL;
}

static int is_int(const HLXAtom *a)
{
    return a->tag == 'h';
}

static void call_resynchronize(HLXEndpoint *e, HLXConnection *c, int64_t sequence)
{
    HLXAtom a;
    HLXAtom_SetInt(&a, sequence);
    HLXEndpoint_CallRemoteFunction(e, c, "HLXSharedResynchronize", 1, &a);
}

/* The caller must hold the state's write lock. The owner's callback runs first, while the node and
   its userData can still be read. classMatched is 0 only when a dump names a different class for a
   uid already in the tree. */
void HLXClient_RemoveNodeInternal(HLXEndpoint *e, HLXStateNode *node, int classMatched)
{
    HLXClient *client = e->roleData;
    if (client->removed)
        client->removed(e, node, e->owner, node->userData, classMatched);
    HLXState_RemoveNodeNoLock(e->state, node->uid);
}

/* Applies one added node, whether sent live or replayed from a dump. The arguments are sequence,
   parent uid, uid, kind, class, id and flags. Malformed or clashing messages are logged and still
   count as handled. */
int HLXClient_HandleAddedMessage(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                                 void *data)
{
    (void)data;
    HLXClient *client = e->roleData;
    /* The first character of the tag string is skipped, and the rest fixes the type of each
       argument, so the values below are read without further checks. */
    if (count != 7 || strcmp(m->tags + 1, "hhhhssh") != 0) {
        HLXError_Log(1, "HLXClient couldn't handle badly formatted State Add message:\n");
        HLXEndpoint_LogMessage(1, m);
        return HLX_HANDLED;
    }
    const int64_t sequence = atoms[0].value.i;
    const int64_t parent = atoms[1].value.i;
    const int64_t uid = atoms[2].value.i;
    const int kind = (int)atoms[3].value.i;
    const char *cls = atoms[4].value.s;
    const char *id = atoms[5].value.s;
    const int flags = (int)atoms[6].value.i;
    HLXError_Log(3, "HLXClient_HandleAddedMessage: Client received added message for node, class: %s, id %s\n", cls,
                 id);
    /* Messages replayed from a dump are not counted, since the dump has already set the sequence
       number. */
    if (!client->dumping) {
        if (client->sequence < 0)
            return HLX_NOT_YET;
        /* With the client at 10, number 11 is applied, 12 or more reveals a gap, and 10 or less
           repeats a change already covered and is ignored. */
        if (sequence > client->sequence + 1) {
            /* Dropping to -1 makes later live changes return early above, so one gap sends one
               request and not one for each message that follows. */
            client->sequence = -1;
            call_resynchronize(e, c, -1);
            HLXError_Log(2, "Ignoring update for sequence number %lld, current sequence %lld\n", (long long)sequence,
                         0LL);
            return HLX_NOT_YET;
        }
        if (sequence <= client->sequence)
            return HLX_HANDLED;
        ++client->sequence;
    }
    /* An empty string on the wire stands for no class or no id, which the tree holds as NULL. */
    if (!*cls)
        cls = NULL;
    if (!*id)
        id = NULL;
    /* Only the size of the number counts here: -42 and 42 both give 42. */
    const uint64_t creation = (uint64_t)(sequence < 0 ? -sequence : sequence);
    HLXState *state = e->state;
    /* The owner's added and removed callbacks run inside this lock, so they must not take it
       again. */
    apr_thread_rwlock_wrlock(state->lock);
    int ok = 0;
    /* The tree adds a slot for every uid up to the one named: refuse what
     * no server hands out before anything is allocated. */
    if (uid < 1 || uid > state->highestUid + HLX_CLIENT_UID_STRIDE_MAX || parent < 0)
        goto done;
    HLXStateNode *existing = HLXState_GetNodeForUID(state, uid);
    /* During a dump, a node with the same class, id and creation number is kept, together with its
       userData, and only loses its stale mark. Any difference means the uid now names another
       node, so the old one is removed and a new one made below. */
    if (client->dumping && existing) {
        const int sameClass = (!existing->cls && !cls) || (existing->cls && cls && strcmp(existing->cls, cls) == 0);
        const int sameId = (!existing->id && !id) || (existing->id && id && strcmp(existing->id, id) == 0);
        if (sameClass && sameId && existing->creationSequence == creation) {
            existing->stale = 0;
            apr_thread_rwlock_unlock(state->lock);
            return HLX_HANDLED;
        }
        HLXClient_RemoveNodeInternal(e, existing, sameClass);
    }
    /* Zeroed, so a missing callback, or one that fills in nothing, leaves the node without
       parameter functions or user data. */
    HLXClientNodeSetup setup = {0};
    /* The node does not exist yet at this point, which is why the owner is given its uid and its
       parent. */
    if (client->added)
        client->added(e, HLXState_GetNodeForUID(state, parent), uid, kind, cls, id, e->owner, &setup);
    int64_t made = -1;
    if (HLXState_CreateNodeWithUIDNoLock(state, parent, uid, kind, cls, id, setup.count, setup.values, setup.set,
                                         flags, setup.userData, &made) == 0) {
        HLXStateNode *node = HLXState_GetNodeForUID(state, made);
        node->creationSequence = creation;
        /* The state's number is unsigned, so the client's -1 is stored as 0. */
        state->sequence = (uint64_t)(client->sequence < 0 ? 0 : client->sequence);
        if ((int64_t)creation > e->newestCreationSequence)
            e->newestCreationSequence = (int64_t)creation;
        ok = 1;
    }
done:
    apr_thread_rwlock_unlock(state->lock);
    /* Reached with ok at 0 both for a uid or parent out of range and for a node the tree would not
       create. */
    if (!ok) {
        HLXError_Log(1, "HLXClient couldn't handle State Add message because it clashed with the current state\n");
        HLXEndpoint_LogMessage(1, m);
    }
    return HLX_HANDLED;
}

/* Applies one deletion, given as sequence and uid. A live one must carry exactly the next number:
   with the client at 10 only 11 is applied. Within a dump the number is not looked at. */
int HLXClient_HandleDeletedMessage(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count,
                                   HLXAtom *atoms, void *data)
{
    (void)c, (void)data;
    HLXClient *client = e->roleData;
    if (count != 2 || !is_int(&atoms[0]) || !is_int(&atoms[1])) {
        HLXError_Log(1, "HLXClient couldn't handle badly formatted State Delete message:\n");
        HLXEndpoint_LogMessage(1, m);
        return HLX_HANDLED;
    }
    const int64_t sequence = atoms[0].value.i;
    const int64_t uid = atoms[1].value.i;
    if (!client->dumping) {
        if (client->sequence < 0)
            return HLX_NOT_YET;
        if (sequence != client->sequence + 1) {
            printf("Received state sequence %lld not incremental on %lld\n", (long long)sequence,
                   (long long)client->sequence);
            return HLX_HANDLED;
        }
        client->sequence = sequence;
    }
    apr_thread_rwlock_wrlock(e->state->lock);
    HLXStateNode *node = HLXState_GetNodeForUID(e->state, uid);
    /* Only uids from 1 up can be removed, the same range that remove_stale walks. */
    if (!node || uid < 1)
        HLXError_Log(1, "HLXClient told to remove node with uid: %lld but no such node exists\n", (long long)uid);
    else
        HLXClient_RemoveNodeInternal(e, node, 1);
    apr_thread_rwlock_unlock(e->state->lock);
    return HLX_HANDLED;
}

int HLXClient_SetClientUID(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                           void *data)
{
    (void)c, (void)data;
    if (count < 1) {
        HLXError_Log(1, "HLXClient: State called function SetClientUID, but the osc message was not correctly "
                        "formatted\n");
        HLXEndpoint_LogMessage(1, m);
        return HLX_HANDLED;
    }
    const int64_t uid = HLXAtom_GetInt(&atoms[0]);
    /* The endpoint and its state each hold this uid, and the two must be changed together. */
    e->ownUid = uid;
    e->state->ownUid = uid;
    return HLX_HANDLED;
}

/* Carries the endpoint and the connection through the single data pointer of the bundle iteration. */
typedef struct dump_walk {
    HLXEndpoint *endpoint;
    HLXConnection *connection;
} dump_walk;

static void dump_element(HLXOSCMessage *element, size_t index, void *data)
{
    (void)index;
    dump_walk *walk = data;
    /* Sends the element through the normal dispatcher, so a replayed message reaches the same
       handler as a live one; client->dumping tells the handler which it is. */
    HLXEndpoint_HandleFunctionMaybeLock(walk->endpoint, element, walk->connection, 0);
}

static void remove_stale(HLXEndpoint *e)
{
    HLXState *state = e->state;
    apr_thread_rwlock_wrlock(state->lock);
    for (int64_t uid = state->highestUid; uid >= 1; --uid) {
        /* The node is looked up afresh for each uid, so one that has already gone in an earlier
           removal is skipped. */
        HLXStateNode *n = HLXState_GetNodeForUID(state, uid);
        if (n && n->stale)
            HLXClient_RemoveNodeInternal(e, n, 1);
    }
    apr_thread_rwlock_unlock(state->lock);
}

/* Replaces the mirrored state with a dump. The arguments are the sequence number, any number of
   name and index pairs, and a blob holding an OSC bundle of messages. */
int HLXClient_SetDumpSequence(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                              void *data)
{
    (void)data;
    HLXClient *client = e->roleData;
    HLXError_Log(3, "HLXClient is initializing its state\n");
    if (count < 2 || !is_int(&atoms[0])) {
        HLXError_Log(1, "HLXClient: Could not handle badly formatted dump message\n");
        HLXEndpoint_LogMessage(1, m);
        return HLX_HANDLED;
    }
    /* This is the number the dump stands for: after a dump at 42, the next live change must be 43. */
    client->sequence = atoms[0].value.i;
    int32_t i = 1;
    /* With the arguments 42, a name, 3 and a blob, count is 4: one pair is read, i becomes 3 and
       the loop stops at the blob. */
    while (i + 1 < count && atoms[i].tag == 's') {
        HLXEndpoint_SetIndexForFunction(e, c, atoms[i].value.s, HLXAtom_GetInt(&atoms[i + 1]));
        i += 2;
    }
    client->dumping = 1;
    HLXState *state = e->state;
    apr_thread_rwlock_rdlock(state->lock);
    /* Every known node is suspect until a replayed message confirms it; those still marked
       afterwards are gone on the server. */
    for (int64_t uid = 1; uid <= state->highestUid; ++uid)
        if (state->nodes[uid])
            state->nodes[uid]->stale = 1;
    apr_thread_rwlock_unlock(state->lock);
    /* An OSC bundle starts with 16 bytes of identifier and time tag, and its size is a multiple of
       4. Without such a blob the dump counts as empty, and all marked nodes are removed below. */
    if (i < count && atoms[i].tag == 'b' && HLXOSC_IsBundle(atoms[i].value.b, atoms[i].length) &&
        atoms[i].length % 4 == 0 && atoms[i].length >= 16) {
        dump_walk walk = {e, c};
        HLXOSCBundle_Iterate(atoms[i].value.b, atoms[i].length, dump_element, &walk);
    }
    remove_stale(e);
    client->dumping = 0;
    /* Raised once the stale nodes are gone and the state lock is released, so a listener finds the
       finished tree. */
    HLXEndpoint_RaiseEvent(e, HLX_EVENT_DUMP_APPLIED, NULL);
    return HLX_HANDLED;
}

/* When both sides name the same sequence number it is echoed and the tree stays. Otherwise the
   tree is emptied and a new dump requested. */
void HLXClient_ResyncHook(HLXEndpoint *e, HLXConnection *c, int64_t sequence)
{
    HLXClient *client = e->roleData;
    if (sequence == client->sequence) {
        call_resynchronize(e, c, sequence);
        return;
    }
    /* This event is the owner's only notice here, as the nodes below are removed without calling
       client->removed. It comes before the tree is emptied. */
    HLXEndpoint_RaiseEvent(e, HLX_EVENT_DISCARDING, NULL);
    /* The reader threads may be applying a change to the state right now,
     * so it is emptied under its lock rather than freed. */
    HLXState *state = e->state;
    apr_thread_rwlock_wrlock(state->lock);
    /* Taking the last child each time empties the tree from the end while the root itself stays. */
    while (state->root && state->root->childCount > 0)
        HLXState_RemoveNodeNoLock(state, state->root->children[state->root->childCount - 1]->uid);
    state->sequence = 0;
    apr_thread_rwlock_unlock(state->lock);
    e->newestCreationSequence = -1;
    /* Live changes are now put off until the new dump sets a number. */
    client->sequence = -1;
    HLXEndpoint_CallRemoteFunction(e, c, "HLXServerFunctionDumpState", 0, NULL);
}

void HLXClient_RemoveHook(HLXEndpoint *e, HLXConnection *c)
{
    HLXClient *client = e->roleData;
    apr_thread_rwlock_wrlock(e->recordsLock);
    /* Only the stored connection clears the pointer, so removing an older one cannot detach the
       client from its current one. */
    if (client->connection == c)
        client->connection = NULL;
    else if (client->connection)
        HLXError_Log(0, "HLXClient_RemoveHook: Client told to remove connection %p, which does not match stored "
                        "connection %p",
                     (void *)c, (void *)client->connection);
    apr_thread_rwlock_unlock(e->recordsLock);
}

/* Takes over a newly formed connection, or reports that none could be formed. It is reached from
   the negotiator through negotiated, or directly from an owner that made the connection itself. */
void HLXClient_NewConnectionCallback(void *negotiator, HLXConnection *c, HLXEndpoint *e, apr_status_t status)
{
    (void)negotiator;
    HLXClient *client = HLXEndpoint_GetClient(e);
    if (!client)
        return;
    if (status != APR_SUCCESS || !c) {
        /* The pair lives on this stack frame and is valid only until this function returns. */
        int32_t pair[2] = {0, (int32_t)status};
        HLXEndpoint_RaiseEvent(e, HLX_EVENT_FAILED, pair);
        HLXError_Log(1, "HLXClient failed to form a connection given a server location, error %d\n", status);
        return;
    }
    client->connection = c;
    HLXEndpoint_Start(e, HLX_UPDATE_MODIFIED, HLX_UPDATE_MODIFIED);
    char host[HLX_HOSTNAME_MAX + 1];
    HLXGetLocalHostName(host, sizeof host);
    HLXEndpoint_CallRemoteFunction(e, c, "HLXSharedGetFunctionList", 0, NULL);
    /* The USB link carries only the stream. */
    if (!client->negotiator || client->negotiator->location->kind != HLX_LOCATION_USB) {
        HLXError_Log(2, "HLXEndpoint_StartClient Client is listening for UDP at host: %s port: %d\n", host,
                     (int)c->localUdpPort);
        HLXAtom udp[2];
        HLXAtom_SetString(&udp[0], host);
        HLXAtom_SetInt(&udp[1], c->localUdpPort);
        HLXEndpoint_CallRemoteFunction(e, c, "HLXSharedRegisterUDP", 2, udp);
    }
    HLXEndpoint_CallRemoteFunction(e, c, "HLXServerFunctionGetClientUID", 0, NULL);
    /* The answer arrives in HLXClient_SetDumpSequence, which moves the sequence number off -1. */
    HLXEndpoint_CallRemoteFunction(e, c, "HLXServerFunctionDumpState", 0, NULL);
    HLXEndpoint_AddConnection(e, c);
    /* Gives up the reference that came with the connection, so c must not be used after this. */
    HLXConnection_Release(c);
}

/* Sets up the role data, hooks and handlers but no negotiator, which stays NULL from calloc. The
   sequence starts at -1, so changes that arrive before the first dump are put off. */
HLXEndpoint *HLXEndpoint_CreateClientEndpoint(HLXClientNodeAddedFunc added, HLXClientNodeRemovedFunc removed,
                                              HLXEventFunc callback, void *owner)
{
    HLXEndpoint *e = HLXEndpoint_Create(callback, owner);
    e->role = HLX_ROLE_CLIENT;
    e->ownUid = -1;
    e->removeHook = HLXClient_RemoveHook;
    e->resyncHook = HLXClient_ResyncHook;
    HLXClient *client = calloc(1, sizeof *client);
    client->sequence = -1;
    client->added = added;
    client->removed = removed;
    e->roleData = client;
    HLXEndpoint_AddFunction(e, "HLXSharedNodeAdded", HLX_KIND_MAIN, HLXClient_HandleAddedMessage, NULL);
    HLXEndpoint_AddFunction(e, "HLXSharedNodeDeleted", HLX_KIND_MAIN, HLXClient_HandleDeletedMessage, NULL);
    HLXEndpoint_AddFunction(e, "HLXClientFunctionSetClientUID", HLX_KIND_NETWORK, HLXClient_SetClientUID, NULL);
    HLXEndpoint_AddFunction(e, "HLXClientFunctionSetDumpSequence", HLX_KIND_MAIN, HLXClient_SetDumpSequence, NULL);
    HLXEndpoint_AddRemoteFunction(e, "HLXServerFunctionDumpState");
    HLXEndpoint_AddRemoteFunction(e, "HLXServerFunctionGetClientUID");
    return e;
}

static void negotiated(HLXClientNegotiator *n, HLXConnection *c, void *data, apr_status_t status)
{
    HLXClient_NewConnectionCallback(n, c, data, status);
}

HLXEndpoint *HLXEndpoint_CreateClient(const HLXServerLocation *location, HLXClientNodeAddedFunc added,
                                      HLXClientNodeRemovedFunc removed, HLXEventFunc callback, void *owner)
{
    if (!location || !location->name || !location->domain)
        return NULL;
    HLXEndpoint *e = HLXEndpoint_CreateClientEndpoint(added, removed, callback, owner);
    HLXClient *client = HLXEndpoint_GetClient(e);
    /* The endpoint travels as the negotiator's data and comes back as the third argument of
       negotiated. */
    client->negotiator = HLXClientNegotiator_Create(location, negotiated, e);
    return e;
}

int HLXEndpoint_ConnectClient(HLXEndpoint *e)
{
    HLXClient *client = HLXEndpoint_GetClient(e);
    if (!client)
        return 1;
    /* An endpoint that is already running keeps its connection, and the call still returns 0. */
    if (e->running) {
        HLXError_Log(1, "HLXEndpoint_ConnectClient: Trying to connect %p but client already connected\n", (void *)e);
        return 0;
    }
    /* A number left from an earlier connection must not be matched against changes from the new
       one. */
    client->sequence = -1;
    HLXError_Log(2, "HLXEndpoint_ConnectClient: Client has hostname of resolved server, but is resolving the "
                    "connection afresh anyway, as otherwise the connection seems to hang\n");
    if (client->connection)
        HLXEndpoint_RemoveConnection(e, client->connection);
    HLXClientNegotiator_Connect(client->negotiator);
    return 0;
}

void HLXEndpoint_DisconnectClient(HLXEndpoint *e)
{
    HLXClient *client = HLXEndpoint_GetClient(e);
    if (!client)
        return;
    HLXError_Log(3, "About to stop endpoint\n");
    HLXEndpoint_Stop(e);
    HLXError_Log(3, "Done stopping endpoint\n");
    HLXClientNegotiator_Reset(client->negotiator);
    /* Looked at only after the negotiator is reset, because the negotiator's callback is what
       stores this pointer. */
    if (client->connection) {
        HLXError_Log(3, "About to remove connection\n");
        HLXEndpoint_RemoveConnection(e, client->connection);
        HLXError_Log(3, "Done removing connection\n");
    }
}

void HLXEndpoint_FreeClient(HLXEndpoint *e)
{
    /* Fetched before the endpoint is freed, since e->roleData is the way to it, and freed last
       because the hooks read it through the endpoint. */
    HLXClient *client = HLXEndpoint_GetClient(e);
    /* Its threads call into the endpoint: they end first. */
    if (client)
        HLXClientNegotiator_Free(client->negotiator);
    HLXEndpoint_Free(e);
    free(client);
}
