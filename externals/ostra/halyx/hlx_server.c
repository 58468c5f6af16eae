/*
 * Gives an endpoint its server role: one HLXServer, kept in roleData, holds the names, the two
 * listeners and the DNS-SD registrations. A new client passes from the accept callback through a
 * step deferred to the main thread into the endpoint, and can then ask for its uid and a state
 * dump by remote calls. The ping hook handles pending registration replies and tests the server by
 * connecting to it, reopening and announcing again when that fails. Creation comes first, then
 * start, then advertising, because the announcement carries the port of the open listener.
 */
#include "hlx_server.h"

#include "hlx_log.h"
#include "hlx_update_listener.h"

#include <apr_time.h>
#include <arpa/inet.h>
#include <dns_sd.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* The DNS-SD registration flags asked for first; the compatibility library
 * refuses every non-zero flag, so a second try goes without. */
enum { HLX_REGISTER_FLAGS = 4, HLX_SELF_TEST_TRIES = 5 };

void HLXGetLocalHostName(char *name, size_t size)
{
    /* The buffer is zeroed and gethostname gets one byte less than its size, so a name that fills
       the room is still terminated. */
    char host[257] = {0};
    if (gethostname(host, sizeof host - 1) != 0)
        strcpy(host, "localhost");
    /* Two limits apply: the precision cuts the name at 150 bytes and size cuts it to the caller's
       buffer, so a buffer of 151 bytes holds the longest result with its terminator. */
    snprintf(name, size, "%.*s", HLX_HOSTNAME_MAX, host);
}

/* Gives NULL for a null endpoint or one in another role, so the functions here can use it as their
   check before touching roleData. */
HLXServer *HLXEndpoint_GetServer(HLXEndpoint *e)
{
    return e && e->role == HLX_ROLE_SERVER ? e->roleData : NULL;
}

/* Covers the codes named here; another code reads as unknown, which is why the log lines print the
   number beside the text. */
static const char *dnssd_text(DNSServiceErrorType error)
{
    switch (error) {
    case kDNSServiceErr_NoError: return "no error";
    case kDNSServiceErr_NoMemory: return "out of memory";
    case kDNSServiceErr_BadParam: return "bad parameter";
    case kDNSServiceErr_Unsupported: return "unsupported";
    case kDNSServiceErr_NameConflict: return "name conflict";
    default: return "unknown error";
    }
}

/* Adoption, on the main thread. */

static int do_add_connection(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                             void *data)
{
    (void)m, (void)count, (void)atoms, (void)data;
    /* The role is not checked again here, because this handler is deferred from this file with a
       server endpoint in mind and reads roleData directly. */
    HLXServer *s = e->roleData;
    HLXError_Log(3, "Halyx Server %s received a new connection. Hostname: %s Port: %d\n", s->name, c->remoteHost,
                 (int)c->remotePort);
    /* The connection is added before the accept reference is dropped, and the function list is
       requested last, when the endpoint already knows the connection. */
    HLXEndpoint_AddConnection(e, c);
    HLXConnection_Release(c); /* the accept reference */
    HLXEndpoint_CallRemoteFunction(e, c, "HLXSharedGetFunctionList", 0, NULL);
    return HLX_HANDLED;
}

/* Moves the adoption to the main thread, so that the thread that accepts does not change the
   endpoint's connections itself. A null endpoint or connection is ignored. */
void HLXEndpoint_AddConnectionServer(HLXEndpoint *e, HLXConnection *c)
{
    if (!e || !c)
        return;
    HLXEndpoint_MainThreadDefer(e, do_add_connection, c, 0, NULL);
}

/* The listener passes back the data given to HLXListeningConnection_Accept, which is the endpoint. */
static void accepted(HLXConnection *c, void *data)
{
    HLXEndpoint_AddConnectionServer(data, c);
}

/* Accept side of the self-test. The connection has served its purpose once it exists, so it is
   released at once and never reaches the endpoint as a client. */
static void self_tested(HLXConnection *c, void *data)
{
    (void)data;
    c->quiet = 1;
    HLXConnection_Release(c);
}

/* Opens the client listener and then the self-test listener. With a listener already set, or on an
   endpoint that is no server, it opens nothing and reports success, so a repeated call does no
   harm to running listeners. */
apr_status_t HLXServer_StartAccepting(HLXEndpoint *e)
{
    HLXServer *s = HLXEndpoint_GetServer(e);
    if (!s || s->listener)
        return APR_SUCCESS;
    s->listener = HLXListeningConnection_Create();
    apr_status_t rv = HLXListeningConnection_Accept(s->listener, accepted, e);
    if (rv != APR_SUCCESS) {
        char text[256];
        HLXError_Log(1, "Halyx Server failed to open listening connection. Error %d: %s\n", rv,
                     HLXStrError(rv, text, sizeof text));
    } else {
        HLXError_Log(2, "Halyx Server is now listening, hostname: %s port: %d\n", s->listener->hostname,
                     (int)s->listener->address->port);
    }
    /* The self-test has its own listener and callback, so the connections that the ping hook makes
       are not adopted and counted among the clients. */
    s->selfTest = HLXListeningConnection_Create();
    rv = HLXListeningConnection_Accept(s->selfTest, self_tested, e);
    return rv;
}

/* Returns 1 when there was a listener to close and 0 when there was nothing to do. */
int HLXServer_StopAccepting(HLXEndpoint *e)
{
    HLXServer *s = HLXEndpoint_GetServer(e);
    if (!s || (!s->listener && !s->selfTest))
        return 0;
    HLXListeningConnection_Free(s->listener);
    HLXListeningConnection_Free(s->selfTest);
    /* Cleared pointers let HLXServer_StartAccepting open new listeners, make the port read as 0
       and end the self-test loop in the ping hook. */
    s->listener = NULL;
    s->selfTest = NULL;
    return 1;
}

/* The port is in host byte order; 0 means that no listener exists or that the endpoint is no
   server. */
apr_port_t HLXEndpoint_GetServerPort(HLXEndpoint *e)
{
    HLXServer *s = HLXEndpoint_GetServer(e);
    return s && s->listener ? s->listener->address->port : 0;
}

/* Starts the endpoint's own work before clients can arrive. It does not announce the server:
   HLXServer_AdvertiseBonjour is a separate call, to be made afterwards when the port is known. */
void HLXEndpoint_StartServer(HLXEndpoint *e)
{
    HLXEndpoint_Start(e, HLX_UPDATE_ADDED | HLX_UPDATE_DELETED | HLX_UPDATE_MODIFIED, HLX_UPDATE_MODIFIED);
    if (HLXServer_StartAccepting(e) != APR_SUCCESS)
        HLXError_Log(0, "HLXEndpoint_StartServer: Failed to start accepting connections\n");
}

/* The announcement. */

static void DNSSD_API registered(DNSServiceRef ref, DNSServiceFlags flags, DNSServiceErrorType error, const char *name,
                                 const char *type, const char *domain, void *context)
{
    (void)ref, (void)flags;
    /* Runs inside DNSServiceProcessResult, which service_registrations calls with the server's
       mutex held. The context is the HLXServer itself, so the registration has to be deallocated
       before the server is freed. */
    HLXServer *s = context;
    if (error != kDNSServiceErr_NoError) {
        HLXError_Log(1, "Halyx Server %s failed to complete Bonjour registration. Error %d: %s\n", s->name, error,
                     dnssd_text(error));
        return;
    }
    /* Replaces the requested name, stored at creation, with the one DNS-SD reports. The copy is
       cut at 256 bytes. */
    snprintf(s->registeredName, sizeof s->registeredName, "%s", name ? name : "");
    HLXError_Log(2, "Halyx Server %s completed Bonjour registration\n", s->name);
    HLXError_Log(2, "Bonjour %s: %s %s %s\n", s->name, s->registeredName, type ? type : "", domain ? domain : "");
}

/* Returns 0 or a DNS-SD error code. Success means that the registration has begun; its outcome
   arrives later in registered, once the ping hook reads the reply. */
int HLXServer_AdvertiseBonjour(HLXEndpoint *e)
{
    HLXServer *s = HLXEndpoint_GetServer(e);
    if (!s)
        return kDNSServiceErr_BadParam;
    char type[300];
    /* The default service type gives "_mobilezov._tcp". */
    snprintf(type, sizeof type, "%s._tcp", s->serviceType);
    HLXError_Log(3, "Halyx Server %s is trying to advertise over Bonjour with registration type %s\n", s->name, type);
    /* DNS-SD takes the port in network byte order. Port 2337 is 0x0921, so a little-endian machine
       passes 0x2109. */
    const uint16_t port = htons(HLXEndpoint_GetServerPort(e));
    DNSServiceRef ref = NULL;
    DNSServiceErrorType error = DNSServiceRegister(&ref, HLX_REGISTER_FLAGS, 0, s->name, type, NULL, NULL, port, 0,
                                                   NULL, registered, s);
    if (error == kDNSServiceErr_Unsupported) {
        HLXError_Log(2, "Halyx Server %s: Bonjour refused registration flags %d, registering without flags\n",
                     s->name, HLX_REGISTER_FLAGS);
        error = DNSServiceRegister(&ref, 0, 0, s->name, type, NULL, NULL, port, 0, NULL, registered, s);
    }
    if (error != kDNSServiceErr_NoError) {
        HLXError_Log(1, "Halyx Server %s failed to advertise on Bonjour. Error %d: %s\n", s->name, error,
                     dnssd_text(error));
        return error;
    }
    HLXServerRegistration *r = calloc(1, sizeof *r);
    r->ref = ref;
    /* The new entry goes to the tail under the mutex, because the ping thread may be walking the
       list. HLXServer_StopBonjour takes from the head, so the oldest registration ends first. */
    apr_thread_mutex_lock(s->mutex);
    HLXServerRegistration **at = &s->registrations;
    while (*at)
        at = &(*at)->next;
    *at = r;
    s->advertising = 1;
    apr_thread_mutex_unlock(s->mutex);
    HLXError_Log(3, "Halyx Server %s successfully initiated Bonjour registration\n", s->name);
    return 0;
}

/* Ends one registration, the oldest, per call; with an empty list it does nothing.
   HLXEndpoint_FreeServer therefore calls it in a loop. */
void HLXServer_StopBonjour(HLXEndpoint *e)
{
    HLXServer *s = HLXEndpoint_GetServer(e);
    if (!s)
        return;
    apr_thread_mutex_lock(s->mutex);
    HLXServerRegistration *r = s->registrations;
    if (r) {
        s->advertising = 0;
        s->registrations = r->next;
        /* Deallocating the reference withdraws the service and closes its socket. The mutex keeps
           service_registrations from polling that socket meanwhile. */
        DNSServiceRefDeallocate(r->ref);
        free(r);
    }
    apr_thread_mutex_unlock(s->mutex);
    if (r)
        HLXError_Log(3, "Halyx Server %s stopped advertising over Bonjour\n", s->name);
}

void HLXServer_StopAllAdvertisement(HLXEndpoint *e)
{
    HLXServer_StopBonjour(e);
}

/* Services the registration replies without waiting. */
static void service_registrations(HLXServer *s)
{
    apr_thread_mutex_lock(s->mutex);
    for (HLXServerRegistration *r = s->registrations; r; r = r->next) {
        /* DNSServiceProcessResult blocks until a reply comes, so a poll with a timeout of 0 first
           makes sure that there is something to read and the ping thread is not held up. */
        struct pollfd p = {DNSServiceRefSockFD(r->ref), POLLIN, 0};
        if (p.fd >= 0 && poll(&p, 1, 0) > 0 && (p.revents & POLLIN))
            DNSServiceProcessResult(r->ref);
    }
    apr_thread_mutex_unlock(s->mutex);
}

/* Replies are serviced on each ping, but the self-test runs just while advertising and when more
   than five seconds have passed since the last one ended. lastSelfTest starts at 0, so the first
   ping after advertising begins runs the test at once. */
void HLXServer_PingHook(HLXEndpoint *e)
{
    HLXServer *s = HLXEndpoint_GetServer(e);
    if (!s)
        return;
    service_registrations(s);
    if (!s->advertising || apr_time_now() - s->lastSelfTest <= HLX_SELF_TEST_INTERVAL)
        return;
    int reached = 0;
    /* One success out of five tries is enough. Without a self-test listener the loop does not run,
       and the server counts as unreached. */
    for (int i = 0; i < HLX_SELF_TEST_TRIES && !reached && s->selfTest; ++i) {
        HLXConnection *c = HLXConnection_CreateAndConnect(s->selfTest->hostname, s->selfTest->address->port, 1000000,
                                                          NULL);
        if (c) {
            c->quiet = 1;
            HLXConnection_Release(c);
            reached = 1;
        }
    }
    if (!reached) {
        HLXError_Log(2, "HLXServer_PingHook: Resetting listening connection\n");
        /* The order matters: the old announcement is withdrawn before its port closes, and the new
           one follows the reopening because it reads the port from the new listener. */
        HLXServer_StopAllAdvertisement(e);
        HLXServer_StopAccepting(e);
        HLXServer_StartAccepting(e);
        HLXServer_AdvertiseBonjour(e);
    }
    /* Taken after the test and a possible reset, so the time these need does not shorten the pause
       before the next test. */
    s->lastSelfTest = apr_time_now();
}

/* Client requests. */

int HLXServer_GetClientUID(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                           void *data)
{
    (void)m, (void)count, (void)atoms, (void)data;
    HLXAtom uid;
    /* The answer is not a return value but a call back to the client, with the uid that the
       endpoint keeps for this connection. */
    HLXAtom_SetInt(&uid, HLXEndpoint_GetConnectionUID(e, c));
    HLXEndpoint_CallRemoteFunction(e, c, "HLXClientFunctionSetClientUID", 1, &uid);
    return HLX_HANDLED;
}

/* Writes a node and then its subtree, so a receiver that works through the bundle in order meets a
   parent before its children and a parameter before its values. The caller holds the state's read
   lock, which keeps the tree still during the recursion. */
static void dump_node(HLXState *state, HLXStateNode *node, HLXOSCBundle *bundle)
{
    const int parameter = node->kind == HLX_NODE_PARAMETER && node->param;
    HLXOSCMessage *added = HLXCreateAddedMsg(node->creationSequence, node->parent ? node->parent->uid : 0, node->uid,
                                             node->kind, node->cls, node->id, parameter ? node->param->flags : 0);
    HLXOSCBundle_AddMessage(bundle, added);
    HLXOSCMessage_Release(added);
    if (parameter && node->param->count && node->param->values) {
        HLXParameterRecord *p = node->param;
        const int32_t count = p->count(state, node->parent, node, NULL);
        HLXAtom stack[16];
        /* Up to 16 values use the stack array; a count of 20 takes heap memory, which is freed
           below. A count of zero or less reads no values and still sends a modified message, with
           0 atoms. */
        HLXAtom *atoms = count <= 16 ? stack : malloc((size_t)count * sizeof *atoms);
        if (count > 0) {
            memset(atoms, 0, (size_t)count * sizeof *atoms);
            p->values(state, node->parent, node, count, atoms);
        }
        /* The read lock admits several threads at once, so the modification count needs the
           parameter's own mutex. */
        pthread_mutex_lock(&p->mutex);
        const int64_t n = (int64_t)p->modificationCount;
        pthread_mutex_unlock(&p->mutex);
        HLXOSCMessage *modified = HLXCreateModifiedMsg(n, node->uid, 0, 0, (int64_t)node->creationSequence,
                                                       count > 0 ? count : 0, atoms);
        HLXOSCBundle_AddMessage(bundle, modified);
        HLXOSCMessage_Release(modified);
        if (atoms != stack)
            free(atoms);
    }
    for (size_t i = 0; i < node->childCount; ++i)
        dump_node(state, node->children[i], bundle);
}

/* Serializes twice: the pass without a buffer yields the length, the second fills memory of that
   size. The caller frees the result. */
static uint8_t *serialize_bundle(HLXOSCBundle *bundle, size_t *length)
{
    *length = 0;
    HLXOSCBundle_Serialize(bundle, NULL, length);
    uint8_t *bytes = malloc(*length);
    HLXOSCBundle_Serialize(bundle, bytes, length);
    return bytes;
}

/* Sends the whole tree as one call: the nodes are serialized into an inner bundle, which travels
   as a blob in a message naming HLXClientFunctionSetDumpSequence, itself wrapped in an outer
   bundle. */
int HLXServer_DumpState(HLXEndpoint *e, HLXOSCMessage *m, HLXConnection *c, int32_t count, HLXAtom *atoms,
                        void *data)
{
    (void)m, (void)count, (void)atoms, (void)data;
    if (!c)
        return HLX_HANDLED;
    HLXError_Log(3, "Server is preparing a state dump for connection %p\n", (void *)c);
    hlx_timetag t;
    hlx_timetag_now(&t);
    const uint64_t timetag = (uint64_t)t.fraction << 32 | t.seconds;
    HLXOSCBundle *inner = HLXOSCBundle_Create(timetag);
    HLXState *state = e->state;
    apr_thread_rwlock_rdlock(state->lock);
    /* The root is skipped and its children are dumped with parent uid 0, since a state creates its
       own root at uid 0. */
    for (size_t i = 0; state->root && i < state->root->childCount; ++i)
        dump_node(state, state->root->children[i], inner);
    /* Read under the same lock as the nodes, so the number matches exactly the tree in the dump. */
    const uint64_t sequence = state->sequence;
    apr_thread_rwlock_unlock(state->lock);
    size_t innerLength = 0;
    uint8_t *innerBytes = serialize_bundle(inner, &innerLength);
    HLXOSCBundle_Free(inner);

    HLXOSCMessage *call = HLXCreateNamedFunctionCallMsg("HLXClientFunctionSetDumpSequence", NULL);
    HLXOSCMessage_AddInt64(call, (int64_t)sequence);
    static const struct {
        const char *name;
        int64_t index;
    } pairs[] = {{"HLXSharedNodeAdded", HLX_SHARED_NODE_ADDED},
                 {"HLXSharedNodeModified", HLX_SHARED_NODE_MODIFIED},
                 {"HLXSharedNodeStarting", HLX_SHARED_NODE_STARTING}};
    for (size_t i = 0; i < sizeof pairs / sizeof pairs[0]; ++i) {
        /* A name and its index are sent as a pair, and just when the endpoint confirms that they
           belong together. */
        if (!HLXEndpoint_AssertFunctionMatch(e, pairs[i].name, pairs[i].index))
            continue;
        HLXOSCMessage_AddString(call, pairs[i].name);
        HLXOSCMessage_AddInt64(call, pairs[i].index);
    }
    HLXOSCMessage_AddBlob(call, innerBytes, (uint32_t)innerLength);
    free(innerBytes);
    HLXOSCBundle *outer = HLXOSCBundle_Create(timetag);
    HLXOSCBundle_AddMessage(outer, call);
    HLXOSCMessage_Release(call);
    size_t length = 0;
    uint8_t *bytes = serialize_bundle(outer, &length);
    HLXOSCBundle_Free(outer);
    HLXError_Log(2, "HLXServer_DumpState: Server about to dump state to connection with status %d\n",
                 HLXConnection_GetStatus(c));
    HLXConnection_Write(c, bytes, length);
    free(bytes);
    /* HLXState_Print takes the read lock itself, so it runs after the lock above is released. */
    if (HLXError_GetLogLevel() == 3)
        HLXState_Print(state);
    return HLX_HANDLED;
}

/* Equal sequences mean that no node was added or removed since, so renewing the parameter values
   is enough. Otherwise the client gets the current sequence as the answer. */
void HLXServer_ResyncHook(HLXEndpoint *e, HLXConnection *c, int64_t sequence)
{
    HLXState *state = e->state;
    apr_thread_rwlock_rdlock(state->lock);
    const int64_t current = (int64_t)state->sequence;
    if (sequence == current) {
        /* Uid 0 is the root and has no values. The variant without locking is used because the
           read lock is already held; it reports to the state's listeners, not to this connection
           alone. */
        for (int64_t uid = 1; uid <= state->highestUid; ++uid) {
            HLXStateNode *n = state->nodes[uid];
            if (n && n->kind == HLX_NODE_PARAMETER)
                HLXState_NotifyRemoteNoLock(state, uid, e->ownUid);
        }
    }
    apr_thread_rwlock_unlock(state->lock);
    if (sequence != current) {
        HLXAtom answer;
        HLXAtom_SetInt(&answer, current);
        HLXEndpoint_CallRemoteFunction(e, c, "HLXSharedResynchronize", 1, &answer);
    }
}

/* Tells the client where to send its datagrams: this host's name and the connection's local UDP
   port. */
void HLXServer_UDPHook(HLXEndpoint *e, HLXConnection *c)
{
    char host[HLX_HOSTNAME_MAX + 1];
    HLXGetLocalHostName(host, sizeof host);
    HLXAtom atoms[2];
    HLXAtom_SetString(&atoms[0], host);
    HLXAtom_SetInt(&atoms[1], c->localUdpPort);
    HLXEndpoint_CallRemoteFunction(e, c, "HLXSharedRegisterUDP", 2, atoms);
}

HLXEndpoint *HLXEndpoint_CreateServer(const char *name, const char *serviceType, HLXEventFunc callback, void *owner)
{
    HLXEndpoint *e = HLXEndpoint_Create(callback, owner);
    char host[HLX_HOSTNAME_MAX + 1];
    if (!name) {
        HLXGetLocalHostName(host, sizeof host);
        name = host;
    }
    e->role = HLX_ROLE_SERVER;
    /* Uid 0 marks the server as the origin of changes; the state must carry the same value, since
       HLXState_Notify reports its own uid as the origin. */
    e->ownUid = 0;
    e->state->ownUid = 0;
    e->pingHook = HLXServer_PingHook;
    e->resyncHook = HLXServer_ResyncHook;
    e->udpRegisteredHook = HLXServer_UDPHook;
    HLXServer *s = calloc(1, sizeof *s);
    /* The name may point into the local host buffer, so it has to be copied before this function
       returns. */
    s->name = strdup(name);
    s->serviceType = strdup(serviceType ? serviceType : "_mobilezov");
    snprintf(s->registeredName, sizeof s->registeredName, "%s", name);
    /* The mutex lives in the endpoint's pool, which is why HLXEndpoint_FreeServer ends the
       registrations while the endpoint still exists. Being nested, it can be taken again by the
       thread that holds it. */
    apr_thread_mutex_create(&s->mutex, APR_THREAD_MUTEX_NESTED, e->pool);
    e->roleData = s;
    HLXEndpoint_AddFunction(e, "HLXServerFunctionGetClientUID", HLX_KIND_NETWORK, HLXServer_GetClientUID, NULL);
    HLXEndpoint_AddFunction(e, "HLXServerFunctionDumpState", HLX_KIND_MAIN, HLXServer_DumpState, NULL);
    HLXEndpoint_AddRemoteFunction(e, "HLXClientFunctionSetClientUID");
    HLXEndpoint_AddRemoteFunction(e, "HLXClientFunctionSetDumpSequence");
    HLXError_Log(2, "Created Halyx server with name: %s\n", s->name);
    return e;
}

void HLXEndpoint_FreeServer(HLXEndpoint *e)
{
    HLXServer *s = HLXEndpoint_GetServer(e);
    if (!s) {
        HLXEndpoint_Free(e);
        return;
    }
    /* The ping thread's self-test may reset the listeners: it ends first. */
    HLXEndpoint_Stop(e);
    while (s->registrations)
        HLXServer_StopBonjour(e);
    HLXServer_StopAccepting(e);
    /* The endpoint goes before the HLXServer that its roleData points to, and after the last use
       of the mutex from its pool. */
    HLXEndpoint_Free(e);
    free(s->name);
    free(s->serviceType);
    free(s);
}
