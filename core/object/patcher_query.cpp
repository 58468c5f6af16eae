/*
 * Finds the top-level patcher for an object, starting from its "#P" entry, or from the object
 * itself when its class name is "jpatcher". The fallback tries that first, then follows one patch
 * cord.
 */
#include "core/object/patcher_query.h"

#include "core/object/inlet.h"
#include "core/object/outlet.h"
#include "core/object/zovpatcher_interface.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

t_symbol *sym_patcherkey()
{
    // Looked up once; equal names share one symbol, so callers compare pointers.
    static t_symbol *const s = gensym("#P");
    return s;
}

t_symbol *sym_jpatcher()
{
    static t_symbol *const s = gensym("jpatcher");
    return s;
}

}

extern "C" {

t_object *object_top_patcher(t_object *x)
{
    if (!object_valid(x))
        return nullptr;
    t_object *patcher = nullptr;
    if (object_obex_lookup(x, sym_patcherkey(), &patcher) != ERR_NONE || !patcher) {
        if (object_classname(x) != sym_jpatcher())
            return nullptr;
        patcher = x;
    }
    return interface_jpatcher_get_toppatcher(patcher);
}

t_object *object_top_patcher_with_fallback(t_object *x)
{
    if (t_object *top = object_top_patcher(x))
        return top;
    // Only the first connection is tried, and an inlet is swapped for its owner.
    auto *target = static_cast<t_object *>(outlet_get(outlet_nth(x, 0)));
    if (inlet_isinlet(target))
        target = static_cast<t_inlet *>(static_cast<void *>(target))->i_owner;
    return target ? object_top_patcher(target) : nullptr;
}

}
