// One worker thread per connection runs the connect loop and then the read
// loop, so that a reconnect never has two threads touching the socket.
#include "zovnode_protocol_connection.h"

#include "zovnode_frame.h"

#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto k_connect_retry = std::chrono::milliseconds(500);
constexpr auto k_read_retry = std::chrono::milliseconds(10);
constexpr int k_read_retries = 4;

} // namespace

struct zovnode_protocol_connection {
    t_symbol *path;
    bool autoreconnect;
    zovnode_status_fn status;
    zovnode_data_fn data;
    void *userdata;
    t_object *socket;
    std::mutex lock;       // connect and disconnect
    std::mutex write_lock; // one frame at a time
    std::mutex wait_lock;
    std::condition_variable wake;
    std::thread worker;
    std::atomic<bool> wanted{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> working{false};
};

namespace {

long socket_call(zovnode_protocol_connection *c, const char *selector, void *a = nullptr, void *b = nullptr)
{
    return reinterpret_cast<long>(object_method(c->socket, gensym(selector), a, b));
}

void tell(zovnode_protocol_connection *c, const char *state)
{
    if (c->status)
        c->status(c, gensym(state), c->userdata);
}

// Sleeps unless the connection stops being wanted first.
void pause(zovnode_protocol_connection *c, std::chrono::milliseconds d)
{
    std::unique_lock<std::mutex> hold(c->wait_lock);
    c->wake.wait_for(hold, d, [c] { return !c->wanted.load(); });
}

bool read_exact(zovnode_protocol_connection *c, char *buffer, long length)
{
    if (length == 0)
        return true;
    return socket_call(c, "read", buffer, reinterpret_cast<void *>(length)) == length;
}

void deliver(zovnode_protocol_connection *c, const char *text, long length)
{
    t_dictionary *d = zovnode_frame_parse(text, length);
    if (!c->data) {
        if (d)
            object_free(d);
        return;
    }
    t_symbol *type = nullptr;
    t_symbol *uid = nullptr;
    if (!d || dictionary_getsym(d, gensym("type"), &type) != 0 || !type) {
        object_warn(nullptr, "Received badly formatted response from node process manager (missing type)");
    } else if (dictionary_getsym(d, gensym("uid"), &uid) != 0 || !uid) {
        object_warn(nullptr, "Received badly formatted response from node process manager (missing uid)");
    } else {
        t_atom_long status = 0;
        if (dictionary_getlong(d, gensym("status"), &status) != 0)
            status = 0;
        t_object *payload = nullptr;
        bool made = false;
        if (dictionary_getdictionary(d, gensym("payload"), &payload) != 0 || !payload ||
            object_classname(payload) != gensym("dictionary")) {
            payload = reinterpret_cast<t_object *>(dictionary_new());
            made = true;
        }
        c->data(c, type, uid, status, reinterpret_cast<t_dictionary *>(payload), c->userdata);
        if (made)
            object_free(payload);
    }
    if (d)
        object_free(d);
}

// False when the connection is lost.
bool read_message(zovnode_protocol_connection *c)
{
    for (int retries = 0;; ++retries) {
        unsigned char prefix[4];
        if (read_exact(c, reinterpret_cast<char *>(prefix), 4)) {
            const uint32_t n = zovnode_frame_length(prefix);
            if (n > zovnode_frame_max) {
                object_warn(nullptr, "Received oversized frame from node process (%u bytes)", n);
                return false;
            }
            std::vector<char> text(static_cast<size_t>(n) + 1);
            if (read_exact(c, text.data(), static_cast<long>(n))) {
                text[n] = 0;
                deliver(c, text.data(), static_cast<long>(n));
                return true;
            }
        }
        if (retries >= k_read_retries || !c->wanted || !socket_call(c, "isconnected"))
            return false;
        pause(c, k_read_retry);
        if (!c->wanted)
            return true;
    }
}

void work(zovnode_protocol_connection *c)
{
    for (;;) {
        tell(c, "connecting");
        while (c->wanted && socket_call(c, "connect", c->path) != 0)
            pause(c, k_connect_retry);
        if (!c->wanted || !socket_call(c, "isconnected")) {
            tell(c, "disconnected");
            break;
        }
        c->connected = true;
        tell(c, "connected");
        while (c->wanted && read_message(c))
            ;
        if (!c->wanted)
            break; // a disconnect ends the thread silently
        c->connected = false;
        socket_call(c, "disconnect");
        tell(c, "disconnected");
        if (!c->wanted || !c->autoreconnect)
            break;
    }
    c->connected = false;
    c->working = false;
}

} // namespace

zovnode_protocol_connection *zovnode_protocol_connection_new(t_symbol *path, bool autoreconnect,
                                                             zovnode_status_fn status, zovnode_data_fn data,
                                                             void *userdata)
{
    t_object *socket = static_cast<t_object *>(object_new(gensym("nobox"), gensym("tcpconnection")));
    if (!socket)
        return nullptr;
    if (object_attr_setlong(socket, gensym("wantsprefix"), 0) != 0) {
        object_free(socket);
        return nullptr;
    }
    auto *c = new (std::nothrow) zovnode_protocol_connection();
    if (!c) {
        object_free(socket);
        return nullptr;
    }
    c->path = path;
    c->autoreconnect = autoreconnect;
    c->status = status;
    c->data = data;
    c->userdata = userdata;
    c->socket = socket;
    return c;
}

void zovnode_protocol_connection_connect(zovnode_protocol_connection *c)
{
    if (!c)
        return;
    std::lock_guard<std::mutex> hold(c->lock);
    c->wanted = true;
    if (c->working)
        return;
    // A finished worker is joined here unless it is the caller itself.
    if (c->worker.joinable()) {
        if (c->worker.get_id() == std::this_thread::get_id())
            c->worker.detach();
        else
            c->worker.join();
    }
    c->working = true;
    c->worker = std::thread(work, c);
}

void zovnode_protocol_connection_disconnect(zovnode_protocol_connection *c)
{
    if (!c)
        return;
    std::lock_guard<std::mutex> hold(c->lock);
    {
        std::lock_guard<std::mutex> w(c->wait_lock);
        c->wanted = false;
    }
    c->wake.notify_all();
    socket_call(c, "disconnect");
    if (c->worker.joinable()) {
        if (c->worker.get_id() == std::this_thread::get_id())
            c->worker.detach();
        else
            c->worker.join();
    }
    c->connected = false;
}

bool zovnode_protocol_connection_isconnected(zovnode_protocol_connection *c)
{
    return c && c->connected && socket_call(c, "isconnected") != 0;
}

t_symbol *zovnode_protocol_connection_path(zovnode_protocol_connection *c)
{
    return c ? c->path : nullptr;
}

void zovnode_protocol_connection_free(zovnode_protocol_connection *c)
{
    if (!c)
        return;
    zovnode_protocol_connection_disconnect(c);
    object_free(c->socket);
    delete c;
}

long zovnode_write_dictionary(zovnode_protocol_connection *c, t_dictionary *d)
{
    if (!c || !d)
        return -1;
    std::string frame;
    if (!zovnode_frame_encode(d, frame))
        return -1;
    std::lock_guard<std::mutex> hold(c->write_lock);
    const long n = static_cast<long>(frame.size());
    return socket_call(c, "write", frame.data(), reinterpret_cast<void *>(n)) == n ? 0 : -1;
}

namespace {

long send_message(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid, const t_atom_long *status,
                  t_dictionary *payload)
{
    t_dictionary *d = dictionary_new();
    if (!d) {
        if (payload)
            object_free(payload);
        return -1;
    }
    dictionary_appendsym(d, gensym("type"), type);
    dictionary_appendsym(d, gensym("uid"), uid);
    if (status)
        dictionary_appendlong(d, gensym("status"), *status);
    dictionary_appenddictionary(d, gensym("payload"),
                                reinterpret_cast<t_object *>(payload ? payload : dictionary_new()));
    const long r = zovnode_write_dictionary(c, d);
    object_free(d);
    return r;
}

} // namespace

long zovnode_send_control_message(zovnode_protocol_connection *c, t_symbol *type, t_dictionary *payload)
{
    return send_message(c, type, symbol_unique(), nullptr, payload);
}

long zovnode_send_response_message(zovnode_protocol_connection *c, t_symbol *type, t_symbol *uid,
                                   t_atom_long status, t_dictionary *payload)
{
    return send_message(c, type, uid, &status, payload);
}
