/*
 * Links a device on USB to the server's local port by way of usbmuxd. halyx_usb_setup asks for
 * device events, which listen_thread receives; an attached device starts accept_thread, whose
 * connection waits as pending until connected_step bridges it to the server. Two pump threads then
 * copy frames in both directions, and when they end, watcher queues a new setup. The worker
 * threads hand such steps over through defer_low.
 */
#include "halyx_usb.h"

#include "halyx_global.h"
#include "halyx_usb_packet.h"
#include "hlx_server.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sched.h"

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const kSocket = "/var/run/usbmuxd";

// A socket shared between threads by counting: conn_new starts at 1 for its creator, a further
// holder calls retain, and the last release frees the socket. `peer` is not counted; it stays
// valid while pumping because watcher holds both ends until both pumps have finished.
struct usb_conn {
    t_object *socket = nullptr;
    usb_conn *peer = nullptr;
    long port = 0;
    std::mutex lock; // the count only
    int refs = 1;
};

struct t_halyx_usb {
    t_object ob;
};

// The singleton's state; one mutex guards the device, the pending and the
// local connection, which the listen, accept and main threads all touch.
struct usb_state {
    t_halyx_usb *object = nullptr;
    int setup = 0;
    std::atomic<int> mode{HALYX_USB_BINARY};
    std::atomic<uint32_t> tag{0};
    std::mutex lock;
    int64_t device = -1;
    usb_conn *listening = nullptr;
    usb_conn *pending = nullptr;
    usb_conn *local = nullptr;
};
usb_state s_usb;

template <typename F> method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

long call(usb_conn *c, const char *selector, void *a = nullptr, void *b = nullptr)
{
    return c && c->socket ? reinterpret_cast<long>(object_method(c->socket, gensym(selector), a, b)) : -1;
}

bool connected(usb_conn *c)
{
    return c && c->socket && call(c, "isconnected") != 0;
}

usb_conn *conn_new()
{
    auto *c = new usb_conn;
    c->socket = static_cast<t_object *>(object_new(gensym("nobox"), gensym("tcpconnection")));
    if (c->socket)
        object_attr_setlong(c->socket, gensym("wantsprefix"), 0);
    return c;
}

usb_conn *retain(usb_conn *c)
{
    if (c) {
        std::lock_guard<std::mutex> hold(c->lock);
        ++c->refs;
    }
    return c;
}

void release(usb_conn *c)
{
    if (!c)
        return;
    {
        // The scope ends before the delete below, since the mutex is part of `c` and must be
        // unlocked when it is destroyed.
        std::lock_guard<std::mutex> hold(c->lock);
        if (--c->refs > 0)
            return;
    }
    if (c->socket)
        object_free(c->socket);
    delete c;
}

// All or nothing: a short count is a failure. Zero bytes succeed without a call, which lets a
// packet without a body through.
bool transfer(usb_conn *c, const char *selector, void *bytes, long count)
{
    return count == 0 || call(c, selector, bytes, reinterpret_cast<void *>(count)) == count;
}

usb_conn *open_usbmuxd()
{
    usb_conn *c = conn_new();
    if (!c->socket || call(c, "connect", gensym(kSocket)) != 0) {
        release(c);
        return nullptr;
    }
    return c;
}

bool write_packet(usb_conn *c, int code, int64_t device)
{
    if (!connected(c))
        return false;
    std::vector<uint8_t> p = halyx_usb_packet(s_usb.mode, code, ++s_usb.tag, device);
    return transfer(c, "write", p.data(), (long)p.size());
}

// The message code, or -1 (no body then).
long read_packet(usb_conn *c, std::vector<uint8_t> *body)
{
    body->clear();
    uint8_t header[16];
    halyx_usb_header h;
    if (!connected(c) || !transfer(c, "read", header, 16) || !halyx_usb_read_header(header, s_usb.mode, &h))
        return -1;
    // The length counts the 16 header bytes, so a length of 40 leaves a body of 24; the
    // subtraction needs a length of at least 16.
    body->assign(h.length - 16, 0);
    if (!transfer(c, "read", body->data(), (long)body->size())) {
        body->clear();
        return -1;
    }
    return h.message;
}

// Sends one packet and judges the reply. Success is possible in property list mode alone, so the
// binary attempt in halyx_usb_setup leads on to its second one.
bool exchange(usb_conn *c, int code, int64_t device = -1)
{
    std::vector<uint8_t> body;
    if (!write_packet(c, code, device) || read_packet(c, &body) < 0)
        return false;
    return s_usb.mode == HALYX_USB_PLIST && halyx_usb_reply_succeeded(body);
}

void pump(usb_conn *c)
{
    while (connected(c)) {
        uint8_t length[4];
        if (!transfer(c, "read", length, 4))
            break;
        // The length is big-endian: bytes 0, 0, 1, 44 give 300. It is checked before the frame is
        // allocated, and the same four bytes are passed on ahead of the frame.
        const uint32_t n = uint32_t(length[0]) << 24 | uint32_t(length[1]) << 16 | uint32_t(length[2]) << 8 | length[3];
        if (!halyx_usb_frame_length_allowed(n))
            break;
        std::vector<uint8_t> frame(n);
        if (!transfer(c, "read", frame.data(), (long)n) || !connected(c->peer))
            break;
        if (!transfer(c->peer, "write", length, 4) || !transfer(c->peer, "write", frame.data(), (long)n))
            break;
    }
    // Half a bridge carries nothing: closing both ends the other pump too,
    // so the watcher can set up afresh.
    call(c, "disconnect");
    call(c->peer, "disconnect");
}

void usb_setup_deferred(t_halyx_usb *)
{
    halyx_usb_setup();
}

// Runs on a thread of its own, since the joins block until the bridge has ended. Its two
// references are given up after both pumps are done, and the new setup is queued rather than run
// here.
void watcher(usb_conn *device, usb_conn *local)
{
    std::thread a(pump, device), b(pump, local);
    a.join();
    b.join();
    release(device);
    release(local);
    if (s_usb.object)
        defer_low(s_usb.object, as_method(usb_setup_deferred), nullptr, 0, nullptr);
}

bool bridge(usb_conn *device)
{
    t_halyx_global *server = halyx_get_global_singleton();
    usb_conn *local = conn_new();
    local->port = server && server->endpoint ? HLXEndpoint_GetServerPort(server->endpoint) & 0xffff : 0;
    const std::string target = "localhost:" + std::to_string(local->port);
    if (!local->socket || local->port == 0 || call(local, "connect", gensym(target.c_str())) != 0) {
        release(local);
        return false;
    }
    device->peer = local;
    local->peer = device;
    {
        std::lock_guard<std::mutex> hold(s_usb.lock);
        s_usb.local = local;
    }
    // The references are taken before the new thread starts, because connected_step gives up its
    // own as soon as bridge returns.
    std::thread(watcher, retain(device), retain(local)).detach();
    return true;
}

void connected_step(t_halyx_usb *)
{
    usb_conn *device = nullptr;
    {
        std::lock_guard<std::mutex> hold(s_usb.lock);
        device = s_usb.pending;
        s_usb.pending = nullptr;
    }
    if (!device)
        return;
    if (bridge(device)) {
        release(device); // the watcher holds it
        return;
    }
    usb_conn *local = nullptr;
    {
        std::lock_guard<std::mutex> hold(s_usb.lock);
        std::swap(local, s_usb.local);
    }
    call(local, "disconnect");
    release(local);
    release(device);
}

// Tries once a second until usbmuxd connects to the device or the current device is another one.
// After a detach the current device is -1, so the loop ends at the check following the next failed
// attempt.
void accept_thread(int64_t device)
{
    for (;;) {
        usb_conn *c = open_usbmuxd();
        if (c && exchange(c, HALYX_USB_CONNECT, device)) {
            usb_conn *old = nullptr;
            {
                std::lock_guard<std::mutex> hold(s_usb.lock);
                old = s_usb.pending;
                s_usb.pending = c;
            }
            release(old);
            if (s_usb.object)
                defer_low(s_usb.object, as_method(connected_step), nullptr, 0, nullptr);
            return;
        }
        release(c);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::lock_guard<std::mutex> hold(s_usb.lock);
        if (s_usb.device != device)
            return; // detached or replaced: that device's own thread tries
    }
}

void start_accept(t_halyx_usb *, t_symbol *, long, t_atom *)
{
    int64_t device;
    {
        std::lock_guard<std::mutex> hold(s_usb.lock);
        // Read when the queued call runs, not when the event came: a device detached in between
        // reads as -1 and no thread is started.
        device = s_usb.device;
    }
    if (device >= 0)
        std::thread(accept_thread, device).detach();
}

void listen_thread(usb_conn *c)
{
    std::vector<uint8_t> body;
    while (read_packet(c, &body) >= 0 && !body.empty()) {
        int64_t id = -1;
        const int kind = halyx_usb_parse_event(body, &id);
        if (kind) {
            usb_conn *old = nullptr;
            {
                std::lock_guard<std::mutex> hold(s_usb.lock);
                // An attachment and a detachment both make a waiting connection stale. It is taken
                // out under the lock but released outside it, so the socket is not freed while
                // other threads wait.
                std::swap(old, s_usb.pending);
                s_usb.device = kind == HALYX_USB_ATTACHED ? id : -1;
            }
            release(old);
            if (kind == HALYX_USB_ATTACHED && s_usb.object)
                defer_low(s_usb.object, as_method(start_accept), nullptr, 0, nullptr);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    release(c);
}

t_halyx_usb *singleton()
{
    if (s_usb.object)
        return s_usb.object;
    static t_class *c = [] {
        t_class *k = class_new("halyx_usb", nullptr, nullptr, sizeof(t_halyx_usb), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    s_usb.object = static_cast<t_halyx_usb *>(object_alloc(c));
    return s_usb.object;
}

} // namespace

void halyx_usb_setup()
{
    if (!singleton())
        return;
    // Opened before the teardown, so that when usbmuxd cannot be reached the present connections
    // stay as they are.
    usb_conn *c = open_usbmuxd();
    if (!c)
        return;
    halyx_usb_teardown();
    s_usb.mode = HALYX_USB_BINARY;
    if (!exchange(c, HALYX_USB_LISTEN)) {
        // usbmuxd answers the binary form with a failure: ask again in property lists.
        if (call(c, "disconnect") != 0 || call(c, "connect", gensym(kSocket)) != 0) {
            release(c);
            return;
        }
        s_usb.mode = HALYX_USB_PLIST;
        if (!exchange(c, HALYX_USB_LISTEN)) {
            post("could not listen to usbmuxd, aborting");
            release(c);
            return;
        }
    }
    s_usb.listening = c;
    s_usb.setup = 1;
    // The listening connection now has two holders, `s_usb` and the thread; teardown's disconnect
    // makes the thread's read fail, and the thread then releases its share.
    std::thread(listen_thread, retain(c)).detach();
}

long halyx_usb_is_setup()
{
    return s_usb.object && s_usb.setup > 0 ? 1 : 0;
}

void halyx_usb_teardown()
{
    usb_conn *local = nullptr, *pending = nullptr;
    {
        // The shared pointers are emptied under the lock, so no other thread can pick them up;
        // disconnecting and freeing follow outside it.
        std::lock_guard<std::mutex> hold(s_usb.lock);
        std::swap(local, s_usb.local);
        std::swap(pending, s_usb.pending);
        s_usb.device = -1;
    }
    call(local, "disconnect");
    release(local);
    call(s_usb.listening, "disconnect");
    release(s_usb.listening);
    s_usb.listening = nullptr;
    release(pending);
    s_usb.mode = HALYX_USB_BINARY;
    s_usb.tag = 0;
}
