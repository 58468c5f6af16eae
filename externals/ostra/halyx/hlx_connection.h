/* One link to a touch client: a TCP stream of length-framed OSC packets in
 * both directions, a UDP socket of its own for datagrams, an outgoing byte
 * queue drained by a flush thread of its own under back-pressure, and a
 * status every other part consults before it reads or writes. */
#ifndef HLX_CONNECTION_H
#define HLX_CONNECTION_H

#include "hlx_buffers.h"

#include <apr_network_io.h>
#include <apr_pools.h>
#include <apr_thread_cond.h>
#include <apr_thread_mutex.h>
#include <apr_thread_proc.h>
#include <apr_thread_rwlock.h>
#include <apr_time.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    HLX_CONNECTION_RUNNING = 0,
    HLX_CONNECTION_PAUSED = 1,
    HLX_CONNECTION_BROKEN = 2,
    HLX_CONNECTION_CLOSED = 3,
};

/* The first port tried when binding, and how many after it. */
enum { HLX_FIRST_PORT = 2337, HLX_BIND_TRIES = 100 };
/* The largest datagram read; a frame's length must lie in 1 .. this. */
enum { HLX_UDP_MAX = 40000 };
#define HLX_FRAME_MAX ((apr_size_t)64 * 1024 * 1024)

typedef struct HLXConnection {
    struct HLXConnection *self; /* names the record while it is valid */
    apr_pool_t *pool;
    int32_t refCount;
    apr_thread_mutex_t *refMutex;
    apr_thread_mutex_t *writeMutex; /* nested; a whole frame */
    apr_thread_rwlock_t *socketLock;
    apr_socket_t *tcp;
    char remoteHost[64];
    apr_port_t remotePort;
    apr_socket_t *udp;
    char localHost[256];
    apr_port_t localUdpPort;
    apr_sockaddr_t *udpPeer;
    int status; /* changed under the flush mutex */
    apr_status_t errorCode;
    char errorText[257];
    int quiet;
    int validate;
    /* Outgoing bytes the socket did not take yet. */
    HLXCircularBuffer *queue;
    int hasQueuedBytes;
    apr_time_t lastQueued;
    apr_thread_t *flushThread;
    apr_thread_mutex_t *flushMutex;
    apr_thread_cond_t *flushCond;
    /* The frame being read. */
    uint8_t header[4];
    apr_size_t headerBytes;
    int inBody;
    apr_size_t frameLength;
    apr_size_t bodyBytes;
    HLXByteBuffer *frame;
    int frameFromStore;
    HLXPreallocatedStore *store;
    uint8_t *udpArea; /* HLX_UDP_MAX bytes, the reader's */
} HLXConnection;

HLXConnection *HLXConnection_CreateAndConnect(const char *host, apr_port_t port, apr_interval_time_t timeout,
                                              apr_status_t *status);
/* Takes a connected TCP socket made in the pool, which the connection then owns. */
HLXConnection *HLXConnection_CreateWithSocket(apr_pool_t *pool, apr_socket_t *tcp);
int HLXConnection_Initialize(HLXConnection *connection);
void HLXConnection_Retain(HLXConnection *connection);
void HLXConnection_Release(HLXConnection *connection);
void HLXConnection_Free(HLXConnection *connection);
void HLXConnection_CloseSockets(HLXConnection *connection);
void HLXConnection_Close(HLXConnection *connection);
void HLXConnection_Pause(HLXConnection *connection);
void HLXConnection_Start(HLXConnection *connection);
int HLXConnection_GetStatus(HLXConnection *connection);
void HLXConnection_SetPreallocatedStore(HLXConnection *connection, HLXPreallocatedStore *store);
apr_status_t HLXConnection_BindSocket(apr_socket_t *socket, apr_sockaddr_t *address);
apr_status_t HLXConnection_RegisterUDP(HLXConnection *connection, const char *host, apr_port_t port);
/* A whole frame's packet, or none yet; the caller gives a buffer from the
 * store back to it (fromStore set) or frees it. */
HLXByteBuffer *HLXConnection_Read(HLXConnection *connection, int *fromStore);
HLXByteBuffer *HLXConnection_ReadUDP(HLXConnection *connection, int *fromStore);
apr_status_t HLXConnection_Write(HLXConnection *connection, const void *bytes, apr_size_t length);
apr_status_t HLXConnection_WriteUDP(HLXConnection *connection, const void *bytes, apr_size_t length);
void HLXConnection_PrintDebugState(HLXConnection *connection);

#ifdef __cplusplus
}
#endif

#endif
