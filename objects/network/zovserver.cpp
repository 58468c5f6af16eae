#include "objects/network/zovserver.h"

#include "objects/network/network_class.h"
#include "objects/network/remote_frame.h"
#include "zov/atom.h"
#include "zov/atom_values.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/quittask.h"
#include "zov/remote.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sysprocess.h"
#include "zov/systhread.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

struct served_object {
    t_symbol *symbol; // its bound thing is the object
    bool owned;
};

struct server_context {
    void *connection; // owned
    t_symbol *selector;
    long argc = 0;
    t_atom *argv = nullptr; // owned
    long flags = 0;
    long contentlength = 0;
    char *content = nullptr; // owned
    std::mutex mutex;
    std::condition_variable cond;
    bool done = false;
};

struct server_state {
    std::map<int64_t, served_object> served;
    void *listener = nullptr;
    int64_t nextid = 1;
    std::deque<server_context *> pending;
    t_qelem *service = nullptr;
    std::mutex mutex;
    std::condition_variable cond;
    // The connection threads: how many still run and the connections they
    // own, so freeing the server can hang them up and wait for their end.
    bool stopping = false;
    long threads = 0;
    std::vector<void *> connections;
    std::condition_variable threads_ended;
};

struct zovserver {
    t_object ob;
    server_state *state;
};

t_class *s_server_class;
std::atomic<zovserver *> s_server{nullptr};
server_context *s_current = nullptr; // main thread only
std::atomic<long> s_live_contexts{0};

void context_free(server_context *ctx)
{
    if (ctx->connection)
        object_free(ctx->connection);
    sysmem_freeptr(ctx->argv);
    sysmem_freeptr(ctx->content);
    delete ctx;
    --s_live_contexts;
}

void context_free_deferred(void *, t_symbol *, short, t_atom *argv)
{
    context_free(static_cast<server_context *>(atom_getobj(argv)));
}

void served_release(const served_object &s)
{
    if (s.owned && s.symbol->s_thing) {
        void *thing = s.symbol->s_thing;
        s.symbol->s_thing = nullptr;
        object_free(thing);
    }
}

t_object *served_thing(server_state *st, int64_t id)
{
    auto it = st->served.find(id);
    return it == st->served.end() ? nullptr : static_cast<t_object *>(it->second.symbol->s_thing);
}

long reply(server_context *ctx, const char *selector, std::vector<t_atom> atoms, long contentlength = 0,
           const char *content = nullptr)
{
    return zovremote_sendmessage(ctx->connection, gensym(selector), static_cast<long>(atoms.size()), atoms.data(), 0,
                                 contentlength, content);
}

bool named_symbol(const t_atom *a)
{
    return atom_gettype(a) == ATOM_SYMBOL && atom_getsym(a) != gensym("");
}

int64_t store(server_state *st, t_symbol *symbol, bool owned)
{
    int64_t id = st->nextid++;
    st->served[id] = {symbol, owned};
    return id;
}

t_object *create(const t_atom *argv, long argc)
{
    return static_cast<t_object *>(
        object_new_typed(atom_getsym(argv), atom_getsym(argv + 1), argc - 2, const_cast<t_atom *>(argv + 2)));
}

// An unknown class may be one the audio engine brings: load it and retry.
void load_audio()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "loading audio lib!");
    if (!gensym("dsp")->s_thing)
        if (void *osc = object_new_typed(gensym("box"), gensym("cycle~"), 0, nullptr))
            object_free(osc);
}

long op_new(server_state *st, server_context *ctx)
{
    const long argc = ctx->argc;
    const t_atom *argv = ctx->argv;
    if (argc < 2 || !named_symbol(argv) || !named_symbol(argv + 1)) {
        zovremote_trace("object_new_typed: bad request");
        reply(ctx, "object_new_typed_response", {atom_make_long(-1), atom_make_long(0)});
        return -1;
    }
    t_object *o = create(argv, argc);
    if (!o) {
        load_audio();
        o = create(argv, argc);
    }
    if (!o) {
        load_audio();
        reply(ctx, "object_new_typed_response", {atom_make_long(-1), atom_make_long(0)});
        return -1;
    }
    t_symbol *name = symbol_unique();
    name->s_thing = o;
    int64_t id = store(st, name, true);
    reply(ctx, "object_new_typed_response", {atom_make_long(0), atom_make_long(id)});
    return 0;
}

long op_get(server_state *st, server_context *ctx)
{
    if (ctx->argc < 1 || !named_symbol(ctx->argv) || !atom_getsym(ctx->argv)->s_thing) {
        reply(ctx, "object_get_response", {atom_make_long(-1), atom_make_long(0)});
        return -1;
    }
    int64_t id = store(st, atom_getsym(ctx->argv), false);
    reply(ctx, "object_get_response", {atom_make_long(0), atom_make_long(id)});
    return 0;
}

long op_free(server_state *st, server_context *ctx)
{
    long err = -1;
    if (ctx->argc >= 1) {
        auto it = st->served.find(atom_getlong(ctx->argv));
        if (it != st->served.end()) {
            served_object s = it->second;
            st->served.erase(it);
            served_release(s);
            err = 0;
        }
    }
    reply(ctx, "object_free_response", {atom_make_long(err)});
    return err;
}

long op_method(server_state *st, server_context *ctx)
{
    t_atom rv{};
    long err = -1;
    if (ctx->argc >= 2)
        if (t_object *thing = served_thing(st, atom_getlong(ctx->argv)))
            err = object_method_typed(thing, atom_getsym(ctx->argv + 1), ctx->argc - 2, ctx->argv + 2, &rv);
    t_handle blob = nullptr;
    if (atom_gettype(&rv) == ATOM_OBJECT) {
        auto *o = static_cast<t_object *>(atom_getobj(&rv));
        atom_setlong(&rv, 0);
        if (o && zgetfn(o, gensym("serializeblob"))) {
            atom_setsym(&rv, object_classname(o));
            object_method(o, gensym("serializeblob"), &blob);
        } else if (o) {
            zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO,
                          "zovservercontext_object_method_typed: object atom but no serializeblob");
        }
        if (o)
            object_free(o);
    }
    const long size = blob ? static_cast<long>(sysmem_handlesize(blob)) : 0;
    reply(ctx, "object_method_typed_response", {atom_make_long(err), rv}, size, blob ? *blob : nullptr);
    if (blob)
        sysmem_freehandle(blob);
    return err;
}

long op_setattr(server_state *st, server_context *ctx)
{
    long err = -1;
    if (ctx->argc >= 2)
        if (t_object *thing = served_thing(st, atom_getlong(ctx->argv)))
            err = object_attr_setvalueof(thing, atom_getsym(ctx->argv + 1), ctx->argc - 2, ctx->argv + 2);
    reply(ctx, "object_attr_setvalueof_response", {atom_make_long(err)});
    return err;
}

long op_getattr(server_state *st, server_context *ctx)
{
    long err = -1;
    long count = 0;
    t_atom *values = nullptr;
    if (ctx->argc >= 2)
        if (t_object *thing = served_thing(st, atom_getlong(ctx->argv)))
            err = object_attr_getvalueof(thing, atom_getsym(ctx->argv + 1), &count, &values);
    std::vector<t_atom> atoms{atom_make_long(err)};
    if (err == 0 && values)
        atoms.insert(atoms.end(), values, values + count);
    reply(ctx, "object_attr_getvalueof_response", atoms);
    sysmem_freeptr(values);
    return err;
}

struct operation {
    const char *selector;
    long (*fn)(server_state *, server_context *);
};

constexpr operation k_operations[] = {
    {"object_new_typed", op_new},
    {"object_get", op_get},
    {"object_free", op_free},
    {"object_method_typed", op_method},
    {"object_attr_setvalueof", op_setattr},
    {"object_attr_getvalueof", op_getattr},
};

void process(server_state *st, server_context *ctx)
{
    server_context *saved = s_current;
    s_current = ctx;
    bool known = false;
    for (const operation &op : k_operations) {
        if (ctx->selector == gensym(op.selector)) {
            known = true;
            long err = op.fn(st, ctx);
            zovremote_trace("served %s on main thread: %ld", op.selector, err);
        }
    }
    // Nobody answers it: hang up so the client need not wait.
    if (!known)
        zovremote_call(ctx->connection, "disconnect");
    s_current = saved;
    sysmem_freeptr(ctx->argv);
    ctx->argv = nullptr;
    ctx->argc = 0;
    sysmem_freeptr(ctx->content);
    ctx->content = nullptr;
    ctx->contentlength = 0;
    std::lock_guard<std::mutex> lock(ctx->mutex);
    ctx->done = true;
    ctx->cond.notify_all();
}

// Drops a connection from the server's list before its thread frees it;
// true when the server is being freed.
bool forget_connection(server_state *st, void *connection)
{
    std::lock_guard<std::mutex> lock(st->mutex);
    std::erase(st->connections, connection);
    return st->stopping;
}

void thread_ended(server_state *st)
{
    std::lock_guard<std::mutex> lock(st->mutex);
    --st->threads;
    st->threads_ended.notify_all();
}

// On the connection's own thread.
void serve_connection(server_state *st, void *connection)
{
    auto *ctx = new (std::nothrow) server_context();
    if (!ctx || zovremote_readmessage_blocking(connection, &ctx->selector, &ctx->argc, &ctx->argv, &ctx->flags,
                                               &ctx->contentlength, &ctx->content) != 0) {
        if (ctx) {
            sysmem_freeptr(ctx->argv);
            sysmem_freeptr(ctx->content);
            delete ctx;
        }
        forget_connection(st, connection);
        object_free(connection);
        thread_ended(st);
        return;
    }
    ctx->connection = connection;
    ++s_live_contexts;
    {
        std::lock_guard<std::mutex> lock(st->mutex);
        st->pending.push_back(ctx);
        qelem_set(st->service);
    }
    st->cond.notify_all();
    {
        std::unique_lock<std::mutex> lock(ctx->mutex);
        ctx->cond.wait(lock, [ctx] { return ctx->done; });
    }
    zovremote_call(connection, "waitforclientdisconnect");
    zovremote_call(connection, "disconnect");
    if (forget_connection(st, connection)) {
        // The main thread's queue is not served any more.
        context_free(ctx);
    } else {
        t_atom a;
        atom_setobj(&a, ctx);
        defer_low(nullptr, fn_cast<method>(context_free_deferred), nullptr, 1, &a);
    }
    thread_ended(st);
}

// On the listener's thread: each connection gets a thread the server
// counts, so the server outlives every thread that uses it.
long server_handleconnection(zovserver *x, void *connection)
{
    server_state *st = x->state;
    {
        std::lock_guard<std::mutex> lock(st->mutex);
        if (st->stopping) {
            object_free(connection);
            return -1;
        }
        ++st->threads;
        st->connections.push_back(connection);
    }
    try {
        std::thread(serve_connection, st, connection).detach();
    } catch (...) {
        forget_connection(st, connection);
        object_free(connection);
        thread_ended(st);
        return -1;
    }
    return 0;
}

void service_qelem(zovserver *)
{
    zovserver_serviceconnections(false);
}

void start_listening(zovserver *x, t_symbol *, short argc, t_atom *argv)
{
    if (x->state->listener)
        object_method(x->state->listener, gensym("startlistening"), nullptr, reinterpret_cast<void *>(argc), argv);
}

void server_free(zovserver *x)
{
    server_state *st = x->state;
    if (!st)
        return;
    if (st->listener) {
        zovremote_call(st->listener, "stoplistening");
        object_free(st->listener);
    }
    qelem_free(st->service);
    std::unique_lock<std::mutex> lock(st->mutex);
    st->stopping = true;
    // Hung up, every blocked read or wait for the client ends. Under the
    // lock: a thread frees its connection only once it left the list.
    for (void *connection : st->connections)
        zovremote_call(connection, "disconnect");
    // Their threads wait for the requests that will not be served.
    for (server_context *ctx : st->pending) {
        std::lock_guard<std::mutex> done(ctx->mutex);
        ctx->done = true;
        ctx->cond.notify_all();
    }
    st->pending.clear();
    st->threads_ended.wait(lock, [st] { return st->threads == 0; });
    lock.unlock();
    delete st;
    x->state = nullptr;
}

void server_quit(void *)
{
    zovserver_free();
}

} // namespace

void zovserver_init()
{
    if (s_server.load())
        return;
    if (!s_server_class)
        s_server_class = network_class("zovserver", nullptr, fn_cast<method>(server_free), sizeof(zovserver), {
            message("handleconnection", server_handleconnection),
        });
    auto *x = static_cast<zovserver *>(object_alloc(s_server_class));
    if (!x)
        return;
    x->state = new server_state();
    x->state->service = qelem_new(x, fn_cast<method>(service_qelem));
    s_server.store(x);
    quittask_install(fn_cast<method>(server_quit), nullptr);
    x->state->listener = object_new(gensym("nobox"), gensym("tcpconnection"));
    if (!x->state->listener)
        return;
    // The server starts and counts the connection threads itself.
    object_attr_setlong(x->state->listener, gensym("handleimmediate"), 1);
    t_atom av[2];
    atom_setsym(av, zovserver_getremoteurl(sysprocess_getcurrentid()));
    atom_setobj(av + 1, x);
    defer_low(x, fn_cast<method>(start_listening), nullptr, 2, av);
}

void zovserver_free()
{
    zovserver *x = s_server.exchange(nullptr);
    if (x)
        object_free(x);
}

long zovserver_livecontexts()
{
    return s_live_contexts.load();
}

bool zovserver_exists()
{
    return s_server.load() != nullptr;
}

void zovserver_serviceconnections(bool fromwait)
{
    zovserver *x = s_server.load();
    if (!x)
        return;
    server_state *st = x->state;
    if (!fromwait) {
        for (;;) {
            server_context *ctx;
            {
                std::lock_guard<std::mutex> lock(st->mutex);
                if (st->pending.empty())
                    return;
                ctx = st->pending.front();
                st->pending.pop_front();
            }
            process(st, ctx);
        }
    }
    std::vector<server_context *> batch;
    {
        std::lock_guard<std::mutex> lock(st->mutex);
        for (auto it = st->pending.begin(); it != st->pending.end();) {
            if ((*it)->flags & 1) {
                ++it;
            } else {
                batch.push_back(*it);
                it = st->pending.erase(it);
            }
        }
    }
    for (server_context *ctx : batch)
        process(st, ctx);
}

void zovserver_wait_for_work(const std::atomic<bool> &done)
{
    zovserver *x = s_server.load();
    if (!x) {
        systhread_sleep(1);
        return;
    }
    server_state *st = x->state;
    std::unique_lock<std::mutex> lock(st->mutex);
    if (done.load())
        return;
    if (st->pending.empty()) {
        st->cond.wait(lock);
        return;
    }
    // Only requests that must wait for this read's end are pending.
    lock.unlock();
    systhread_sleep(1);
}

void zovserver_reader_done(std::atomic<bool> &done)
{
    zovserver *x = s_server.load();
    if (!x) {
        done.store(true);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(x->state->mutex);
        done.store(true);
    }
    x->state->cond.notify_all();
}

extern "C" {

t_symbol *zovserver_getremoteurl(long pid)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s_%ld", "zov_9.0.9", pid);
    return gensym(name);
}

long zovserver_getcontent(long *length, char **content)
{
    if (length)
        *length = 0;
    if (content)
        *content = nullptr;
    if (!length || !content || !s_current)
        return -1;
    *length = s_current->content ? s_current->contentlength : 0;
    *content = s_current->content;
    return 0;
}

}
