/*
 * Builds the single server object, routes events through it and tears it down. Connection events
 * arrive on the endpoint's threads and are deferred to the main thread, where they update the
 * tables and notify whoever listens to the object. Notifications from mirrored objects enter
 * through global_notify and go to the patcher, view or object handler by class. Two clocks start
 * the delayed flush and the repeating text poll. Creation and freeing must keep their order, since
 * the endpoint holds pointers to both the object and the tables.
 */
#include "halyx_global.h"

#include "halyx_functions.h"
#include "halyx_logging.h"
#include "halyx_mirror.h"
#include "halyx_patchers.h"
#include "halyx_report.h"
#include "halyx_resources.h"
#include "hlx_log.h"
#include "hlx_server.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/quittask.h"
#include "zov/registration.h"
#include "zov/sched.h"

#include <algorithm>

namespace {

t_class *s_class = nullptr;
t_halyx_global *s_server = nullptr;
bool s_quitting = false; // the quit task is running: it is removed by its list

const char *const supported_classes[] = {
    "jpatcher", "patcherview", "ostra.frame", "ostra.multitouch", "ostra.motion", "button", "dova.button",
    "toggle", "dova.toggle", "slider", "dova.slider", "dial", "dova.dial", "number", "flonum", "dova.numbox",
    "panel", "dova.tab", "fpic", "kslider", "rslider", "multislider", "comment", "message", "meter~", "gain~",
    "umenu", "swatch", "dova.grid",
};

// The cast drops the signature, so nothing checks a handler against the arguments it will get. A
// change to a handler's parameters must be matched by hand wherever it is registered or deferred.
template <typename F> method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Deferred by global_event with the uid as its one atom. Any symbol other than
// "halyx_add_connection" is handled as a removal. The connection notices carry the uid itself in
// the data pointer, while "halyx_client_data_removed" carries the address of a local atom, valid
// only during that notification.
void global_connection(t_halyx_global *x, t_symbol *s, short ac, t_atom *av)
{
    halyx_tables *t = halyx_tables_get();
    if (!t || ac < 1)
        return;
    int64_t uid = atom_getlong(av);
    if (s == sym("halyx_add_connection")) {
        t->connections.push_back(uid);
        object_notify(x, s, reinterpret_cast<void *>(uid));
        return;
    }
    // The tables forget the client before the notices go out, so a listener that asks for the
    // clients in response no longer finds it.
    t->connections.erase(std::remove(t->connections.begin(), t->connections.end(), uid), t->connections.end());
    halyx_remove_client(t, uid);
    t_atom data;
    atom_setlong(&data, uid);
    object_notify(x, sym("halyx_client_data_removed"), &data);
    object_notify(x, s, reinterpret_cast<void *>(uid));
}

void global_process(t_halyx_global *x)
{
    if (x->endpoint)
        HLXEndpoint_Process(x->endpoint, 10000);
}

// Runs on the endpoint's threads: everything goes to the main thread.
void global_event(HLXEndpoint *endpoint, int code, void *data, void *owner)
{
    auto *x = static_cast<t_halyx_global *>(owner);
    // Codes 0 and 1 are a connection added and removed, 7 asks for processing, and others are
    // ignored. The uid is read here and passed as a number, so the deferred handler never touches
    // the connection, which may be gone by then.
    if (code == 0 || code == 1) {
        t_atom uid;
        atom_setlong(&uid, HLXEndpoint_GetConnectionUID(endpoint, static_cast<HLXConnection *>(data)));
        defer(x, as_method(global_connection), sym(code == 0 ? "halyx_add_connection" : "halyx_remove_connection"), 1,
              &uid);
    } else if (code == 7) {
        defer(x, as_method(global_process), nullptr, 0, nullptr);
    }
}

void global_port(t_halyx_global *x, t_atom *rv)
{
    // The mask keeps the port within 0 to 65535: held as a signed 16-bit -15536, it would still
    // come out as 50000. Without an endpoint `rv` is left as it was.
    if (rv && x->endpoint)
        atom_setlong(rv, HLXEndpoint_GetServerPort(x->endpoint) & 0xffff);
}

void global_getclients(t_halyx_global *, t_atom *rv)
{
    halyx_tables *t = halyx_tables_get();
    if (!rv || !t)
        return;
    std::vector<std::pair<int64_t, t_symbol *>> clients = halyx_clients(t);
    // Flat pairs: two clients give four atoms, uid and symbol of the first, then uid and symbol of
    // the second.
    std::vector<t_atom> av(clients.size() * 2);
    for (size_t i = 0; i < clients.size(); ++i) {
        atom_setlong(&av[2 * i], clients[i].first);
        atom_setsym(&av[2 * i + 1], clients[i].second);
    }
    atom_setobj(rv, atomarray_new((long)av.size(), av.data()));
}

void global_flush(t_halyx_global *)
{
    if (halyx_tables *t = halyx_tables_get())
        halyx_flush_pending(t);
}

// The clocks fire on the scheduler; the work they start runs on the main thread.
void global_flush_tick(t_halyx_global *x)
{
    defer_low(x, as_method(global_flush), nullptr, 0, nullptr);
}

void global_poll(t_halyx_global *x)
{
    if (halyx_tables *t = halyx_tables_get())
        halyx_text_poll(t);
    // Set again only after the poll is done, so at most one is waiting and a slow poll delays the
    // next instead of piling up.
    if (x->poll_clock)
        clock_delay(x->poll_clock, 100);
}

void global_poll_tick(t_halyx_global *x)
{
    defer_low(x, as_method(global_poll), nullptr, 0, nullptr);
}

void global_notify(t_halyx_global *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    halyx_tables *t = halyx_tables_get();
    auto *from = static_cast<t_object *>(sender);
    if (!t || !from)
        return;
    // A "newobj" box stands in for the object it hosts, so the class tests below see the hosted
    // object. A box that hosts nothing is handled as itself.
    if (object_classname(from) == sym("newobj"))
        if (t_object *hosted = jbox_get_object(from))
            from = hosted;
    t_symbol *cls = object_classname(from);
    if (cls == sym("jpatcher")) {
        halyx_patcher_notified(t, from, msg, data);
        return;
    }
    if (cls == sym("patcherview")) {
        // Each new box restarts the wait, so a burst is flushed once: boxes at 0, 40 and 90 ms
        // lead to one flush at about 190 ms.
        if (halyx_view_notified(t, from, msg, static_cast<t_object *>(data)))
            clock_delay(x->flush_clock, 100);
        return;
    }
    halyx_object_notified(t, from, msg, data);
}

void global_quit(t_halyx_global *)
{
    s_quitting = true;
    halyx_global_free();
    s_quitting = false;
}

t_class *global_class()
{
    // The class outlives the server, so a server made again after a free reuses it instead of
    // registering a second one.
    if (s_class)
        return s_class;
    s_class = class_new("halyx_global", nullptr, nullptr, sizeof(t_halyx_global), nullptr, 0);
    class_addmethod(s_class, as_method(global_notify), "notify", ATOM_VARARGS, 0);
    class_addmethod(s_class, as_method(global_port), "halyx_get_server_port", ATOM_PRIVATE, 0);
    class_addmethod(s_class, as_method(global_getclients), "getclients", ATOM_PRIVATE, 0);
    class_register(sym("nobox"), s_class);
    return s_class;
}

} // namespace

t_halyx_global *halyx_global_create(t_symbol *version, const std::string &rules_path)
{
    // A second call returns the running server and ignores both arguments.
    if (s_server)
        return s_server;
    HLXInitialize();
    HLXError_SetLogFunc(&halyx_log_line);
    auto *x = static_cast<t_halyx_global *>(object_alloc(global_class()));
    if (!x)
        return nullptr;
    x->endpoint = HLXEndpoint_CreateServer(nullptr, "_mobilezov", &global_event, x);
    // Only the object exists so far, so freeing it undoes everything. s_server is still null, and
    // a later call starts afresh.
    if (!x->endpoint) {
        object_free(x);
        return nullptr;
    }
    HLXEndpoint_StartServer(x->endpoint);
    x->flush_clock = clock_new(x, as_method(global_flush_tick));
    x->poll_clock = clock_new(x, as_method(global_poll_tick));
    clock_delay(x->poll_clock, 100);
    halyx_tables *t = halyx_tables_create();
    t->state = HLXEndpoint_GetState(x->endpoint);
    t->listener = &x->ob;
    t->profiles.lookup = &HalyxFuncForSymbol;
    t->profiles.rules_path = rules_path;
    if (HLXServer *server = HLXEndpoint_GetServer(x->endpoint))
        t->adname = sym(server->name ? server->name : "");
    halyx_log_set_sender(&x->ob);
    halyx_create_meta_parameters(t);
    // `data` differs here: the first two functions cast it to the tables, while the resource
    // functions are given the server object.
    HLXEndpoint_AddFunction(x->endpoint, "SetSupportedObjects", HLX_KIND_MAIN, &HLXSetSupportedObjects, t);
    HLXEndpoint_AddFunction(x->endpoint, "SetClientParam", HLX_KIND_MAIN, &HLXSetClientParam, t);
    HLXEndpoint_AddFunction(x->endpoint, "GetResourceInfo", HLX_KIND_MAIN, &HLXGetResourceInfo, x);
    HLXEndpoint_AddFunction(x->endpoint, "GetResourceData", HLX_KIND_MAIN, &HLXGetResourceData, x);
    HLXEndpoint_AddFunction(x->endpoint, "CreateThumbnail", HLX_KIND_MAIN, &HLXCreateThumbnail, x);
    HLXServer_AdvertiseBonjour(x->endpoint);
    quittask_install(as_method(global_quit), x);
    object_register(sym("nobox"), sym("halyx_global"), x);
    sym("halyx_global")->s_thing = &x->ob;
    s_server = x;
    HLXError_Log(0, "Ostra Initialized, package version: %s\n", version ? version->s_name : "");
    halyx_create_adname_parameter(t);
    for (const char *cls : supported_classes)
        halyx_add_supported_class(t, sym(cls));
    return x;
}

t_halyx_global *halyx_get_global_singleton()
{
    return s_server;
}

void halyx_global_free()
{
    t_halyx_global *x = s_server;
    if (!x)
        return;
    HLXError_Log(3, "Freeing global halyx object\n");
    if (!s_quitting)
        quittask_remove2(as_method(global_quit), x);
    // Cleared first, so that a repeated call returns at once and halyx_get_global_singleton no
    // longer hands out an object being torn down.
    s_server = nullptr;
    sym("halyx_global")->s_thing = nullptr;
    // Lines logged during the rest of the teardown are then posted without a sender instead of
    // naming an object about to be freed.
    halyx_log_set_sender(nullptr);
    object_free(x->flush_clock);
    object_free(x->poll_clock);
    x->flush_clock = x->poll_clock = nullptr;
    HLXServer_StopAllAdvertisement(x->endpoint);
    // Freed before the tables and the object, because its registered functions and event callback
    // hold pointers to both.
    HLXEndpoint_FreeServer(x->endpoint);
    x->endpoint = nullptr;
    halyx_tables_free();
    object_unregister(x);
    object_free(x);
}
