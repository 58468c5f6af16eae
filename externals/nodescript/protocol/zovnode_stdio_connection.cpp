// A client that has sent no line yet may be replaced by a newer one: the
// probe made at listen time never writes, and a child writes its first
// line at once, so a child arriving before the probe's close is kept.
#include "zovnode_stdio_connection.h"

#include "protocol/zovnode_method.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

constexpr int k_probe_tries = 5;
constexpr auto k_probe_pause = std::chrono::milliseconds(100);

t_class *s_stdio_class = nullptr;


} // namespace

struct zovnode_stdio_connection {
    t_object ob;
    t_symbol *path;
    t_object *listener;
    t_object *client;     // held, or null
    bool client_spoke;    // the held client has sent a line
    std::thread *reader;  // of the held client
    bool listening;
    zovnode_stdio_status_fn status;
    zovnode_stdio_line_fn line;
    void *data;
    std::recursive_mutex *lock; // around client and reader
};

namespace {

long call(t_object *o, const char *selector, void *a = nullptr, void *b = nullptr)
{
    return reinterpret_cast<long>(object_method(o, gensym(selector), a, b));
}

t_object *new_socket()
{
    t_object *s = static_cast<t_object *>(object_new(gensym("nobox"), gensym("tcpconnection")));
    if (s)
        object_attr_setlong(s, gensym("wantsprefix"), 0);
    return s;
}

void finish_reader(std::thread *t)
{
    if (!t)
        return;
    if (t->get_id() == std::this_thread::get_id())
        t->detach();
    else if (t->joinable())
        t->join();
    delete t;
}

void read_lines(zovnode_stdio_connection *x, t_object *client)
{
    bool first = true;
    for (;;) {
        char *text = nullptr;
        long length = 0;
        if (call(client, "readline", &text, &length) != 0) {
            sysmem_freeptr(text);
            break;
        }
        if (first) {
            first = false;
            std::lock_guard<std::recursive_mutex> hold(*x->lock);
            if (x->client == client)
                x->client_spoke = true;
        } else if (x->line) {
            x->line(x, text, length, x->data);
        }
        sysmem_freeptr(text);
    }
    {
        std::lock_guard<std::recursive_mutex> hold(*x->lock);
        if (x->client != client)
            return; // replaced or disconnected: whoever did it owns the rest
        object_free(x->client);
        x->client = nullptr;
        // The thread stays in `reader`: the next client, a disconnect or the
        // free joins it, so the connection outlives this last report.
    }
    if (x->status)
        x->status(x, gensym("disconnected"), x->data);
}

void stdio_handleconnection(zovnode_stdio_connection *x, t_object *client)
{
    t_object *old = nullptr;
    std::thread *old_reader = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(*x->lock);
        if (x->client && x->client_spoke) {
            object_free(client);
            return;
        }
        old = x->client;
        old_reader = x->reader;
        x->client = client;
        x->client_spoke = false;
        x->reader = nullptr;
        if (old)
            call(old, "disconnect");
    }
    finish_reader(old_reader);
    if (old)
        object_free(old);
    {
        std::lock_guard<std::recursive_mutex> hold(*x->lock);
        if (x->client == client)
            x->reader = new std::thread(read_lines, x, client);
    }
    if (x->status)
        x->status(x, gensym("connected"), x->data);
}

void *stdio_new()
{
    auto *x = static_cast<zovnode_stdio_connection *>(object_alloc(s_stdio_class));
    if (!x)
        return nullptr;
    x->lock = new std::recursive_mutex();
    x->path = gensym("");
    return x;
}

void stdio_free(zovnode_stdio_connection *x)
{
    x->listening = false;
    if (x->listener) {
        call(x->listener, "stoplistening");
        zovnode_stdio_connection_disconnect(x);
        object_free(x->listener);
        x->listener = nullptr;
    } else {
        zovnode_stdio_connection_disconnect(x);
    }
    delete x->lock;
}

} // namespace

void zovnode_stdio_connection_initclass()
{
    if (s_stdio_class)
        return;
    t_class *c = class_new("zovnode_stdio_connection", zovnode_method(stdio_new),
                           zovnode_method(stdio_free), sizeof(zovnode_stdio_connection), nullptr, 0);
    class_addmethod(c, zovnode_method(stdio_handleconnection), "handleconnection", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_stdio_class = c;
}

zovnode_stdio_connection *zovnode_stdio_connection_new(zovnode_stdio_status_fn status,
                                                       zovnode_stdio_line_fn line, void *data)
{
    zovnode_stdio_connection_initclass();
    auto *x = static_cast<zovnode_stdio_connection *>(
        object_new(gensym("nobox"), gensym("zovnode_stdio_connection")));
    if (!x)
        return nullptr;
    x->status = status;
    x->line = line;
    x->data = data;
    return x;
}

long zovnode_stdio_connection_listen(zovnode_stdio_connection *x, t_symbol *path)
{
    if (x->listener) {
        object_bug(&x->ob, "Node for Zov stdio connection: already listening");
        return -1;
    }
    x->path = path;
    x->listener = new_socket();
    if (!x->listener)
        return -1;
    object_attr_setlong(x->listener, gensym("handleimmediate"), 1);
    t_atom av[2];
    atom_setsym(av, path);
    atom_setobj(av + 1, x);
    long r = reinterpret_cast<long>(
        object_method(x->listener, gensym("startlistening"), nullptr, reinterpret_cast<void *>(2), av));
    x->listening = r == 0;
    t_object *probe = new_socket();
    if (!probe)
        return -1;
    for (int i = 0; i < k_probe_tries; ++i) {
        r = call(probe, "connect", path);
        if (r == 0)
            break;
        std::this_thread::sleep_for(k_probe_pause);
    }
    object_free(probe);
    return r;
}

long zovnode_stdio_send_data(zovnode_stdio_connection *x, const char *text, long length)
{
    std::lock_guard<std::recursive_mutex> hold(*x->lock);
    if (!x->client)
        return 0;
    return call(x->client, "write", const_cast<char *>(text), reinterpret_cast<void *>(length));
}

bool zovnode_stdio_connection_isconnected(zovnode_stdio_connection *x)
{
    std::lock_guard<std::recursive_mutex> hold(*x->lock);
    return x->client && call(x->client, "isconnected") != 0;
}

void zovnode_stdio_connection_disconnect(zovnode_stdio_connection *x)
{
    t_object *client = nullptr;
    std::thread *reader = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(*x->lock);
        client = x->client;
        reader = x->reader;
        x->client = nullptr;
        x->reader = nullptr;
        if (client)
            call(client, "disconnect");
    }
    finish_reader(reader);
    if (client)
        object_free(client);
}

t_symbol *zovnode_stdio_connection_url_get(zovnode_stdio_connection *x)
{
    return x->path;
}

void zovnode_stdio_connection_free(zovnode_stdio_connection *x)
{
    if (x)
        object_free(x);
}
