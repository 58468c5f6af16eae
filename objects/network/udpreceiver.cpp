// UDP receivers: one per port, shared by every request for it and freed
// with its last client; a thread of its own hands each datagram to the
// clients in registration order.
#include "objects/network/udp_classes.h"

#include "objects/network/network_class.h"
#include "objects/network/udpdatagram.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/syssock.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/udp.h"

#include <algorithm>
#include <atomic>
#include <unistd.h>
#include <vector>

namespace {

constexpr long k_receive_buffer = 65536;

struct udpclient {
    t_object c_ob;
    t_object *owner; // not owned
    udpclient_fn fn;
};

struct udpreceiver {
    t_object r_ob;
    int sock; // -1 for none
    char *buffer;
    t_systhread thread;
    int32_t running; // also "bound"
    sockaddr_in bound;
    sockaddr_in from; // the sender of the last datagram, kept here only
    int32_t port;
    t_systhread_mutex cmutex;
    std::vector<udpclient *> *clients;
    char quiet;
};

t_class *s_receiver_class;
t_class *s_client_class;
// Every receiver made and not yet freed; main thread only.
std::vector<udpreceiver *> *s_active;

bool is_running(udpreceiver *x)
{
    return std::atomic_ref<int32_t>(x->running).load(std::memory_order_acquire) != 0;
}

void set_running(udpreceiver *x, int32_t v)
{
    std::atomic_ref<int32_t>(x->running).store(v, std::memory_order_release);
}

udpclient *client_new(t_object *owner, udpclient_fn fn)
{
    auto *c = static_cast<udpclient *>(object_alloc(s_client_class));
    if (c) {
        c->owner = owner;
        c->fn = fn;
    }
    return c;
}

void *listen_thread(udpreceiver *x)
{
    systhread_set_name("udpreceiver");
    while (is_running(x)) {
        socklen_t fromlen = sizeof x->from;
        long n = syssock_recvfrom(x->sock, x->buffer, k_receive_buffer, 0, &x->from, &fromlen);
        if (n <= 0)
            continue;
        udpdatagram *d = udpdatagram_make(x->buffer, static_cast<int32_t>(n));
        if (!d)
            continue;
        systhread_mutex_lock(x->cmutex);
        for (udpclient *c : *x->clients)
            c->fn(c->owner, &d->d_ob);
        systhread_mutex_unlock(x->cmutex);
        object_release(&d->d_ob);
    }
    return nullptr;
}

long receiver_netset(udpreceiver *x)
{
    if (is_running(x))
        return 1;
    x->bound = sockaddr_in{};
    syssock_setfamily(&x->bound, AF_INET);
    syssock_setip(&x->bound, syssock_htonl(INADDR_ANY));
    syssock_setport(&x->bound, syssock_htons(static_cast<uint16_t>(x->port)));
    x->sock = syssock_socket(AF_INET, SOCK_DGRAM, 0);
    if (x->sock < 0) {
        object_error(&x->r_ob, "socket method unsuccessful");
        return -1;
    }
    syssock_reuseaddr(x->sock);
    if (!x->quiet)
        object_post(&x->r_ob, "binding to port %d", static_cast<int>(x->port));
    if (syssock_bind(x->sock, &x->bound) != 0) {
        object_error(&x->r_ob, "bind to port %d unsuccessful.", static_cast<int>(x->port));
        object_post(&x->r_ob, "there is probably something already bound to this port.");
        ::close(x->sock);
        x->sock = -1;
        return -2;
    }
    set_running(x, 1);
    if (systhread_create(fn_cast<method>(listen_thread), x, 0, 0, 0, &x->thread) != 0) {
        x->thread = nullptr;
        set_running(x, 0);
        ::close(x->sock);
        x->sock = -1;
        return -1;
    }
    return 1;
}

// Shutting the socket down wakes the blocked receive (and makes any later
// one return at once); it is closed only after the join, so the thread
// never reads from a descriptor that another socket has taken.
void receiver_shutdown(udpreceiver *x)
{
    if (!x->thread)
        return;
    set_running(x, 0);
    ::shutdown(x->sock, SHUT_RDWR);
    systhread_join(x->thread, nullptr);
    x->thread = nullptr;
    ::close(x->sock);
    x->sock = -1;
}

void unlist(udpreceiver *x)
{
    if (s_active)
        s_active->erase(std::remove(s_active->begin(), s_active->end(), x), s_active->end());
}

void receiver_free(udpreceiver *x)
{
    receiver_shutdown(x);
    unlist(x);
    if (x->clients)
        for (udpclient *c : *x->clients)
            object_free(c);
    delete x->clients;
    if (x->cmutex)
        systhread_mutex_free(x->cmutex);
    sysmem_freeptr(x->buffer);
}

udpreceiver *receiver_new(long port, long quiet)
{
    for (udpreceiver *r : *s_active)
        if (r->port == port)
            return r;
    auto *x = static_cast<udpreceiver *>(object_alloc(s_receiver_class));
    if (!x)
        return nullptr;
    x->sock = -1;
    x->port = static_cast<int32_t>(port);
    x->quiet = quiet ? 1 : 0;
    x->buffer = static_cast<char *>(sysmem_newptr(k_receive_buffer));
    x->clients = new (std::nothrow) std::vector<udpclient *>();
    if (!x->buffer || !x->clients) {
        object_free(x);
        return nullptr;
    }
    if (systhread_mutex_new(&x->cmutex, SYSTHREAD_MUTEX_NORMAL) != 0) {
        x->cmutex = nullptr;
        object_error(&x->r_ob, "could not create clients mutex. uh oh.");
        object_free(x);
        return nullptr;
    }
    s_active->push_back(x);
    receiver_netset(x);
    return x;
}

void receiver_addclient(udpreceiver *x, t_object *owner, udpclient_fn fn)
{
    udpclient *c = client_new(owner, fn);
    if (!c)
        return;
    systhread_mutex_lock(x->cmutex);
    x->clients->push_back(c);
    systhread_mutex_unlock(x->cmutex);
}

long receiver_removeclient(udpreceiver *x, t_object *owner)
{
    udpclient *gone = nullptr;
    systhread_mutex_lock(x->cmutex);
    auto &cs = *x->clients;
    auto it = std::find_if(cs.begin(), cs.end(), [owner](udpclient *c) { return c->owner == owner; });
    if (it != cs.end()) {
        gone = *it;
        cs.erase(it);
    }
    const bool empty = cs.empty();
    systhread_mutex_unlock(x->cmutex);
    if (gone)
        object_free(gone);
    if (empty) {
        unlist(x);
        object_free(x);
    }
    return 0;
}

} // namespace

int udpreceiver_boundport(void *receiver)
{
    if (!receiver || object_classname(receiver) != gensym("udpreceiver"))
        return 0;
    auto *x = static_cast<udpreceiver *>(receiver);
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (!is_running(x) || x->sock < 0 || getsockname(x->sock, reinterpret_cast<sockaddr *>(&a), &n) != 0)
        return 0;
    return ntohs(a.sin_port);
}

void udpreceiver_initclass()
{
    s_active = new std::vector<udpreceiver *>();
    s_receiver_class = network_class("udpreceiver", fn_cast<method>(receiver_new), fn_cast<method>(receiver_free),
        sizeof(udpreceiver), {
        message("addclient", receiver_addclient),
        message("removeclient", receiver_removeclient),
        message("shutdown", receiver_shutdown),
        message("netset", receiver_netset),
    });
    s_client_class = network_class("udpclient", fn_cast<method>(client_new), nullptr, sizeof(udpclient), {});
}
