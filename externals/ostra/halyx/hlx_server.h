/* The server role of an endpoint: listening for touch clients from port
 * 2337 with a second listener for its own reachability test, announcing
 * itself through DNS Service Discovery, handing out client uids and the
 * state dump, and answering resynchronisation. */
#ifndef HLX_SERVER_H
#define HLX_SERVER_H

#include "hlx_endpoint.h"
#include "hlx_listener.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { HLX_HOSTNAME_MAX = 150, HLX_REGISTERED_NAME_MAX = 256 };
#define HLX_SELF_TEST_INTERVAL ((apr_interval_time_t)5000000)

typedef struct HLXServerRegistration {
    struct HLXServerRegistration *next;
    void *ref; /* the DNS-SD reference */
} HLXServerRegistration;

typedef struct HLXServer {
    char *name;
    char registeredName[HLX_REGISTERED_NAME_MAX + 1];
    char *serviceType;
    HLXServerRegistration *registrations; /* oldest first */
    int advertising;
    HLXListeningConnection *listener;
    HLXListeningConnection *selfTest;
    apr_time_t lastSelfTest;
    apr_thread_mutex_t *mutex; /* the registrations, from the ping thread and the owner */
} HLXServer;

HLXEndpoint *HLXEndpoint_CreateServer(const char *name, const char *serviceType, HLXEventFunc callback, void *owner);
void HLXEndpoint_StartServer(HLXEndpoint *endpoint);
apr_status_t HLXServer_StartAccepting(HLXEndpoint *endpoint);
int HLXServer_StopAccepting(HLXEndpoint *endpoint);
int HLXServer_AdvertiseBonjour(HLXEndpoint *endpoint);
void HLXServer_StopAllAdvertisement(HLXEndpoint *endpoint);
void HLXServer_StopBonjour(HLXEndpoint *endpoint);
apr_port_t HLXEndpoint_GetServerPort(HLXEndpoint *endpoint);
void HLXEndpoint_AddConnectionServer(HLXEndpoint *endpoint, HLXConnection *connection);
void HLXEndpoint_FreeServer(HLXEndpoint *endpoint);
HLXServer *HLXEndpoint_GetServer(HLXEndpoint *endpoint);

int HLXServer_GetClientUID(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection, int32_t count,
                           HLXAtom *atoms, void *data);
int HLXServer_DumpState(HLXEndpoint *endpoint, HLXOSCMessage *message, HLXConnection *connection, int32_t count,
                        HLXAtom *atoms, void *data);
void HLXServer_PingHook(HLXEndpoint *endpoint);
void HLXServer_ResyncHook(HLXEndpoint *endpoint, HLXConnection *connection, int64_t sequence);
void HLXServer_UDPHook(HLXEndpoint *endpoint, HLXConnection *connection);

/* The local host name, at most 150 bytes. */
void HLXGetLocalHostName(char *name, size_t size);

#ifdef __cplusplus
}
#endif

#endif
