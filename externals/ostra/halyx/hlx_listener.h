/* A listening TCP socket and the thread that accepts peers, handing each
 * new connection (with its one reference) to a callback. */
#ifndef HLX_LISTENER_H
#define HLX_LISTENER_H

#include "hlx_connection.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { HLX_USB_PORT = 2345 };

typedef void (*HLXAcceptFunc)(HLXConnection *connection, void *data);

typedef struct HLXListeningConnection {
    apr_pool_t *pool;
    apr_pool_t *subpool; /* cleared on each stop */
    int listening;       /* read by the listener thread */
    int usb;
    apr_sockaddr_t *address;
    apr_socket_t *socket;
    apr_thread_t *thread;
    apr_pool_t *threadPool;
    int threadFinished;
    HLXAcceptFunc callback;
    void *data;
    char *hostname;
} HLXListeningConnection;

HLXListeningConnection *HLXListeningConnection_Create(void);
HLXListeningConnection *HLXListeningConnection_USBCreate(void);
/* 0, 1 when missing or already listening, or the failing status. */
apr_status_t HLXListeningConnection_Accept(HLXListeningConnection *listener, HLXAcceptFunc callback, void *data);
apr_status_t HLXListeningConnection_USBAccept(HLXListeningConnection *listener, HLXAcceptFunc callback, void *data);
apr_status_t HLXConnection_LaunchTCPListener(HLXListeningConnection *listener);
void HLXListeningConnection_Stop(HLXListeningConnection *listener);
void HLXListeningConnection_Free(HLXListeningConnection *listener);
/* Blocks until a peer connects or the socket is shut: the new connection or none. */
HLXConnection *HLXConnection_CreateAndAccept(HLXListeningConnection *listener, apr_status_t *status);
apr_status_t HLXGetWifiHostname(char **name, apr_pool_t *pool);

#ifdef __cplusplus
}
#endif

#endif
