// Where a message for the user goes when no box asked: the patcher in
// front, or the console.
#include "app/services/frontmost_patcher.h"
#include "app/plugin/plugin_build.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "ui/console/viewer/zovwindowcontroller.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

// The console window comes with the toolkit.
#pragma weak zovwindowcontroller_getstandalonepatcher

namespace {

// Chooses the patcher that a message for the user goes to. It follows a chain from the
// application's active window to the object answered by the window's "getassoc" method, then to
// that object's "patcher" attribute and its first view; a missing link or an invisible view ends
// the search with null. The console is the fallback, shown on demand except in a plug-in build,
// where it has to have a patcher already.
t_object *window_assoc(t_object *window)
{
    messlist *m = window ? typedmess_lookup(window, gensym("getassoc"), 1) : nullptr;
    if (!m || !m->m_fun)
        return nullptr;
    return static_cast<t_object *>(fn_cast<void *(*)(t_object *)>(m->m_fun)(window));
}

t_object *visible_front_patcher()
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    auto *window = app ? static_cast<t_object *>(object_attr_getobj(app, gensym("activewindow"))) : nullptr;
    t_object *assoc = window_assoc(window);
    if (!assoc || !object_attr_get(assoc, gensym("patcher")))
        return nullptr;
    auto *patcher = static_cast<t_object *>(object_attr_getobj(assoc, gensym("patcher")));
    if (!patcher || !jpatcher_is_patcher(patcher))
        return nullptr;
    t_object *view = jpatcher_get_firstview(patcher);
    return view && patcherview_get_visible(view) ? patcher : nullptr;
}

} // namespace

extern "C" {

t_object *jpatcher_frontmost_or_zovwindow(void)
{
    if (t_object *patcher = visible_front_patcher())
        return patcher;
    // Inside a host a console nobody opened stays closed.
    if (zov_plugin_build() &&
        !(zovwindowcontroller_getstandalonepatcher && zovwindowcontroller_getstandalonepatcher()))
        return nullptr;
    zovcore_zovwindowcontroller_showstandalone();
    // The weak symbol has a null address when the toolkit isn't linked, so it is tested before the
    // call.
    return zovwindowcontroller_getstandalonepatcher ? zovwindowcontroller_getstandalonepatcher() : nullptr;
}

t_object *notifier_new(void)
{
    // Looked up on every call, so a class registered later is found without a restart.
    t_class *c = class_findbyname(_sym_box, gensym("notifier"));
    return c ? static_cast<t_object *>(object_alloc(c)) : nullptr;
}

}
