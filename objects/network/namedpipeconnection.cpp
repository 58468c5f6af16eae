// Connections over named pipes, driven by messages like tcpconnection. A
// listener waits for the first byte of each client on a fresh pipe of its
// name; that byte is held back for the connection's first read.
#include "objects/network/connection_classes.h"

#include "objects/network/line_reader.h"
#include "objects/network/named_pipe.h"
#include "objects/network/network_class.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <atomic>
#include <cstddef>

namespace {

// One struct for two roles: a listener uses the thread, stop, name and handler, a connection the
// pipe and the held byte. The mutex guards the listener's pipe pointer against
// connection_stoplistening on another thread.
struct namedpipeconnection {
    t_object n_ob;
    named_pipe *pipe; // owned; while listening, the pipe waiting for a client
    t_systhread listen_thread;
    t_systhread_mutex mutex; // recursive: swapping and closing the listener's pipe
    int64_t stop;
    t_object *handler; // not owned
    t_symbol *name;
    // Meaningful while has_held is nonzero; a separate flag is needed because a zero byte is valid
    // data.
    char held;
    char has_held;
    // Nonzero calls the handler on the listening thread itself, zero on a detached thread for that
    // connection.
    char handleimmediate;
};

struct namedpipewrapper {
    t_object w_ob;
    named_pipe *pipe; // owned
};

t_class *s_connection_class;
t_class *s_wrapper_class;

bool stopping(namedpipeconnection *x)
{
    return std::atomic_ref<int64_t>(x->stop).load() != 0;
}

// Takes over p whatever happens: it is deleted here when the allocation fails, and by
// connection_free when the mutex cannot be made, so callers must not delete it after a null.
namedpipeconnection *connection_make(named_pipe *p)
{
    auto *x = static_cast<namedpipeconnection *>(object_alloc(s_connection_class));
    if (!x) {
        delete p;
        return nullptr;
    }
    x->pipe = p;
    if (systhread_mutex_new(&x->mutex, SYSTHREAD_MUTEX_RECURSIVE) != 0) {
        x->mutex = nullptr;
        object_free(x);
        return nullptr;
    }
    return x;
}

namedpipeconnection *connection_new()
{
    auto *p = new (std::nothrow) named_pipe();
    return p ? connection_make(p) : nullptr;
}

void *handle_thread(namedpipeconnection *c)
{
    systhread_set_name("namedpipeconnection_handleconnectionthread");
    object_method(c->handler, gensym("handleconnection"), c);
    return nullptr;
}

// A round puts a fresh pipe where connection_stoplistening can close it, waits for a client's
// first byte, moves the pipe to a new connection for the handler, and holds off the next round
// until that pipe is closed.
void *listen_thread(namedpipeconnection *x)
{
    systhread_set_name("namedpipeconnection_listenthread");
    while (!stopping(x)) {
        auto *p = new (std::nothrow) named_pipe();
        if (!p || !p->create(x->name->s_name)) {
            delete p;
            if (!stopping(x))
                systhread_sleep(1);
            continue;
        }
        namedpipeconnection *c = connection_make(p);
        // connection_make has already deleted p.
        if (!c)
            continue;
        c->handler = x->handler;
        systhread_mutex_lock(x->mutex);
        // Frees the pipe of a round that found no client, or the one made with the object; after a
        // served client it is null.
        delete x->pipe;
        x->pipe = p;
        // connection_stoplistening sets stop before it takes the mutex. So either stop is seen
        // here, or that call finds p in x->pipe and closes it, which ends the read below; without
        // the lock the thread could block for good.
        const bool stop_now = stopping(x);
        systhread_mutex_unlock(x->mutex);
        char byte = 0;
        if (stop_now || p->read(&byte, 1, -1) != 1) {
            c->pipe = nullptr; // the pipe stays with the listener
            object_free(c);
            continue;
        }
        systhread_mutex_lock(x->mutex);
        // From here the connection alone owns the pipe; left in place, it could be closed by
        // connection_stoplistening while the client is served, and would be deleted twice.
        x->pipe = nullptr;
        systhread_mutex_unlock(x->mutex);
        c->held = byte;
        c->has_held = 1;
        // The next pipe of this name reads the same FIFO: opened while the
        // connection is served, it would take the client's bytes from it.
        auto in_use = p->in_use_flag();
        // The flag is taken before the handler runs because the handler may free c and the pipe
        // with it; the shared flag outlives both.
        if (x->handleimmediate) {
            object_method(x->handler, gensym("handleconnection"), c);
        } else {
            t_systhread t = nullptr;
            if (systhread_create(fn_cast<method>(handle_thread), c, 0, 0, 0, &t) == 0)
                systhread_detach(t);
            else
                object_free(c);
        }
        // A client that leaves does not end this wait: the flag falls when the pipe is closed, by
        // a disconnect or by freeing the connection, so a connection kept open holds up the next
        // client.
        while (in_use->load() && !stopping(x))
            systhread_sleep(2);
    }
    return nullptr;
}

long connection_stoplistening(namedpipeconnection *x)
{
    if (!x->listen_thread)
        return 0;
    std::atomic_ref<int64_t>(x->stop).store(1);
    systhread_mutex_lock(x->mutex);
    if (x->pipe)
        x->pipe->close();
    // Released before the join, since the listening thread takes this mutex too and joining under
    // it could deadlock. With handleimmediate set, the join also waits for a running handler.
    systhread_mutex_unlock(x->mutex);
    systhread_join(x->listen_thread, nullptr);
    x->listen_thread = nullptr;
    return 0;
}

void connection_free(namedpipeconnection *x)
{
    // The thread must be gone before the pipe and the mutex it uses are; a null mutex means
    // construction failed and no thread was started.
    if (x->mutex)
        connection_stoplistening(x);
    delete x->pipe;
    x->pipe = nullptr;
    if (x->mutex)
        systhread_mutex_free(x->mutex);
}

long connection_connect(namedpipeconnection *x, t_symbol *name)
{
    if (!name || !x->pipe)
        return -1;
    // A byte held from an earlier client must not lead the new stream.
    x->has_held = 0;
    return x->pipe->open_existing(name->s_name) ? 0 : -1;
}

long connection_disconnect(namedpipeconnection *x)
{
    if (!x->pipe)
        return -1;
    x->pipe->close();
    return 0;
}

long connection_startlistening(namedpipeconnection *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 2 || !argv || atom_gettype(argv) != ATOM_SYMBOL)
        return -1;
    // The old thread reads stop, name and handler without the lock, so it has to be joined before
    // they change.
    connection_stoplistening(x);
    std::atomic_ref<int64_t>(x->stop).store(0);
    x->name = atom_getsym(argv);
    x->handler = static_cast<t_object *>(atom_getobj(argv + 1));
    if (systhread_create(fn_cast<method>(listen_thread), x, 0, 0, 0, &x->listen_thread) != 0) {
        x->listen_thread = nullptr;
        return -1;
    }
    return 0;
}

long connection_isconnected(namedpipeconnection *x)
{
    // Tells whether this end is open; a peer that left still counts as connected until the pipe is
    // closed.
    return x->pipe && x->pipe->is_open() ? 1 : 0;
}

long connection_write(namedpipeconnection *x, const char *bytes, long length)
{
    return x->pipe ? x->pipe->write(bytes, length, -1) : 0;
}

long connection_read(namedpipeconnection *x, char *buffer, long length)
{
    if (!buffer || length <= 0 || !x->pipe)
        return 0;
    if (!x->has_held)
        return x->pipe->read(buffer, length, -1);
    buffer[0] = x->held;
    x->has_held = 0;
    if (length == 1)
        return 1;
    // The 1 ms picks up what follows without waiting for a full buffer: for "abc" and length 8 the
    // result is 3 if "bc" is already there. A failure is not reported, as the held byte has been
    // delivered.
    long more = x->pipe->read(buffer + 1, length - 1, 1);
    return 1 + (more > 0 ? more : 0);
}

// One byte, the held-back one first.
int connection_byte(namedpipeconnection *x, char &c)
{
    if (x->has_held) {
        c = x->held;
        x->has_held = 0;
        return 1;
    }
    return x->pipe->read(&c, 1, -1) == 1 ? 1 : -1;
}

long connection_readline(namedpipeconnection *x, char **text, long *length)
{
    if (!text || !length || !x->pipe || !x->pipe->is_open())
        return -1;
    return line_read([x](char &c) { return connection_byte(x, c); }, false, text, length);
}

long connection_waitforclientdisconnect(namedpipeconnection *x)
{
    if (!x->pipe || !x->pipe->is_open())
        return 0;
    char c;
    // Reads and discards until the client leaves or the pipe is closed.
    while (connection_byte(x, c) == 1)
        ;
    return 0;
}

namedpipewrapper *wrapper_new()
{
    auto *x = static_cast<namedpipewrapper *>(object_alloc(s_wrapper_class));
    if (x)
        x->pipe = new (std::nothrow) named_pipe();
    if (x && !x->pipe) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void wrapper_free(namedpipewrapper *x)
{
    delete x->pipe;
}

long wrapper_createnewpipe(namedpipewrapper *x, t_symbol *name)
{
    return name && x->pipe->create(name->s_name) ? 0 : -1;
}

long wrapper_openexisting(namedpipewrapper *x, t_symbol *name)
{
    return name && x->pipe->open_existing(name->s_name) ? 0 : -1;
}

long wrapper_isopen(namedpipewrapper *x)
{
    return x->pipe->is_open() ? 1 : 0;
}

long wrapper_close(namedpipewrapper *x)
{
    x->pipe->close();
    return 0;
}

long wrapper_write(namedpipewrapper *x, const char *bytes, long length, long timeout)
{
    return x->pipe->write(bytes, length, static_cast<int>(timeout));
}

long wrapper_read(namedpipewrapper *x, char *buffer, long length, long timeout)
{
    if (!buffer || length <= 0)
        return -1;
    return x->pipe->read(buffer, length, static_cast<int>(timeout));
}

long wrapper_readline(namedpipewrapper *x, char **text, long *length, long timeout)
{
    if (!text || !length || !x->pipe->is_open())
        return -1;
    auto next = [x, timeout](char &c) {
        long n = x->pipe->read(&c, 1, static_cast<int>(timeout));
        // line_read asks again on 0, so the time-out bounds one wait and not the whole line.
        return n == 1 ? 1 : n == 0 ? 0 : -1;
    };
    return line_read(next, true, text, length);
}

} // namespace

void namedpipe_initclasses()
{
    s_connection_class = network_class("namedpipeconnection", fn_cast<method>(connection_new),
        fn_cast<method>(connection_free), sizeof(namedpipeconnection), {
        message("connect", connection_connect),
        message("disconnect", connection_disconnect),
        message("startlistening", connection_startlistening),
        message("stoplistening", connection_stoplistening),
        message("isconnected", connection_isconnected),
        message("write", connection_write),
        message("read", connection_read),
        message("readline", connection_readline),
        message("waitforclientdisconnect", connection_waitforclientdisconnect),
    }, [](t_class *c) {
        // The attribute reaches the field by offset and type, so the field must stay a char.
        class_addattr(c, attr_offset_new("handleimmediate", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(namedpipeconnection, handleimmediate)));
    });
    s_wrapper_class = network_class("namedpipewrapper", fn_cast<method>(wrapper_new), fn_cast<method>(wrapper_free),
        sizeof(namedpipewrapper), {
        message("createnewpipe", wrapper_createnewpipe),
        message("openexisting", wrapper_openexisting),
        message("isopen", wrapper_isopen),
        message("close", wrapper_close),
        message("write", wrapper_write),
        message("read", wrapper_read),
        message("readline", wrapper_readline),
    });
}
