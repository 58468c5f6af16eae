// Which patchers the workspace keeps: shown top-level patchers whose
// "workspacedisabled" is off, until they are freed.
#include "ui/editing/workspace/patcher_workspace.h"

#include "app/services/zovworkspace.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

// The application's: a kernel-only program keeps no workspace.
#pragma weak zovworkspace_addclient
#pragma weak zovworkspace_removeclient_sync
#pragma weak zovworkspace_hasclient
#pragma weak zovworkspace_notifychange

namespace {

// A contained patcher's top patcher is another object, so only the outermost one passes.
bool top_level(t_object *patcher)
{
    return jpatcher_get_toppatcher(patcher) == patcher;
}

// Runs the whole join-or-leave step rather than just storing the value, so that the flag and the
// membership change together. An empty argument list changes nothing and still counts as success.
t_zov_err set_workspacedisabled(t_object *patcher, void *, long argc, t_atom *argv)
{
    if (argc > 0 && argv)
        jpatcher_attrset_workspacedisabled(patcher, atom_getlong(argv));
    return ERR_NONE;
}

} // namespace

extern "C" {

void jpatcher_workspace_add(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    t_zovworkspace *ws = jpatcher_workspace_store();
    if (x && ws && !x->p_workspacedisabled && top_level(patcher))
        zovworkspace_addclient(ws, patcher);
}

void jpatcher_workspace_remove(t_object *patcher)
{
    // Joining checks the flag and the level; leaving does not, so it works for a patcher in either
    // state.
    if (t_zovworkspace *ws = jpatcher_workspace_store(); ws && patcher)
        zovworkspace_removeclient_sync(ws, patcher);
}

void jpatcher_attrset_workspacedisabled(t_object *patcher, t_atom_long value)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    if (value) {
        jpatcher_workspace_remove(patcher);
        x->p_workspacedisabled = 1;
    } else {
        // Cleared before joining, because jpatcher_workspace_add() turns away a patcher whose flag
        // is still set.
        x->p_workspacedisabled = 0;
        jpatcher_workspace_add(patcher);
    }
}

void jpatcher_notifyzovworkspacechange(t_object *patcher)
{
    // An edit inside a subpatcher counts as a change of its top patcher, the one that may be a
    // client; a top patcher that did not join is passed over.
    t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
    t_zovworkspace *ws = jpatcher_workspace_store();
    if (top && ws && zovworkspace_hasclient(ws, top))
        zovworkspace_notifychange(ws, top);
}

}

// Null means no workspace. Callers test for it before they call the weakly linked functions, whose
// addresses may be null in a program without one.
t_zovworkspace *jpatcher_workspace_store(void)
{
    // Looked up, never made: a patcher freed after the workspace went must
    // not bring it back.
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    t_object *ws = nullptr;
    if (!object_valid(app) || object_obex_lookup(app, gensym("workspace"), &ws) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_zovworkspace *>(ws);
}

void jpatcher_workspace_register_messages(t_class *c)
{
    // Replaces the attribute's setter, so the attribute must already be on the class when this
    // runs; without it, this step is skipped.
    if (t_object *attr = class_attr_get(c, gensym("workspacedisabled")))
        object_method(attr, _sym_setmethod, _sym_set, fn_cast<method>(set_workspacedisabled));
    class_addmethod(c, fn_cast<method>(jpatcher_restorefromzovworkspace), "restorefromzovworkspace", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_restorefromzovworkspace_initsubpatcher),
                    "restorefromzovworkspace_initsubpatcher", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_notifyzovworkspacechange), "notifyzovworkspacechange", ATOM_PRIVATE,
                    0);
}
