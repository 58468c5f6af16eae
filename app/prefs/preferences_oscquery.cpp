// Starting and stopping the OSCQuery server from the preferences. The server
// is bound to "###OSCQuery_httpserver###" while it runs; the patchers list
// their parameter objects under "###OSCQuery_sources###".
#include "app/prefs/preferences_oscquery.h"
#include "app/prefs/preferences_options.h"

#include "platform/oscquery/nesvara.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

// The setter keeps this within 0 to 65535. start_server reads it for each new server, so it also
// holds the choice while no server runs.
t_atom_long s_port = 30339;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *server_binding()
{
    return sym("###OSCQuery_httpserver###");
}

t_object *app()
{
    return static_cast<t_object *>(sym("zov")->s_thing);
}

// The binding is cleared before the object is freed, so a lookup of the name during object_free
// finds nothing rather than a server being torn down.
void free_server()
{
    if (auto *server = static_cast<t_object *>(server_binding()->s_thing)) {
        server_binding()->s_thing = nullptr;
        object_free(server);
    }
}

void start_server()
{
    // A bound server is left as it is, so a caller that wants it on a new port must call
    // free_server first.
    if (server_binding()->s_thing)
        return;
    // The port setting is enabled before the attempt, so it can still be changed when the port
    // turns out to be in use.
    if (app())
        object_attr_setdisabled(app(), sym("oscqueryport"), 0);
    nesvara_initclass();
    t_atom a;
    atom_setlong(&a, s_port);
    auto *server = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("nesvara"), 1, &a));
    // Creation alone does not count as success: the port is read back, and if it differs from the
    // one asked for, the server is freed without being bound, so a later call can try again.
    if (server && object_attr_getlong(server, sym("port")) == s_port) {
        object_method(server, sym("oscqueryenable"), reinterpret_cast<void *>(static_cast<t_ptr_int>(1)));
        server_binding()->s_thing = server;
        return;
    }
    object_warn(nullptr, "Couldn't enable OSCQuery: port %d in use", static_cast<int>(s_port));
    if (server)
        object_free(server);
}

} // namespace

extern "C" {

void preferences_attr_oscqueryenable(t_object *, signed char value)
{
    if (zov_target_flags_get() & ZOV_TARGET_ZFD)
        return;
    if (!sym("###OSCQuery_sources###")->s_thing)
        sym("###OSCQuery_sources###")->s_thing = reinterpret_cast<t_object *>(hashtab_new(1049));
    if (value) {
        start_server();
        return;
    }
    if (app())
        object_attr_setdisabled(app(), sym("oscqueryport"), 1);
    free_server();
}

t_zov_err preferences_oscqueryport_get(t_object *, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, s_port);
    return ERR_NONE;
}

t_zov_err preferences_oscqueryport_set(t_object *, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    // Numbers out of range move to the nearest limit: 70000 becomes 65535 and -5 becomes 0.
    const t_atom_long port = std::clamp<t_atom_long>(atom_getlong(av), 0, 65535);
    s_port = port;
    // A server that could not bind its port is tried again on the new one.
    if (g_prefs.oscqueryenable && !(zov_target_flags_get() & ZOV_TARGET_ZFD)) {
        free_server();
        start_server();
    }
    return ERR_NONE;
}

}
