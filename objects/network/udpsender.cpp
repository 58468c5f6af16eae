// UDP senders: datagrams queued from any thread go out to one host and
// port from the sender's own thread.
#include "objects/network/udp_classes.h"

#include "objects/network/network_class.h"
#include "objects/network/syssock_resolve.h"
#include "objects/network/udpdatagram.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/syssock.h"
#include "zov/systhread.h"

#include <atomic>
#include <deque>
#include <unistd.h>

namespace {

constexpr int32_t k_default_queue = 512;
constexpr int32_t k_default_packet = 5096;
constexpr int32_t k_max_packet = 65536;

struct udpsender {
    t_object s_ob;
    t_object *owner; // errors are posted for it; not owned
    int sock;        // -1 for none
    t_systhread thread;
    int32_t running; // under the queue mutex
    sockaddr_in destination;
    int32_t port;
    t_symbol *host;
    std::deque<udpdatagram *> *queue; // owned, with its datagrams
    t_systhread_mutex qmutex;
    t_systhread_cond qcond;
    int32_t dropped;
    int32_t maxqueue;
    int32_t maxpacket; // read by the send thread without the mutex
};

t_class *s_sender_class;

int32_t load_maxpacket(udpsender *x)
{
    return std::atomic_ref<int32_t>(x->maxpacket).load(std::memory_order_relaxed);
}

// The send buffer for a maximum packet size: twice it, within 512 and 65,536.
int send_buffer_size(int32_t maxpacket)
{
    if (maxpacket >= 32768)
        return 65536;
    int size = 2 * maxpacket;
    return size < 513 ? 512 : size;
}

void *send_thread(udpsender *x)
{
    systhread_set_name("udpsender");
    systhread_mutex_lock(x->qmutex);
    bool run = x->running;
    systhread_mutex_unlock(x->qmutex);
    if (!run)
        return nullptr;
    int32_t remembered = load_maxpacket(x);
    for (;;) {
        systhread_mutex_lock(x->qmutex);
        while (x->queue->empty() && x->running)
            systhread_cond_wait(x->qcond, x->qmutex);
        if (!x->running) {
            systhread_mutex_unlock(x->qmutex);
            break;
        }
        udpdatagram *d = x->queue->front();
        x->queue->pop_front();
        systhread_mutex_unlock(x->qmutex);
        if (int32_t m = load_maxpacket(x); m != remembered) {
            int size = send_buffer_size(m);
            syssock_setsockopt(x->sock, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
            remembered = m;
        }
        // A failed send is not reported; the next datagram goes out as usual.
        syssock_sendto(x->sock, d->buffer, d->length, 0, &x->destination, sizeof x->destination);
        object_free(d);
    }
    return nullptr;
}

void stop_thread(udpsender *x)
{
    if (!x->thread)
        return;
    systhread_mutex_lock(x->qmutex);
    x->running = 0;
    systhread_cond_signal(x->qcond);
    systhread_mutex_unlock(x->qmutex);
    systhread_join(x->thread, nullptr);
    x->thread = nullptr;
}

long sender_netset(udpsender *x)
{
    if (x->sock >= 0) {
        syssock_close(x->sock);
        x->sock = -1;
    }
    x->sock = syssock_socket(AF_INET, SOCK_DGRAM, 0);
    if (x->sock < 0) {
        object_error(&x->s_ob, "socket method unsuccessful");
        return -1;
    }
    in_addr ip{};
    if (!syssock_resolve_ipv4(x->host ? x->host->s_name : nullptr, &ip)) {
        object_error(&x->s_ob, "unable to resolve host %s.", x->host ? x->host->s_name : "");
        return -3;
    }
    x->destination = sockaddr_in{};
    syssock_setfamily(&x->destination, AF_INET);
    syssock_setip(&x->destination, ip.s_addr);
    syssock_setport(&x->destination, syssock_htons(static_cast<uint16_t>(x->port)));
    int on = 1;
    syssock_setsockopt(x->sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    systhread_mutex_lock(x->qmutex);
    x->dropped = 0;
    x->running = 1;
    systhread_mutex_unlock(x->qmutex);
    if (systhread_create(fn_cast<method>(send_thread), x, 0, 0, 0, &x->thread) != 0) {
        x->thread = nullptr;
        return -1;
    }
    return 0;
}

// Queued datagrams stay queued for the new thread.
long restart(udpsender *x)
{
    stop_thread(x);
    return sender_netset(x);
}

void sender_free(udpsender *x)
{
    // The thread stops before the socket closes: a closed descriptor can be
    // taken by another socket that the thread would then send on.
    stop_thread(x);
    if (x->sock >= 0)
        syssock_close(x->sock);
    x->sock = -1;
    if (x->qmutex) {
        systhread_mutex_lock(x->qmutex);
        if (x->queue)
            for (udpdatagram *d : *x->queue)
                object_free(d);
        systhread_mutex_unlock(x->qmutex);
    }
    delete x->queue;
    x->queue = nullptr;
    if (x->qcond)
        systhread_cond_free(x->qcond);
    if (x->qmutex)
        systhread_mutex_free(x->qmutex);
}

udpsender *sender_new(t_object *owner, t_symbol *host, long port)
{
    auto *x = static_cast<udpsender *>(object_alloc(s_sender_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->sock = -1;
    x->host = host;
    x->port = static_cast<int32_t>(port);
    x->maxqueue = k_default_queue;
    x->maxpacket = k_default_packet;
    x->queue = new (std::nothrow) std::deque<udpdatagram *>();
    bool ok = x->queue != nullptr;
    if (ok && systhread_mutex_new(&x->qmutex, SYSTHREAD_MUTEX_NORMAL) != 0) {
        x->qmutex = nullptr;
        object_error(owner, "could not create queue mutex. uh oh.");
        ok = false;
    }
    if (ok && systhread_cond_new(&x->qcond, 0) != 0) {
        x->qcond = nullptr;
        object_error(owner, "could not create queue cond. uh oh.");
        ok = false;
    }
    if (!ok || sender_netset(x) != 0) {
        object_free(x);
        return nullptr;
    }
    return x;
}

long sender_setport(udpsender *x, long port)
{
    if (port < 1 || port > 65535) {
        object_error(x->owner, "port must be greater than 0 and less than 65536");
        return -1;
    }
    x->port = static_cast<int32_t>(port);
    return restart(x);
}

long sender_sethost(udpsender *x, t_symbol *host)
{
    if (!host)
        return -1;
    x->host = host;
    return restart(x);
}

long sender_setmaxqueuesize(udpsender *x, long size)
{
    if (size <= 0)
        return -1;
    stop_thread(x);
    x->maxqueue = static_cast<int32_t>(size < INT32_MAX ? size : INT32_MAX);
    return sender_netset(x);
}

void sender_setmaxpacketsize(udpsender *x, long size)
{
    std::atomic_ref<int32_t>(x->maxpacket).store(static_cast<int32_t>(size < k_max_packet ? size : k_max_packet),
                                                 std::memory_order_relaxed);
}

long sender_getmaxpacketsize(udpsender *x)
{
    return load_maxpacket(x);
}

void dropped_notice(udpsender *x, t_symbol *, long argc, t_atom *argv)
{
    object_post(&x->s_ob, "Dropped packet. Total dropped packets:%d",
                static_cast<int>(argc > 0 ? atom_getlong(argv) : 0));
}

void sender_enqueue(udpsender *x, udpdatagram *d)
{
    if (!d)
        return;
    systhread_mutex_lock(x->qmutex);
    if (x->queue->size() > static_cast<size_t>(x->maxqueue)) {
        const int32_t total = ++x->dropped;
        systhread_mutex_unlock(x->qmutex);
        object_free(d);
        t_atom a;
        atom_setlong(&a, total);
        defer_low(x, fn_cast<method>(dropped_notice), nullptr, 1, &a);
        return;
    }
    x->queue->push_back(d);
    systhread_cond_signal(x->qcond);
    systhread_mutex_unlock(x->qmutex);
}

} // namespace

int udpsender_socket(void *sender)
{
    return object_classname(sender) == gensym("udpsender") ? static_cast<udpsender *>(sender)->sock : -1;
}

void udpsender_initclass()
{
    s_sender_class = network_class("udpsender", fn_cast<method>(sender_new), fn_cast<method>(sender_free),
        sizeof(udpsender), {
        message("setport", sender_setport),
        message("sethost", sender_sethost),
        message("setmaxqueuesize", sender_setmaxqueuesize),
        message("setmaxpacketsize", sender_setmaxpacketsize),
        message("getmaxpacketsize", sender_getmaxpacketsize),
        message("enqueue_dgram", sender_enqueue),
        message("netset", restart),
    });
}
