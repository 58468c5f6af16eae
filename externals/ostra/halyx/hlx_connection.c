/*
 * Runs one connection to a peer: frames with a 4-byte length over TCP, and single datagrams over
 * UDP. Write tries the socket at once and leaves what it does not take in a ring, which a flush
 * thread empties; Read gathers a frame over as many calls as it needs. flushMutex guards the
 * status and the queue, writeMutex keeps the frames of different writers apart, and socketLock
 * keeps the sockets open while in use. Where these locks nest, the order is writeMutex,
 * flushMutex, socketLock. A status of broken or above ends the flush thread.
 */
#include "hlx_connection.h"

#include "hlx_log.h"
#include "hlx_osc.h"

#include <apr_poll.h>
#include <apr_portable.h>
#include <arpa/inet.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

/* How long the flush thread waits for the socket to take bytes again
 * before it tries once more. */
#define HLX_FLUSH_WAIT ((apr_interval_time_t)10000)

static void status_text(apr_status_t status, char *text, size_t size)
{
    HLXStrError(status, text, size);
}

/* Every status change is made under the flush mutex and wakes the flush thread. */
static void set_status(HLXConnection *c, int status)
{
    apr_thread_mutex_lock(c->flushMutex);
    c->status = status;
    apr_thread_cond_signal(c->flushCond);
    apr_thread_mutex_unlock(c->flushMutex);
}

/* The first error is kept: only a running or paused connection breaks. */
static void set_broken_locked(HLXConnection *c, apr_status_t code, const char *text)
{
    /* A closed connection stays closed, so an error found just after closing does not turn it back
       into a broken one. */
    if (c->status == HLX_CONNECTION_RUNNING || c->status == HLX_CONNECTION_PAUSED) {
        c->status = HLX_CONNECTION_BROKEN;
        c->errorCode = code;
        snprintf(c->errorText, sizeof c->errorText, "%s", text);
    }
    apr_thread_cond_signal(c->flushCond);
}

static void set_broken(HLXConnection *c, apr_status_t code, const char *text)
{
    apr_thread_mutex_lock(c->flushMutex);
    set_broken_locked(c, code, text);
    apr_thread_mutex_unlock(c->flushMutex);
}

/* The answer is a snapshot: another thread may change the status as soon as the mutex is released. */
int HLXConnection_GetStatus(HLXConnection *c)
{
    apr_thread_mutex_lock(c->flushMutex);
    const int status = c->status;
    apr_thread_mutex_unlock(c->flushMutex);
    return status;
}

/* Tries up to HLX_BIND_TRIES ports in a row, from the one given or from HLX_FIRST_PORT when it is
   0. The port that worked is left in address->port, where the caller reads it. */
apr_status_t HLXConnection_BindSocket(apr_socket_t *socket, apr_sockaddr_t *address)
{
    apr_port_t port = address->port ? address->port : HLX_FIRST_PORT;
    apr_status_t rv = APR_SUCCESS;
    char text[256];
    for (int i = 0; i < HLX_BIND_TRIES; ++i) {
        address->port = port;
        /* APR keeps the port twice, and bind uses the copy inside the socket address, in network
           byte order, so both must change. */
        address->sa.sin.sin_port = htons(port);
        rv = apr_socket_bind(socket, address);
        if (rv == APR_SUCCESS)
            return APR_SUCCESS;
        if (rv == APR_FROM_OS_ERROR(EADDRNOTAVAIL)) {
            HLXError_Log(1, "HLXConnection_BindSocket: That nasty error 49, which has something to do with a bad "
                            "hostname\n");
            HLXError_Log(1, "HLXConnection_BindSocket: APRError: %d, %s\n", rv, HLXStrError(rv, text, sizeof text));
        }
        ++port;
        /* The pause grows by one microsecond a try, starting from none. */
        apr_sleep(i);
    }
    HLXError_Log(1, "HLXConnection_BindSocket: APRError: %d, %s\n", rv, HLXStrError(rv, text, sizeof text));
    return rv;
}

/* Sends what the socket takes, under the socket lock: the count sent. A
   peer that has gone answers an error, never the signal that would end the
   whole process (the socket is non-blocking, as the library's send takes it). */
static apr_status_t send_some(HLXConnection *c, const uint8_t *bytes, apr_size_t *length)
{
    /* Senders and receivers share the read lock; it only keeps out a thread that closes the
       sockets or changes the UDP peer. */
    apr_thread_rwlock_rdlock(c->socketLock);
    apr_status_t rv = APR_ENOSOCKET;
    apr_os_sock_t fd = -1;
    /* apr_socket_send takes no flags, so the system descriptor is fetched to call send itself. */
    if (c->tcp && apr_os_sock_get(&fd, c->tcp) == APR_SUCCESS) {
        const ssize_t n = send(fd, bytes, *length, MSG_NOSIGNAL);
        rv = n < 0 ? APR_FROM_OS_ERROR(errno) : APR_SUCCESS;
        *length = n < 0 ? 0 : (apr_size_t)n;
    } else {
        *length = 0;
    }
    apr_thread_rwlock_unlock(c->socketLock);
    return rv;
}

/* Waits until the socket could take bytes, at most the given time. */
static void wait_writable(HLXConnection *c, apr_interval_time_t timeout)
{
    /* The lock is held through the poll, so closing the sockets can be delayed by up to the
       timeout, which is 10 ms when the flush thread waits. */
    apr_thread_rwlock_rdlock(c->socketLock);
    if (c->tcp) {
        apr_pollfd_t fd = {0};
        fd.p = c->pool;
        fd.desc_type = APR_POLL_SOCKET;
        fd.reqevents = APR_POLLOUT;
        fd.desc.s = c->tcp;
        apr_int32_t n = 0;
        /* The result is not needed, as the caller simply tries to send again. */
        apr_poll(&fd, 1, &n, timeout);
    }
    apr_thread_rwlock_unlock(c->socketLock);
}

/* Sends what waits in the queue until the connection breaks or closes. Initialize starts the
   thread and Free joins it. */
static void *APR_THREAD_FUNC flush_bytes(apr_thread_t *thread, void *data)
{
    HLXConnection *c = data;
    HLXError_Log(3, "Flush thread initialized for connection %p\n", (void *)c);
    for (;;) {
        apr_thread_mutex_lock(c->flushMutex);
        /* The test is repeated after each wake-up, because the condition is also signalled for
           changes that leave nothing to send. A paused connection keeps its bytes queued. */
        while (c->status == HLX_CONNECTION_PAUSED || (c->status == HLX_CONNECTION_RUNNING && c->queue->used == 0))
            apr_thread_cond_wait(c->flushCond, c->flushMutex);
        /* Bytes still queued at this point are not sent. */
        if (c->status >= HLX_CONNECTION_BROKEN) {
            apr_thread_mutex_unlock(c->flushMutex);
            break;
        }
        /* One pass covers a single unbroken run; content that wraps around the ring's end goes in
           the next pass. */
        const apr_size_t run = HLXCircularBuffer_GetLinearLength(c->queue);
        if (run == 0)
            HLXError_Log(0, "HLXConnection_FlushBytes: Trying to write 0 bytes\n");
        apr_size_t sent = run;
        /* The mutex stays locked during the send, so an append cannot replace the ring's storage
           while the socket reads from it. The socket does not block, which keeps this short. */
        const apr_status_t rv = send_some(c, HLXCircularBuffer_GetStart(c->queue), &sent);
        int wait = 0;
        if (sent > 0) {
            HLXError_Log(3, "HLXConnection_FlushBytes: Successfully flushed %d bytes (of %d)\n", (int)sent, (int)run);
            HLXCircularBuffer_Advance(c->queue, sent);
        }
        /* CloseSockets clears the socket before it sets the status, so the thread can see this
           state in between. It is no error: a later pass finds the closed status and ends. */
        if (rv == APR_ENOSOCKET) {
            HLXError_Log(3, "HLXConnection_FlushBytes: Can't flush bytes because connection was politely closed\n");
            wait = 1;
        } else if (APR_STATUS_IS_EAGAIN(rv)) {
            HLXError_Log(3, "HLXConnection_FlushBytes: Couldn't flush bytes -- would block\n");
            wait = 1;
        } else if (rv != APR_SUCCESS) {
            HLXError_Log(2, "HLXConnection_FlushBytes: Failed to flush bytes with error: %d\n", rv);
            char text[256];
            status_text(rv, text, sizeof text);
            set_broken_locked(c, rv, text);
        }
        /* The flag falls only when the queue is empty. Until then Write has to queue behind the
           waiting bytes, or a new frame would overtake them. */
        if (c->queue->used == 0)
            c->hasQueuedBytes = 0;
        apr_thread_mutex_unlock(c->flushMutex);
        /* Writers may queue meanwhile: the wait is outside the mutex. */
        if (wait)
            wait_writable(c, HLX_FLUSH_WAIT);
    }
    (void)thread; /* returning ends the thread; apr_thread_exit would skip unwinding */
    return NULL;
}

static HLXConnection *connection_new(apr_pool_t *pool, apr_socket_t *tcp)
{
    HLXConnection *c = calloc(1, sizeof *c);
    c->pool = pool;
    c->tcp = tcp;
    return c;
}

/* Prepares the locks, the UDP socket, the queue and the flush thread of a zeroed connection. UDP
   trouble is only logged, and the connection goes on with TCP. */
int HLXConnection_Initialize(HLXConnection *c)
{
    HLXError_Log(3, "HLXConnection_Initialize %p\n", (void *)c);
    /* self holds the connection's own address from here until Free clears it, which is how a
       second call is noticed. */
    if (c->self == c)
        HLXError_Log(0, "HLXConnection_Initialize Connection %p double initialized!\n", (void *)c);
    c->self = c;
    c->status = HLX_CONNECTION_RUNNING;
    c->headerBytes = c->bodyBytes = c->frameLength = 0;
    c->inBody = 0;
    c->quiet = c->validate = 0;
    c->errorCode = 0;
    c->errorText[0] = '\0';
    HLXError_Log(3, "HLXConnection_Initialize Just set status %p\n", (void *)c);

    apr_thread_mutex_create(&c->refMutex, APR_THREAD_MUTEX_DEFAULT, c->pool);
    /* Nested, so a thread that already holds it can lock it again. */
    apr_thread_mutex_create(&c->writeMutex, APR_THREAD_MUTEX_NESTED, c->pool);
    apr_thread_rwlock_create(&c->socketLock, c->pool);
    /* This first reference belongs to whoever created the connection. */
    c->refCount = 1;
    HLXError_Log(3, "HLXConnection_Initialize Mutexes created %p\n", (void *)c);

    if (c->tcp) {
        apr_sockaddr_t *remote = NULL;
        char *ip = NULL;
        /* If either lookup fails, remoteHost stays empty and PrintDebugState leaves out host and
           port. */
        if (apr_socket_addr_get(&remote, APR_REMOTE, c->tcp) == APR_SUCCESS &&
            apr_sockaddr_ip_get(&ip, remote) == APR_SUCCESS) {
            snprintf(c->remoteHost, sizeof c->remoteHost, "%s", ip);
            c->remotePort = remote->port;
        }
    }

    apr_thread_rwlock_wrlock(c->socketLock);
    apr_gethostname(c->localHost, sizeof c->localHost, c->pool);
    HLXError_Log(3, "HLXConnection_Initialize Got WiFi Name %p\n", (void *)c);
    apr_sockaddr_t *local = NULL;
    if (apr_sockaddr_info_get(&local, NULL, APR_INET, 0, 0, c->pool) != APR_SUCCESS) {
        HLXError_Log(0, "HLXConnection_Initialize: Failed to get sockaddr info\n");
    } else if (apr_socket_create(&c->udp, APR_INET, SOCK_DGRAM, APR_PROTO_UDP, c->pool) != APR_SUCCESS) {
        HLXError_Log(0, "HLXConneciton_Initialize: Failed to create socket\n");
        c->udp = NULL;
    } else {
        HLXError_Log(3, "HLXConnection_Initialize Created socket and info %p\n", (void *)c);
        /* With address reuse off, a port that is already taken makes bind fail, and BindSocket
           moves on to the next one. */
        apr_socket_opt_set(c->udp, APR_SO_REUSEADDR, 0);
        if (HLXConnection_BindSocket(c->udp, local) != APR_SUCCESS) {
            HLXError_Log(0, "HLXConnection_Initialize: Failed to bind socket\n");
        } else {
            c->localUdpPort = local->port;
            HLXError_Log(3, "HLXConnection_Initialize Bound udp socket %p\n", (void *)c);
        }
        /* Non-blocking with a zero timeout makes APR return at once when no datagram waits. */
        apr_socket_opt_set(c->udp, APR_SO_NONBLOCK, 1);
        apr_socket_timeout_set(c->udp, 0);
    }
    c->udpArea = apr_palloc(c->pool, HLX_UDP_MAX);

    /* This is only the starting size, since the ring grows when more has to wait. */
    c->queue = HLXCircularBuffer_Create(16384);
    apr_thread_mutex_create(&c->flushMutex, APR_THREAD_MUTEX_DEFAULT, c->pool);
    apr_thread_cond_create(&c->flushCond, c->pool);
    c->hasQueuedBytes = 0;
    /* Done here and not earlier, because CreateAndConnect needs a timeout on the socket while it
       connects. */
    if (c->tcp) {
        apr_socket_opt_set(c->tcp, APR_SO_NONBLOCK, 1);
        apr_socket_timeout_set(c->tcp, 0);
    }
    apr_thread_rwlock_unlock(c->socketLock);

    /* The thread comes last because it uses the queue, the mutex and the condition at once. */
    apr_thread_create(&c->flushThread, NULL, flush_bytes, c, c->pool);
    HLXError_Log(3, "HLXConnection_Initialize Completed %p\n", (void *)c);
    return APR_SUCCESS;
}

/* Takes over the pool, which Free destroys, and returns the connection with one reference. */
HLXConnection *HLXConnection_CreateWithSocket(apr_pool_t *pool, apr_socket_t *tcp)
{
    HLXConnection *c = connection_new(pool, tcp);
    HLXConnection_Initialize(c);
    return c;
}

/* Each step runs only if the one before it succeeded, so rv holds the first failure. On failure
   the result is NULL; the code goes to status, which may be NULL if the caller does not need it. */
HLXConnection *HLXConnection_CreateAndConnect(const char *host, apr_port_t port, apr_interval_time_t timeout,
                                              apr_status_t *status)
{
    apr_pool_t *pool = NULL;
    apr_sockaddr_t *address = NULL;
    apr_socket_t *tcp = NULL;
    apr_status_t rv = apr_pool_create(&pool, NULL);
    if (rv == APR_SUCCESS)
        rv = apr_sockaddr_info_get(&address, host, APR_INET, port, 0, pool);
    if (rv == APR_SUCCESS)
        rv = apr_socket_create(&tcp, APR_INET, SOCK_STREAM, APR_PROTO_TCP, pool);
    if (rv == APR_SUCCESS) {
        apr_socket_opt_set(tcp, APR_SO_REUSEADDR, 1);
        /* Small frames leave at once and are not held back to be joined with later ones. */
        apr_socket_opt_set(tcp, APR_TCP_NODELAY, 1);
        /* Limits how long the connect below may block. */
        apr_socket_timeout_set(tcp, timeout);
        rv = apr_socket_connect(tcp, address);
    }
    if (status)
        *status = rv;
    if (rv != APR_SUCCESS) {
        char text[256];
        HLXError_Log(1, "HLXConnection_CreateAndConnect Failed to create connection: %d, %s\n", rv,
                     HLXStrError(rv, text, sizeof text));
        /* Destroying the pool also closes a socket that was created from it. */
        if (pool)
            apr_pool_destroy(pool);
        return NULL;
    }
    return HLXConnection_CreateWithSocket(pool, tcp);
}

/* The caller must already hold a reference, or the connection could be freed before the count goes
   up. */
void HLXConnection_Retain(HLXConnection *c)
{
    apr_thread_mutex_lock(c->refMutex);
    ++c->refCount;
    apr_thread_mutex_unlock(c->refMutex);
}

void HLXConnection_Release(HLXConnection *c)
{
    if (!c)
        return;
    apr_thread_mutex_lock(c->refMutex);
    const int32_t left = --c->refCount;
    apr_thread_mutex_unlock(c->refMutex);
    /* Decided from the saved count after unlocking, because Free destroys the pool that refMutex
       lives in. */
    if (left == 0)
        HLXConnection_Free(c);
}

void HLXConnection_CloseSockets(HLXConnection *c)
{
    /* The write lock waits for sends and receives under way; later ones find NULL and get
       APR_ENOSOCKET. */
    apr_thread_rwlock_wrlock(c->socketLock);
    if (c->tcp) {
        apr_socket_shutdown(c->tcp, APR_SHUTDOWN_READWRITE);
        apr_socket_close(c->tcp);
        c->tcp = NULL;
    }
    if (c->udp) {
        apr_socket_close(c->udp);
        c->udp = NULL;
    }
    apr_thread_rwlock_unlock(c->socketLock);
    /* The socket lock must be released first: the flush thread takes it while holding flushMutex,
       so locking flushMutex inside it could leave both threads waiting for each other. */
    set_status(c, HLX_CONNECTION_CLOSED);
}

void HLXConnection_Close(HLXConnection *c)
{
    if (HLXConnection_GetStatus(c) != HLX_CONNECTION_CLOSED)
        HLXConnection_CloseSockets(c);
}

/* Gets rid of a partly read frame the way it came: a borrowed buffer goes back to its store, any
   other is freed. */
static void drop_frame(HLXConnection *c)
{
    if (!c->frame)
        return;
    if (c->frameFromStore)
        HLXPreallocatedStore_ReturnBuffer(c->store);
    else
        HLXByteBuffer_Free(c->frame);
    c->frame = NULL;
    c->frameFromStore = 0;
}

/* Normally reached from Release when the last reference goes; no other thread may still use the
   connection. */
void HLXConnection_Free(HLXConnection *c)
{
    if (!c)
        return;
    apr_thread_mutex_lock(c->writeMutex);
    /* Closing sets the status that ends the flush thread. Only after the join can the queue be
       freed, as the thread reads it until then. */
    HLXConnection_CloseSockets(c);
    apr_status_t ignored;
    apr_thread_join(&ignored, c->flushThread);
    HLXCircularBuffer_Free(c->queue);
    c->queue = NULL;
    drop_frame(c);
    c->self = NULL;
    apr_thread_mutex_unlock(c->writeMutex);
    /* The mutexes live in this pool, so writeMutex is unlocked before the pool goes. */
    apr_pool_destroy(c->pool);
    free(c);
}

/* Holds the flush thread while queued bytes stay in place. A broken or closed connection is left
   as it is. */
void HLXConnection_Pause(HLXConnection *c)
{
    apr_thread_mutex_lock(c->flushMutex);
    if (c->status == HLX_CONNECTION_RUNNING)
        c->status = HLX_CONNECTION_PAUSED;
    apr_thread_cond_signal(c->flushCond);
    apr_thread_mutex_unlock(c->flushMutex);
}

/* Undoes a pause and wakes the flush thread; in any other state the status does not change. */
void HLXConnection_Start(HLXConnection *c)
{
    apr_thread_mutex_lock(c->flushMutex);
    if (c->status == HLX_CONNECTION_PAUSED)
        c->status = HLX_CONNECTION_RUNNING;
    apr_thread_cond_signal(c->flushCond);
    apr_thread_mutex_unlock(c->flushMutex);
}

/* A buffer for a frame of this length: from the store when it can lend one. */
static HLXByteBuffer *frame_buffer(HLXConnection *c, apr_size_t length, int *fromStore)
{
    /* Without a store, with a frame too large for it or with all its buffers lent, this gives NULL
       and the frame gets a buffer of its own. */
    HLXByteBuffer *b = HLXPreallocatedStore_BorrowBuffer(c->store, length);
    *fromStore = b != NULL;
    if (!b)
        b = HLXByteBuffer_Create(length);
    b->length = 0;
    return b;
}

/* Changes the store even in the middle of a frame. If 300 of 1000 bytes have arrived, a new buffer
   for 1000 is taken, the 300 are copied and reading goes on from there. No lock covers the read
   state, so this must not run alongside Read. */
void HLXConnection_SetPreallocatedStore(HLXConnection *c, HLXPreallocatedStore *store)
{
    HLXByteBuffer *old = c->frame;
    const int oldFromStore = c->frameFromStore;
    HLXPreallocatedStore *oldStore = c->store;
    c->store = store;
    if (!old)
        return;
    int fromStore = 0;
    HLXByteBuffer *moved = frame_buffer(c, c->frameLength, &fromStore);
    memcpy(moved->bytes, old->bytes, c->bodyBytes);
    c->frame = moved;
    c->frameFromStore = fromStore;
    /* Done after the copy, since a returned buffer may be lent again at once, and it goes to the
       store it came from. */
    if (oldFromStore)
        HLXPreallocatedStore_ReturnBuffer(oldStore);
    else
        HLXByteBuffer_Free(old);
}

/* Forgets the frame without freeing it. Read relies on this to hand the buffer to its caller;
   where the frame is to be discarded, drop_frame must run first. */
static void clear_read_state(HLXConnection *c)
{
    c->headerBytes = c->bodyBytes = c->frameLength = 0;
    c->inBody = 0;
    c->frame = NULL;
    c->frameFromStore = 0;
}

/* Receives under the socket lock; APR_ENOSOCKET once the sockets are closed. */
static apr_status_t receive(HLXConnection *c, uint8_t *into, apr_size_t *length)
{
    apr_thread_rwlock_rdlock(c->socketLock);
    apr_status_t rv = APR_ENOSOCKET;
    if (c->tcp)
        rv = apr_socket_recv(c->tcp, (char *)into, length);
    else
        *length = 0;
    apr_thread_rwlock_unlock(c->socketLock);
    return rv;
}

/* 1 when reading may go on, 0 when it must stop for now. */
static int read_result(HLXConnection *c, apr_status_t rv)
{
    if (rv == APR_SUCCESS)
        return 1;
    /* Nothing more has arrived yet, and the part already read is kept for the next call. */
    if (APR_STATUS_IS_EAGAIN(rv))
        return 0;
    char text[256];
    if (rv == APR_ENOSOCKET)
        snprintf(text, sizeof text, "Socket was closed politely");
    else if (APR_STATUS_IS_ECONNRESET(rv))
        snprintf(text, sizeof text, "Socket connection reset, aborting");
    else if (APR_STATUS_IS_EOF(rv))
        snprintf(text, sizeof text, "Socket reached EOF");
    else
        status_text(rv, text, sizeof text);
    if (!c->quiet)
        HLXError_Log(1, "HLXConnection_Read: %s %d\n", text, rv);
    /* After a deliberate close the partial frame is left for Free to drop. Other errors discard it
       here and break the connection. */
    if (rv != APR_ENOSOCKET) {
        drop_frame(c);
        clear_read_state(c);
        set_broken(c, rv, text);
    }
    return 0;
}

/* Moves the current frame forward by what the socket has and returns it once complete. NULL means
   either not yet or an ended connection, and the status tells them apart. The read state has no
   lock, so one thread at a time may call this. */
HLXByteBuffer *HLXConnection_Read(HLXConnection *c, int *fromStore)
{
    if (HLXConnection_GetStatus(c) >= HLX_CONNECTION_BROKEN)
        return NULL;
    if (!c->inBody) {
        /* Asks only for the missing part: after 3 header bytes, the next call reads 1. */
        apr_size_t n = 4 - c->headerBytes;
        const apr_status_t rv = receive(c, c->header + c->headerBytes, &n);
        c->headerBytes += n;
        if (!read_result(c, rv) || c->headerBytes < 4)
            return NULL;
        /* The length is big-endian: the bytes 0, 0, 1, 4 give 260. */
        const apr_size_t length = (apr_size_t)c->header[0] << 24 | (apr_size_t)c->header[1] << 16 |
                                  (apr_size_t)c->header[2] << 8 | c->header[3];
        /* Checked before a buffer is made, so a wild length allocates nothing. The connection has
           to break, because the start of the next frame can no longer be found. */
        if (length == 0 || length > HLX_FRAME_MAX) {
            HLXError_Log(1, "HLXConnection_Read: %s %d\n", "Frame length out of range", (int)length);
            clear_read_state(c);
            set_broken(c, APR_EGENERAL, "Frame length out of range");
            return NULL;
        }
        c->frameLength = length;
        c->inBody = 1;
        c->bodyBytes = 0;
        c->frame = frame_buffer(c, length, &c->frameFromStore);
    }
    apr_size_t n = c->frameLength - c->bodyBytes;
    const apr_status_t rv = receive(c, c->frame->bytes + c->bodyBytes, &n);
    c->bodyBytes += n;
    if (!read_result(c, rv) || c->bodyBytes < c->frameLength)
        return NULL;
    /* The buffer now belongs to the caller, and fromStore tells whether to return it to the store
       or free it. */
    HLXByteBuffer *frame = c->frame;
    frame->length = c->frameLength;
    if (fromStore)
        *fromStore = c->frameFromStore;
    clear_read_state(c);
    return frame;
}

/* Reads at most one datagram into a new buffer that the caller frees; it never comes from the
   store. The bytes pass through udpArea, one per connection, so one thread at a time may read. */
HLXByteBuffer *HLXConnection_ReadUDP(HLXConnection *c, int *fromStore)
{
    if (fromStore)
        *fromStore = 0;
    if (HLXConnection_GetStatus(c) >= HLX_CONNECTION_BROKEN)
        return NULL;
    apr_thread_rwlock_rdlock(c->socketLock);
    if (!c->udp) {
        apr_thread_rwlock_unlock(c->socketLock);
        HLXError_Log(2, "HLXConnection_ReadUDP: Can't read UDP: No UDP socket\n");
        return NULL;
    }
    apr_sockaddr_t from;
    memset(&from, 0, sizeof from);
    from.pool = c->pool;
    from.salen = sizeof from.sa;
    apr_size_t n = HLX_UDP_MAX;
    /* Told the datagram's real length, so a larger one is not read cut. */
    const apr_status_t rv = apr_socket_recvfrom(&from, c->udp, MSG_TRUNC, (char *)c->udpArea, &n);
    apr_thread_rwlock_unlock(c->socketLock);
    if (rv != APR_SUCCESS) {
        if (!APR_STATUS_IS_EAGAIN(rv)) {
            char text[256];
            HLXError_Log(2, "HLXConnection_ReadUDP: Error %d %s %d: %s\n", rv, c->localHost, c->localUdpPort,
                         HLXStrError(rv, text, sizeof text));
        }
        return NULL;
    }
    /* Only the first HLX_UDP_MAX bytes were stored, so a longer datagram is dropped whole. */
    if (n > HLX_UDP_MAX) {
        HLXError_Log(0, "HLXConnection_ReadUDP: Buffer Overflow, UDP read more than %d bytes\n", HLX_UDP_MAX);
        return NULL;
    }
    if (n == 0)
        return NULL;
    HLXByteBuffer *b = HLXByteBuffer_Create(n);
    memcpy(b->bytes, c->udpArea, n);
    b->length = n;
    return b;
}

apr_status_t HLXConnection_RegisterUDP(HLXConnection *c, const char *host, apr_port_t port)
{
    apr_sockaddr_t *peer = NULL;
    /* The lookup can take a while and is done before locking. If it fails, the previous peer
       stays. */
    const apr_status_t rv = apr_sockaddr_info_get(&peer, host, APR_INET, port, 0, c->pool);
    if (rv == APR_SUCCESS) {
        apr_thread_rwlock_wrlock(c->socketLock);
        c->udpPeer = peer;
        apr_thread_rwlock_unlock(c->socketLock);
    }
    return rv;
}

apr_status_t HLXConnection_WriteUDP(HLXConnection *c, const void *bytes, apr_size_t length)
{
    apr_thread_rwlock_rdlock(c->socketLock);
    apr_status_t rv = APR_SUCCESS;
    /* Until a peer is registered nothing is sent, and the call still reports success. */
    if (c->udp && c->udpPeer) {
        apr_size_t n = length;
        rv = apr_socket_sendto(c->udp, c->udpPeer, 0, bytes, &n);
    }
    apr_thread_rwlock_unlock(c->socketLock);
    if (rv != APR_SUCCESS) {
        char text[256];
        HLXError_Log(1, "HLXConnection_WriteUDP Error %d %s\n", rv, HLXStrError(rv, text, sizeof text));
    }
    return rv;
}

/* A bundle needs its 16-byte header and a size that is a multiple of 4 before its elements are
   checked; anything else is checked as a single message. */
static int packet_is_valid(const uint8_t *bytes, apr_size_t length)
{
    if (HLXOSC_IsBundle(bytes, length))
        return length % 4 == 0 && length >= 16 && HLXOSCBundle_Validate(bytes, length);
    return HLXOSCMessage_IsSane(bytes, length);
}

static void log_invalid(const uint8_t *bytes, apr_size_t length)
{
    HLXError_Log(0, "Trying to send out invalid OSC\n");
    char *printable = malloc(length + 1);
    /* OSC pads with zero bytes, which would end the printed text early, so "/a" with two zero
       bytes shows as "/a__". */
    for (apr_size_t i = 0; i < length; ++i)
        printable[i] = bytes[i] ? (char)bytes[i] : '_';
    printable[length] = '\0';
    HLXError_Log(0, "Invalid bytes length %d:\n%s\n", (int)length, printable);
    free(printable);
}

/* Under the flush mutex: queues bytes behind what waits and wakes the thread. */
static void queue_locked(HLXConnection *c, const uint8_t *bytes, apr_size_t length)
{
    HLXCircularBuffer_Append(c->queue, bytes, length);
    c->lastQueued = apr_time_now();
    c->hasQueuedBytes = 1;
    apr_thread_cond_signal(c->flushCond);
}

/* Sends the frame's pieces directly; what the socket does not take, and
 * everything after it, waits in the queue so the frame leaves in order. */
static apr_status_t write_tcp_internal(HLXConnection *c, const uint8_t *header, const uint8_t *bytes,
                                       apr_size_t length)
{
    const struct {
        const uint8_t *at;
        apr_size_t length;
    } pieces[2] = {{header, 4}, {bytes, length}};
    for (int p = 0; p < 2; ++p) {
        /* send_some overwrites this with the count the socket took, which may be less than the
           piece. */
        apr_size_t sent = pieces[p].length;
        const apr_status_t rv = send_some(c, pieces[p].at, &sent);
        if (rv != APR_SUCCESS && !APR_STATUS_IS_EAGAIN(rv)) {
            char text[256];
            HLXError_Log(2, "HLXConnection: Write error %d %s\n", rv, HLXStrError(rv, text, sizeof text));
            /* This locks flushMutex, so the function must be entered without it. */
            set_broken(c, rv, text);
            return rv;
        }
        /* If the socket takes 2 of the 4 header bytes, the other 2 are queued and the whole body
           follows them. Both go in under one lock, so the flush thread sees them together. */
        if (sent < pieces[p].length) {
            apr_thread_mutex_lock(c->flushMutex);
            queue_locked(c, pieces[p].at + sent, pieces[p].length - sent);
            if (p == 0)
                queue_locked(c, bytes, length);
            apr_thread_mutex_unlock(c->flushMutex);
            return APR_SUCCESS;
        }
    }
    return APR_SUCCESS;
}

/* Sends one frame. Success means that the bytes were sent or queued, not that the peer has them. */
apr_status_t HLXConnection_Write(HLXConnection *c, const void *bytes, apr_size_t length)
{
    const int status = HLXConnection_GetStatus(c);
    if (status >= HLX_CONNECTION_BROKEN)
        return status;
    /* The check only writes to the log; the packet is sent either way. */
    if (c->validate && !packet_is_valid(bytes, length))
        log_invalid(bytes, length);
    /* A length of 260 becomes the bytes 0, 0, 1, 4, as Read expects them. */
    const uint8_t header[4] = {(uint8_t)(length >> 24), (uint8_t)(length >> 16), (uint8_t)(length >> 8),
                               (uint8_t)length};
    apr_thread_mutex_lock(c->writeMutex);
    apr_thread_mutex_lock(c->flushMutex);
    /* While older bytes wait, the frame goes behind them and the socket is not tried. */
    if (c->hasQueuedBytes) {
        const apr_size_t before = c->queue->used;
        queue_locked(c, header, 4);
        queue_locked(c, bytes, length);
        HLXError_Log(3, "HLXConnection_Write: Queueing %d bytes on flush thread. Total queued bytes %d\n",
                     (int)length, (int)before);
        apr_thread_mutex_unlock(c->flushMutex);
        apr_thread_mutex_unlock(c->writeMutex);
        return APR_SUCCESS;
    }
    /* Nothing can overtake the direct write: writeMutex still keeps other writers out, and with an
       empty queue the flush thread has nothing to send. */
    apr_thread_mutex_unlock(c->flushMutex);
    const apr_status_t rv = write_tcp_internal(c, header, bytes, length);
    apr_thread_mutex_unlock(c->writeMutex);
    return rv;
}

void HLXConnection_PrintDebugState(HLXConnection *c)
{
    /* Keeps the status and the queue figures consistent with each other while they are printed. */
    apr_thread_mutex_lock(c->flushMutex);
    HLXError_Log(2, "HLXConnection %p:\n", (void *)c);
    HLXError_PushIndent();
    HLXError_Log(2, "status: %d\n", c->status);
    if (c->remoteHost[0]) {
        HLXError_Log(2, "hostname: %s\n", c->remoteHost);
        HLXError_Log(2, "port: %d\n", c->remotePort);
    }
    HLXError_Log(2, "hasQueuedBytes: %d\n", c->hasQueuedBytes);
    HLXError_Log(2, "totalQueuedBytes: %d\n", (int)c->queue->used);
    HLXError_PopIndent();
    apr_thread_mutex_unlock(c->flushMutex);
}
