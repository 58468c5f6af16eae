// The calling side of remote objects: each operation opens a connection to
// the serving process's socket, sends one request, reads one reply.
#include "objects/network/connection_classes.h"
#include "objects/network/network_class.h"
#include "objects/network/remoteobject.h"
#include "objects/network/remote_frame.h"
#include "objects/network/zovserver.h"
#include "zov/atom.h"
#include "zov/atom_values.h"
#include "zov/object.h"
#include "zov/remote.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// ob must stay first, since pointers to this struct and to t_object are cast into each other.
struct remoteobject {
    t_object ob;
    t_symbol *socketname;
    int64_t id; // 0: not bound
};

t_class *s_remote_class;
std::string s_commandline;
// Set by zovremote_init and read from other threads by the trace.
std::atomic<long> s_mode{0};

// Owns the atoms and the content of one reply and frees both at the end of its scope. Copying is
// disabled because two copies would free the same memory; whatever outlives the reply must be
// copied out.
struct reply {
    t_symbol *selector = nullptr;
    long argc = 0;
    t_atom *argv = nullptr;
    long contentlength = 0;
    char *content = nullptr;
    bool valid = false; // the expected selector with enough atoms
    reply() = default;
    reply(const reply &) = delete;
    reply &operator=(const reply &) = delete;
    ~reply()
    {
        sysmem_freeptr(argv);
        sysmem_freeptr(content);
    }
};

// Returns an open connection that the caller releases with object_free, or null with nothing left
// to release.
void *connect_to(t_symbol *socketname)
{
    void *c = object_new(gensym("nobox"), gensym("tcpconnection"));
    if (!c)
        return nullptr;
    if (zovremote_call(c, "connect", socketname) != 0) {
        zovremote_trace("connect to %s failed", socketname->s_name);
        object_free(c);
        return nullptr;
    }
    zovremote_trace("connected to %s on %s thread", socketname->s_name, zovremote_threadkind());
    return c;
}

// One request and its reply: err, the first reply atom, for a reply of the
// expected selector with at least min atoms; else -1 or the transport's
// error.
long transact(t_symbol *socketname, const char *request, const std::vector<t_atom> &atoms, long flags,
              long contentlength, const char *content, long min, reply &r)
{
    void *c = connect_to(socketname);
    if (!c)
        return -1;
    long err = zovremote_sendmessage(c, gensym(request), static_cast<long>(atoms.size()), atoms.data(), flags,
                                     contentlength, content);
    if (err == 0)
        err = zovremote_readmessage(c, &r.selector, &r.argc, &r.argv, nullptr, &r.contentlength, &r.content);
    // Freed before the result is examined, so each path gives the connection back; every request
    // opens its own.
    object_free(c);
    if (err != 0)
        return err;
    // A request "object_get" must be answered by "object_get_response"; any other selector counts
    // as a failure.
    const std::string expected = std::string(request) + "_response";
    if (!r.selector || expected != r.selector->s_name || r.argc < min)
        return -1;
    // Tells callers whether the returned number came from the remote side or from the transport,
    // as both can be nonzero. min must be at least 1, since the first atom is read next.
    r.valid = true;
    return static_cast<long>(atom_getlong(r.argv));
}

// Takes head by value and appends the caller's arguments to it; a null argv adds nothing.
std::vector<t_atom> with(std::vector<t_atom> head, long argc, const t_atom *argv)
{
    if (argc > 0 && argv)
        head.insert(head.end(), argv, argv + argc);
    return head;
}

// Returns null for a null pointer and for an object whose id is 0, which covers detached ones. The
// class is not checked, so x must be a remoteobject.
remoteobject *bound(t_object *x)
{
    auto *r = reinterpret_cast<remoteobject *>(x);
    return r && r->id != 0 ? r : nullptr;
}

// Creates the local object first and binds it only after the remote side has answered with err 0
// and an id, hence the minimum of 2 atoms.
t_object *remote_make(const char *socketname, const char *request, const std::vector<t_atom> &atoms, long flags,
                      long contentlength, const char *content)
{
    if (!socketname)
        return nullptr;
    auto *x = static_cast<remoteobject *>(object_new(gensym("nobox"), gensym("remoteobject"), socketname));
    if (!x)
        return nullptr;
    reply r;
    if (transact(x->socketname, request, atoms, flags, contentlength, content, 2, r) != 0) {
        // The id is still 0 here, so this free sends nothing to the other process.
        object_free(x);
        return nullptr;
    }
    // From now on freeing the object also frees its remote counterpart.
    x->id = atom_getlong(r.argv + 1);
    return &x->ob;
}

void *remote_new(const char *socketname)
{
    auto *x = static_cast<remoteobject *>(object_alloc(s_remote_class));
    // id is not set here; remote_make and remote_free count on it being 0 in a newly allocated
    // object.
    if (x)
        x->socketname = gensym(socketname ? socketname : "");
    return x;
}

// Tells the serving process to free its object, unless this one was never bound or was detached.
// Connection failures are passed over, since a free has no result to report.
void remote_free(remoteobject *x)
{
    if (x->id == 0)
        return;
    zovremote_trace("freeing remote object %lld on %s thread", static_cast<long long>(x->id), zovremote_threadkind());
    void *c = connect_to(x->socketname);
    if (!c)
        return;
    t_atom id = atom_make_long(x->id);
    if (zovremote_sendmessage(c, gensym("object_free"), 1, &id, 0, 0, nullptr) == 0) {
        reply r;
        // The reply's content is of no interest, but reading it waits until the other side has
        // answered before the connection is closed.
        zovremote_readmessage(c, &r.selector, &r.argc, &r.argv, nullptr, nullptr, nullptr);
    }
    object_free(c);
}

// Makes a later free purely local; the process manager uses it when the helper no longer runs.
void remote_detach(remoteobject *x)
{
    x->id = 0;
}

// A method's object result arrives as its class name and its bytes.
long rebuild_object(const reply &r, t_atom *rv)
{
    // Reads the second atom, so the caller must have checked that the reply has at least two.
    t_symbol *classname = atom_gettype(r.argv + 1) == ATOM_SYMBOL ? atom_getsym(r.argv + 1) : gensym("");
    if (classname == gensym(""))
        return 0;
    void *o = object_new(gensym("nobox"), classname);
    // A class that cannot be created here is not an error: the result is 0 and rv stays as the
    // caller cleared it.
    if (!o)
        return 0;
    // The new object takes its state from the attached bytes. If it reports an error it is freed
    // and that error becomes the method's result.
    long err = reinterpret_cast<long>(object_method(o, gensym("deserializeblob"),
                                                    reinterpret_cast<void *>(r.contentlength), r.content));
    if (err != 0) {
        object_free(o);
        return err;
    }
    // The object is handed over in rv, and the receiver has to free it.
    atom_setobj(rv, o);
    return 0;
}

} // namespace

// Registers the class once; further calls do nothing.
void remoteobject_initclass()
{
    if (!s_remote_class)
        s_remote_class = network_class("remoteobject", fn_cast<method>(remote_new), fn_cast<method>(remote_free),
                                       sizeof(remoteobject), {message("detach", remote_detach)});
}

int64_t remoteobject_getid(t_object *x)
{
    return x ? reinterpret_cast<remoteobject *>(x)->id : 0;
}

long zovremote_getmode()
{
    return s_mode.load();
}

extern "C" {

// Each call stores the command line and the mode, but classes and server are set up by the first
// call alone, so a later change of mode does not start a server.
void zovremote_init(const char *commandline, long mode)
{
    static std::once_flag once;
    s_commandline = commandline ? commandline : "";
    s_mode.store(mode);
    bool first = false;
    // The flag is set inside the guarded part, so it is true just for the call that did the setup.
    std::call_once(once, [&] {
        first = true;
        connection_classes_init();
        remoteobject_initclass();
    });
    if (!first)
        return;
    // In mode 2 the server starts only with "--sms", the argument the process manager gives to the
    // helpers it launches.
    if (mode == 2 && s_commandline.find("--sms") == std::string::npos)
        return;
    zovserver_init();
}

t_object *remote_object_new_typed_flags(const char *socketname, t_symbol *name_space, t_symbol *classname, long argc,
                                        t_atom *argv, long flags, long contentlength, const char *content)
{
    if (!name_space || !classname)
        return nullptr;
    // The request carries name space and class name, followed by the constructor arguments.
    return remote_make(socketname, "object_new_typed", with({atom_make_sym(name_space), atom_make_sym(classname)}, argc, argv),
                       flags, contentlength, content);
}

t_object *remote_object_new_typed(const char *socketname, t_symbol *name_space, t_symbol *classname, long argc,
                                  t_atom *argv)
{
    return remote_object_new_typed_flags(socketname, name_space, classname, argc, argv, 0, 0, nullptr);
}

// Binds to an object that already exists under this name in the other process, and returns null
// when it is not found or the process does not answer.
t_object *remote_object_get_flags(const char *socketname, t_symbol *name, long flags, long contentlength,
                                  const char *content)
{
    if (!name)
        return nullptr;
    return remote_make(socketname, "object_get", {atom_make_sym(name)}, flags, contentlength, content);
}

t_object *remote_object_get(const char *socketname, t_symbol *name)
{
    return remote_object_get_flags(socketname, name, 0, 0, nullptr);
}

// The result is the transport's error, or else the err atom of the reply. rv is cleared before
// anything can fail, so it can be read after every return.
t_zov_err remote_object_method_typed_flags(t_object *x, t_symbol *selector, long argc, t_atom *argv, t_atom *rv,
                                           long flags, long contentlength, const char *content)
{
    if (rv)
        std::memset(rv, 0, sizeof *rv);
    remoteobject *r = bound(x);
    if (!r || !selector)
        return -1;
    reply rep;
    long err = transact(r->socketname, "object_method_typed", with({atom_make_long(r->id), atom_make_sym(selector)}, argc, argv),
                        flags, contentlength, content, 1, rep);
    // Without a valid reply its atoms must not be read.
    if (!rep.valid)
        return err;
    if (rv && rep.argc >= 2) {
        // Attached bytes mean that the result is an object to be rebuilt here; otherwise the
        // second atom is the result itself.
        if (rep.contentlength > 0 && rep.content) {
            long rebuilt = rebuild_object(rep, rv);
            if (rebuilt != 0)
                return rebuilt;
        } else {
            *rv = rep.argv[1];
        }
    }
    return err;
}

t_zov_err remote_object_method_typed(t_object *x, t_symbol *selector, long argc, t_atom *argv, t_atom *rv)
{
    return remote_object_method_typed_flags(x, selector, argc, argv, rv, 0, 0, nullptr);
}

t_zov_err remote_object_attr_setvalueof_flags(t_object *x, t_symbol *attrname, long argc, t_atom *argv, long flags,
                                              long contentlength, const char *content)
{
    remoteobject *r = bound(x);
    if (!r || !attrname)
        return -1;
    reply rep;
    // Only the err atom matters here; whatever else the reply holds is freed with rep.
    return transact(r->socketname, "object_attr_setvalueof", with({atom_make_long(r->id), atom_make_sym(attrname)}, argc, argv),
                    flags, contentlength, content, 1, rep);
}

t_zov_err remote_object_attr_setvalueof(t_object *x, t_symbol *attrname, long argc, t_atom *argv)
{
    return remote_object_attr_setvalueof_flags(x, attrname, argc, argv, 0, 0, nullptr);
}

// On success the caller owns *argv and frees it with sysmem_freeptr. Both places are cleared
// first, so after a failure they hold 0 and null.
t_zov_err remote_object_attr_getvalueof_flags(t_object *x, t_symbol *attrname, long *argc, t_atom **argv, long flags,
                                              long contentlength, const char *content)
{
    if (!argc || !argv)
        return -1;
    *argc = 0;
    *argv = nullptr;
    remoteobject *r = bound(x);
    if (!r || !attrname)
        return -1;
    reply rep;
    long err = transact(r->socketname, "object_attr_getvalueof", {atom_make_long(r->id), atom_make_sym(attrname)}, flags,
                        contentlength, content, 1, rep);
    if (!rep.valid)
        return err;
    // The first atom is err and the rest are the values: a reply of 4 atoms yields 3. They are
    // copied because rep frees its own array on return.
    if (rep.argc > 1) {
        *argv = static_cast<t_atom *>(sysmem_newptr(static_cast<long>(sizeof(t_atom)) * (rep.argc - 1)));
        if (*argv) {
            std::memcpy(*argv, rep.argv + 1, sizeof(t_atom) * static_cast<size_t>(rep.argc - 1));
            *argc = rep.argc - 1;
        }
    }
    return err;
}

t_zov_err remote_object_attr_getvalueof(t_object *x, t_symbol *attrname, long *argc, t_atom **argv)
{
    return remote_object_attr_getvalueof_flags(x, attrname, argc, argv, 0, 0, nullptr);
}

}
