// Stream connections driven by messages: TCP, or local sockets named in
// the per-user socket folder. A listener accepts on a thread of its own.
#include "objects/network/connection_classes.h"

#include "objects/network/line_reader.h"
#include "objects/network/network_class.h"
#include "objects/network/stream_socket.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr int k_connect_timeout_ms = 100;

struct tcpconnection {
    t_object t_ob;
    stream_socket *socket; // owned
    t_systhread listen_thread;
    int64_t stop; // read by the listen thread
    t_object *handler; // not owned
    char handleimmediate;
    char wantsprefix;
};

t_class *s_tcp_class;

bool stopping(tcpconnection *x)
{
    return std::atomic_ref<int64_t>(x->stop).load() != 0;
}

tcpconnection *tcp_make(stream_socket *s)
{
    auto *x = static_cast<tcpconnection *>(object_alloc(s_tcp_class));
    if (!x) {
        delete s;
        return nullptr;
    }
    x->socket = s;
    return x;
}

tcpconnection *tcp_new()
{
    auto *s = new (std::nothrow) stream_socket();
    if (!s)
        return nullptr;
    tcpconnection *x = tcp_make(s);
    if (x)
        x->wantsprefix = 1;
    return x;
}

void *handle_thread(tcpconnection *c)
{
    object_method(c->handler, gensym("handleconnection"), c);
    return nullptr;
}

void *listen_thread(tcpconnection *x)
{
    systhread_set_name("tcp_listener");
    while (!stopping(x)) {
        stream_socket *accepted = x->socket->accept();
        if (!accepted) {
            if (!stopping(x))
                systhread_sleep(5);
            continue;
        }
        if (stopping(x)) {
            delete accepted;
            break;
        }
        tcpconnection *c = tcp_make(accepted);
        if (!c)
            continue;
        c->handler = x->handler;
        if (x->handleimmediate) {
            object_method(x->handler, gensym("handleconnection"), c);
            continue;
        }
        t_systhread t = nullptr;
        if (systhread_create(fn_cast<method>(handle_thread), c, 0, 0, 0, &t) == 0)
            systhread_detach(t);
        else
            object_free(c); // nobody would ever own it
    }
    return nullptr;
}

long tcp_stoplistening(tcpconnection *x)
{
    if (!x->listen_thread)
        return 0;
    std::atomic_ref<int64_t>(x->stop).store(1);
    x->socket->close();
    systhread_join(x->listen_thread, nullptr);
    x->listen_thread = nullptr;
    return 0;
}

void tcp_free(tcpconnection *x)
{
    tcp_stoplistening(x);
    delete x->socket;
    x->socket = nullptr;
}

long tcp_connect(tcpconnection *x, t_symbol *target)
{
    if (!target || !target->s_name)
        return -1;
    std::string text = target->s_name;
    if (auto scheme = text.find("://"); scheme != std::string::npos)
        text = text.substr(scheme + 3, 2047);
    if (auto colon = text.find(':'); colon != std::string::npos) {
        const std::string host = text.substr(0, colon);
        const int port = std::atoi(text.c_str() + colon + 1);
        return x->socket->connect_tcp(host.c_str(), port, k_connect_timeout_ms) ? 0 : -1;
    }
    const std::string path = x->wantsprefix ? tcpconnection_socketpath(text.c_str()) : text;
    return x->socket->connect_local(path.c_str(), k_connect_timeout_ms, x->wantsprefix != 0) ? 0 : -1;
}

long tcp_disconnect(tcpconnection *x)
{
    if (!x->socket)
        return -1;
    x->socket->close();
    return 0;
}

// A refused socket folder leaves the process without its local server, so
// it is said, once for each folder and reason: the warning goes to the log
// with the console row.
void report_refused_folder(tcpconnection *x, const std::string &path)
{
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string why = socket_folder_refusal(folder);
    if (why.empty())
        return;
    static std::mutex lock;
    static std::set<std::string> reported;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!reported.insert(folder + '\n' + why).second)
            return;
    }
    object_warn(&x->t_ob, "refusing the socket folder %s: %s; nothing listens on %s", folder.c_str(), why.c_str(),
                path.c_str());
}

long tcp_startlistening(tcpconnection *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 2 || !argv)
        return -1;
    tcp_stoplistening(x);
    std::atomic_ref<int64_t>(x->stop).store(0);
    x->handler = static_cast<t_object *>(atom_getobj(argv + 1));
    bool ok;
    if (atom_gettype(argv) == ATOM_SYMBOL && atom_getsym(argv) != gensym("")) {
        const char *name = atom_getsym(argv)->s_name;
        const std::string path = x->wantsprefix ? tcpconnection_socketpath(name) : name;
        ok = x->socket->listen_local(path.c_str(), x->wantsprefix != 0);
        if (!ok && x->wantsprefix)
            report_refused_folder(x, path);
    } else {
        ok = x->socket->listen_tcp(static_cast<int>(atom_getlong(argv)));
    }
    if (!ok)
        return -1;
    long r = systhread_create(fn_cast<method>(listen_thread), x, 0, 0, 0, &x->listen_thread);
    if (r != 0) {
        x->listen_thread = nullptr;
        x->socket->close();
        return -1;
    }
    return r;
}

long tcp_isconnected(tcpconnection *x)
{
    return x->socket && x->socket->is_connected() ? 1 : 0;
}

long tcp_write(tcpconnection *x, const char *bytes, long length)
{
    if (!x->socket)
        return 0;
    return x->socket->write(bytes, length);
}

long tcp_read(tcpconnection *x, char *buffer, long length)
{
    if (!x->socket)
        return -1;
    return x->socket->read(buffer, length);
}

long tcp_readline(tcpconnection *x, char **text, long *length)
{
    if (!text || !length || !x->socket || !x->socket->is_connected())
        return -1;
    return line_read([x](char &c) { return x->socket->read(&c, 1) == 1 ? 1 : -1; }, false, text, length);
}

long tcp_waitforclientdisconnect(tcpconnection *x)
{
    if (!x->socket || !x->socket->is_connected())
        return 0;
    char c;
    while (x->socket->read(&c, 1) == 1)
        ;
    return 0;
}

} // namespace

std::string tcpconnection_socketpath(const char *name)
{
    return "/tmp/com.orvane." + std::to_string(geteuid()) + "/" + (name ? name : "");
}

void tcpconnection_initclass()
{
    s_tcp_class = network_class("tcpconnection", fn_cast<method>(tcp_new), fn_cast<method>(tcp_free),
        sizeof(tcpconnection), {
        message("connect", tcp_connect),
        message("disconnect", tcp_disconnect),
        message("startlistening", tcp_startlistening),
        message("stoplistening", tcp_stoplistening),
        message("isconnected", tcp_isconnected),
        message("write", tcp_write),
        message("read", tcp_read),
        message("readline", tcp_readline),
        message("waitforclientdisconnect", tcp_waitforclientdisconnect),
    }, [](t_class *c) {
        class_addattr(c, attr_offset_new("handleimmediate", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(tcpconnection, handleimmediate)));
        class_addattr(c, attr_offset_new("wantsprefix", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(tcpconnection, wantsprefix)));
    });
}
