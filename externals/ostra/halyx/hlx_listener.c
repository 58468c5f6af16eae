/*
 * Runs the accept loop on a thread of its own and starts and stops it from outside. Accepting
 * stores the callback, binds the socket, raises the listening flag and starts listen_proc, which
 * blocks in HLXConnection_CreateAndAccept between peers. HLXListeningConnection_Stop lowers the
 * flag, wakes the blocked accept, joins the thread and only then closes the socket and clears the
 * subpool. The flag is shared by both threads while the loop runs, so it is read and written
 * atomically.
 */
#include "hlx_listener.h"

#include "hlx_log.h"

#include <errno.h>
#include <stdlib.h>
#include <arpa/inet.h>
#include <sys/socket.h>

static int is_listening(const HLXListeningConnection *l)
{
    return __atomic_load_n(&l->listening, __ATOMIC_ACQUIRE);
}

/* Pairs with the acquire load in is_listening: a thread that reads the 1 also sees the callback,
   data and socket written before it. */
static void set_listening(HLXListeningConnection *l, int value)
{
    __atomic_store_n(&l->listening, value, __ATOMIC_RELEASE);
}

/* The port a listener of this kind searches from. */
static apr_port_t first_port(const HLXListeningConnection *l)
{
    return l->usb ? HLX_USB_PORT : 0;
}

/* Both copies must agree: port is in host order, sin_port in network order. For 2345 (0x0929) the
   latter lies in memory as the bytes 09 29. */
static void set_port(apr_sockaddr_t *address, apr_port_t port)
{
    address->port = port;
    address->sa.sin.sin_port = htons(port);
}

apr_status_t HLXGetWifiHostname(char **name, apr_pool_t *pool)
{
    *name = apr_pcalloc(pool, 257);
    /* The buffer has one zeroed byte more than this call may fill, so the name stays
       NUL-terminated even when cut at 256. */
    return apr_gethostname(*name, 256, pool);
}

static HLXListeningConnection *listener_new(int usb)
{
    /* Zeroed memory matters: accept_with and the launch read listening and thread before anything
       else sets them. */
    HLXListeningConnection *l = calloc(1, sizeof *l);
    apr_pool_create(&l->pool, NULL);
    apr_pool_create(&l->subpool, l->pool);
    l->usb = usb;
    /* A NULL host asks APR for the IPv4 wildcard address. */
    apr_sockaddr_info_get(&l->address, NULL, APR_INET, first_port(l), 0, l->pool);
    HLXGetWifiHostname(&l->hostname, l->pool);
    return l;
}

HLXListeningConnection *HLXListeningConnection_Create(void)
{
    return listener_new(0);
}

HLXListeningConnection *HLXListeningConnection_USBCreate(void)
{
    return listener_new(1);
}

HLXConnection *HLXConnection_CreateAndAccept(HLXListeningConnection *l, apr_status_t *status)
{
    apr_pool_t *pool = NULL;
    /* A root pool per connection, not a child of the listener's, so an accepted connection
       survives HLXListeningConnection_Stop and HLXListeningConnection_Free. It goes to the new
       connection, or is destroyed here when accept fails. */
    apr_pool_create(&pool, NULL);
    HLXError_Log(3, "HLXConnection_CreateAndAccept About to make sockinfo\n");
    HLXError_Log(3, "HLXConnection_CreateAndAccept about to accept socket\n");
    apr_socket_t *peer = NULL;
    const apr_status_t rv = apr_socket_accept(&peer, l->socket, pool);
    HLXError_Log(3, "HLXConnection_CreateAndAccept apr_socket returned: %d\n", rv);
    if (status)
        *status = rv;
    if (rv != APR_SUCCESS) {
        /* The flag tells a real failure from the wake-up by HLXListeningConnection_Stop, which is
           logged only as tracing. */
        if (is_listening(l)) {
            char text[256];
            HLXError_Log(1, "HLXConnection_CreateAndAccept Failed to accept connection: %d, %s\n", rv,
                         HLXStrError(rv, text, sizeof text));
        } else {
            HLXError_Log(3, "HLXConnection_CreateAndAccept Failed buf tcpISListening is false\n");
        }
        apr_pool_destroy(pool);
        return NULL;
    }
    /* Frames are small and answered at once: without this, a frame written
     * in pieces waits for the peer's delayed acknowledgement. */
    apr_socket_opt_set(peer, APR_TCP_NODELAY, 1);
    HLXConnection *c = HLXConnection_CreateWithSocket(pool, peer);
    HLXError_Log(3, "HLXConnection_CreateAndAccept initialized connection %p\n", (void *)c);
    return c;
}

static void *APR_THREAD_FUNC listen_proc(apr_thread_t *thread, void *data)
{
    HLXListeningConnection *l = data;
    while (is_listening(l)) {
        apr_status_t rv = APR_SUCCESS;
        HLXConnection *c = HLXConnection_CreateAndAccept(l, &rv);
        if (c) {
            HLXError_Log(3, "HLXListeningConnection_ListenProc: Accepted new connection %p\n", (void *)c);
            /* The callback takes over the reference and runs on this thread, so the next peer is
               not accepted until it returns. */
            if (l->callback)
                l->callback(c, l->data);
            else
                HLXConnection_Release(c);
            continue;
        }
        /* A stop lowered the flag before waking the accept, so this failure is expected and ends
           the loop without an error line. */
        if (!is_listening(l))
            break;
        if (rv == APR_FROM_OS_ERROR(EBADF))
            continue;
        char text[256];
        HLXError_Log(rv == APR_FROM_OS_ERROR(ECONNABORTED) ? 1 : 0,
                     "HLXListeningConnection_ListenProc: Error accepting connection: %d %s\n", rv,
                     HLXStrError(rv, text, sizeof text));
        break;
    }
    /* After an error the loop ends with listening still 1, so HLXListeningConnection_Stop does not
       return early and still joins the thread and closes the socket. */
    __atomic_store_n(&l->threadFinished, 1, __ATOMIC_RELEASE);
    (void)thread; /* returning ends the thread; apr_thread_exit would skip unwinding */
    return NULL;
}

apr_status_t HLXConnection_LaunchTCPListener(HLXListeningConnection *l)
{
    if (l->thread) {
        HLXError_Log(1, "HLXListeningConnection: Told to launch listener but thread already exists\n");
        return 0;
    }
    apr_pool_create(&l->threadPool, NULL);
    /* Reset before the thread exists, so this plain write cannot meet the atomic store at the end
       of listen_proc. */
    l->threadFinished = 0;
    return apr_thread_create(&l->thread, NULL, listen_proc, l, l->threadPool);
}

static apr_status_t accept_with(HLXListeningConnection *l, HLXAcceptFunc callback, void *data, int reuse,
                                int backlog)
{
    if (!l || is_listening(l))
        return 1;
    l->callback = callback;
    l->data = data;
    apr_status_t rv = apr_socket_create(&l->socket, APR_INET, SOCK_STREAM, APR_PROTO_TCP, l->subpool);
    if (rv != APR_SUCCESS) {
        HLXError_Log(0, "HLXListeningConnection_Accept: Failed to create the listening socket\n");
        set_port(l->address, 0);
        return rv;
    }
    /* Has to precede the bind to take effect. With reuse at 1, as for USB, a fixed port can be
       bound again while old connections on it are still in TIME_WAIT. */
    apr_socket_opt_set(l->socket, APR_SO_REUSEADDR, reuse);
    rv = HLXConnection_BindSocket(l->socket, l->address);
    if (rv == APR_SUCCESS)
        rv = apr_socket_listen(l->socket, backlog);
    if (rv == APR_SUCCESS) {
        /* Raised before the launch because listen_proc tests it first; a thread started earlier
           could read 0 and leave at once. */
        set_listening(l, 1);
        rv = HLXConnection_LaunchTCPListener(l);
    }
    if (rv != APR_SUCCESS) {
        set_listening(l, 0);
        apr_socket_close(l->socket);
        l->socket = NULL;
        set_port(l->address, 0);
    }
    return rv;
}

apr_status_t HLXListeningConnection_Accept(HLXListeningConnection *l, HLXAcceptFunc callback, void *data)
{
    return accept_with(l, callback, data, 0, 128);
}

apr_status_t HLXListeningConnection_USBAccept(HLXListeningConnection *l, HLXAcceptFunc callback, void *data)
{
    return accept_with(l, callback, data, 1, 1);
}

void HLXListeningConnection_Stop(HLXListeningConnection *l)
{
    if (!l || !is_listening(l))
        return;
    /* Lowered before the shutdown, so that the woken accept is taken for a stop. The join below
       waits for a running callback too, so call this from a thread other than the listener's. */
    set_listening(l, 0);
    /* Shutting the socket down ends an accept waiting on it; it is closed
     * once the thread has left, so its number cannot be reused under it. */
    apr_socket_shutdown(l->socket, APR_SHUTDOWN_READWRITE);
    if (l->thread) {
        apr_status_t result = APR_SUCCESS;
        const apr_status_t rv = apr_thread_join(&result, l->thread);
        if (rv != APR_SUCCESS) {
            char text[256];
            HLXError_Log(0, "HLXListeningConnection_Stop: Error %s joining the listening thread. Scary\n",
                         HLXStrError(rv, text, sizeof text));
        }
        l->thread = NULL;
    }
    apr_socket_close(l->socket);
    l->socket = NULL;
    /* The next accept call starts its search from 2345 or 0 again, whatever port the address held
       during this run. */
    set_port(l->address, first_port(l));
    if (l->threadPool) {
        apr_pool_destroy(l->threadPool);
        l->threadPool = NULL;
    }
    /* The socket was allocated here, hence closed and set to NULL first. Clearing keeps the
       subpool itself usable for the next run. */
    apr_pool_clear(l->subpool);
}

void HLXListeningConnection_Free(HLXListeningConnection *l)
{
    if (!l)
        return;
    l->threadFinished = 1;
    HLXListeningConnection_Stop(l);
    /* Takes the subpool, address and hostname with it; the struct came from calloc and is freed
       separately. */
    apr_pool_destroy(l->pool);
    free(l);
}
