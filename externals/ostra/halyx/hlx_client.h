/* The client role of an endpoint: the touch device's side, which mirrors
 * the server's state tree from a dump and the changes after it, and starts
 * over with a new dump when it loses step. */
#ifndef HLX_CLIENT_H
#define HLX_CLIENT_H

#include "hlx_endpoint.h"
#include "hlx_negotiator.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What the owner gives a node the server added. */
typedef struct HLXClientNodeSetup {
    void *userData;
    HLXParamCountFunc count;
    HLXParamValuesFunc values;
    HLXParamSetFunc set;
} HLXClientNodeSetup;

typedef void (*HLXClientNodeAddedFunc)(HLXEndpoint *client, HLXStateNode *parent, int64_t uid, int kind,
                                       const char *cls, const char *id, void *owner, HLXClientNodeSetup *setup);
typedef void (*HLXClientNodeRemovedFunc)(HLXEndpoint *client, HLXStateNode *node, void *owner, void *userData,
                                         int classMatched);

typedef struct HLXClient {
    HLXConnection *connection;
    int64_t sequence; /* -1 while it has none */
    int dumping;
    HLXClientNodeAddedFunc added;
    HLXClientNodeRemovedFunc removed;
    HLXClientNegotiator *negotiator; /* none for an endpoint made without a location */
} HLXClient;

/* The uid a server may name beyond its highest so far; more would make the
 * tree add that many slots on the server's word. */
enum { HLX_CLIENT_UID_STRIDE_MAX = 1000000 };

/* None when the location lacks a name or a domain. */
HLXEndpoint *HLXEndpoint_CreateClient(const HLXServerLocation *location, HLXClientNodeAddedFunc added,
                                      HLXClientNodeRemovedFunc removed, HLXEventFunc callback, void *owner);
/* Starts forming the connection (1 for a missing client, else 0). */
int HLXEndpoint_ConnectClient(HLXEndpoint *client);
/* The client role without a location, for an owner that forms the
 * connection itself. */
HLXEndpoint *HLXEndpoint_CreateClientEndpoint(HLXClientNodeAddedFunc added, HLXClientNodeRemovedFunc removed,
                                              HLXEventFunc callback, void *owner);
HLXClient *HLXEndpoint_GetClient(HLXEndpoint *endpoint);
/* A connection to the server formed (status 0) or failed. */
void HLXClient_NewConnectionCallback(void *negotiator, HLXConnection *connection, HLXEndpoint *client,
                                     apr_status_t status);
void HLXEndpoint_DisconnectClient(HLXEndpoint *client);
void HLXEndpoint_FreeClient(HLXEndpoint *client);

int HLXClient_SetClientUID(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection, int32_t count,
                           HLXAtom *atoms, void *data);
int HLXClient_SetDumpSequence(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection,
                              int32_t count, HLXAtom *atoms, void *data);
int HLXClient_HandleAddedMessage(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection,
                                 int32_t count, HLXAtom *atoms, void *data);
int HLXClient_HandleDeletedMessage(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection,
                                   int32_t count, HLXAtom *atoms, void *data);
void HLXClient_RemoveNodeInternal(HLXEndpoint *endpoint, HLXStateNode *node, int classMatched);
void HLXClient_ResyncHook(HLXEndpoint *endpoint, HLXConnection *connection, int64_t sequence);
void HLXClient_RemoveHook(HLXEndpoint *endpoint, HLXConnection *connection);

#ifdef __cplusplus
}
#endif

#endif
