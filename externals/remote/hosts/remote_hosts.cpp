/*
 * Keeps a single object for the process, created by the first remote_hosts_new and retained by
 * later ones. Work runs in a circle: tick re-arms the clock and sets the queue element, which runs
 * lookup, which stores and announces a changed set of names. remote_hosts_register has to run
 * first, because it makes the class and the symbols that creation uses. cRemoteHostsMutex guards
 * the instance pointer, mutex_ the names.
 */
#include "remote_hosts.h"

#include "lookup.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

// Holds no reference of its own: remote_hosts_free clears it, and the next remote_hosts_new then
// makes a new object.
t_object *remote_hosts_inst = nullptr;
std::mutex cRemoteHostsMutex;
t_class *s_remote_hosts_class = nullptr;

t_symbol *sym_host_lookup_ns = nullptr;
t_symbol *sym_host_lookup_name = nullptr;
t_symbol *sym_host_lookup_modified = nullptr;

constexpr long poll_interval_ms = 500;

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

} // namespace

RemoteHosts::RemoteHosts(t_object *inner)
    : inner_(inner), clock_(clock_new(inner, as_method(remote_hosts_tick_tramp))),
      qelem_(qelem_new(inner, as_method(remote_hosts_lookup_tramp)))
{
    registered_ = object_register(sym_host_lookup_ns, sym_host_lookup_name, inner);
}

RemoteHosts::~RemoteHosts()
{
    // The name goes first, so no new client finds the object while it is taken apart. The clock
    // goes before the queue element, because tick sets that element.
    object_unregister(registered_);
    clock_unset(clock_);
    object_free(clock_);
    qelem_free(qelem_);
}

void RemoteHosts::start()
{
    clock_delay(clock_, 0);
}

void RemoteHosts::tick()
{
    // A clock fires once per delay, so each tick has to arm the next.
    clock_delay(clock_, poll_interval_ms);
    qelem_set(qelem_);
}

void RemoteHosts::lookup()
{
    // No result differs from an empty set: an empty set is an answer and clears the list.
    auto names = lookup::hosts();
    if (!names)
        return; // a discovery cycle is running: keep the last list
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (*names == hosts_)
            return;
        hosts_ = std::move(*names);
    }
    // Outside the mutex: clients answer by calling hosts().
    object_notify(inner_, sym_host_lookup_modified, nullptr);
}

t_atomarray *RemoteHosts::hosts()
{
    t_atomarray *array = atomarray_new(0, nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string &name : hosts_) {
        t_atom a;
        atom_setsym(&a, gensym(name.c_str()));
        atomarray_appendatom(array, &a);
    }
    return array;
}

extern "C" {

void remote_hosts_tick_tramp(t_remote_hosts *x)
{
    x->hosts->tick();
}

void remote_hosts_lookup_tramp(t_remote_hosts *x)
{
    x->hosts->lookup();
}

void *remote_hosts_new(t_symbol *, long, t_atom *)
{
    std::lock_guard<std::mutex> lock(cRemoteHostsMutex);
    if (remote_hosts_inst) {
        // Each caller gets the same object with one more reference, which it has to release.
        object_retain(remote_hosts_inst);
        return remote_hosts_inst;
    }
    auto *x = static_cast<t_remote_hosts *>(object_alloc(s_remote_hosts_class));
    if (!x)
        return nullptr;
    remote_hosts_inst = &x->ob;
    x->hosts = new RemoteHosts(&x->ob);
    // Only after x->hosts is set, since the first tick goes through that pointer.
    x->hosts->start();
    return x;
}

void remote_hosts_free(t_remote_hosts *x)
{
    std::lock_guard<std::mutex> lock(cRemoteHostsMutex);
    if (remote_hosts_inst == &x->ob)
        remote_hosts_inst = nullptr;
    delete x->hosts;
    x->hosts = nullptr;
}

void remote_hosts_register(void)
{
    sym_host_lookup_ns = gensym("OSCQUERY_REMOTE_HOSTS_LOOKUP_NS");
    sym_host_lookup_name = gensym("OSCQUERY_REMOTE_HOSTS_LOOKUP");
    sym_host_lookup_modified = gensym("OSCQUERY_REMOTE_HOSTS_MODIFIED");
    s_remote_hosts_class = class_new("oscquery-remote-hosts", as_method(remote_hosts_new),
                                     as_method(remote_hosts_free), static_cast<long>(sizeof(t_remote_hosts)), nullptr,
                                     ATOM_VARARGS, 0);
    class_register(gensym("nobox"), s_remote_hosts_class);
}

} // extern "C"
