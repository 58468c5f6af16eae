// The road of every post: the row into the global console (which hands it
// to the row sink on the posting thread), then the listeners.
#include "ui/console/zovwindow.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "objects/control/system/error_listener.h"
#include "zov/console.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "patcher/record/jpatcher_obtrusive.h"

#include <cstdio>

namespace {

// The patcher that holds x as a box, else the one that holds x's box.
t_object *obtrusive_patcher(t_object *x)
{
    if (!x || !object_valid(x))
        return nullptr;
    if (t_object *patcher = object_patcher(x))
        return patcher;
    t_object *box = nullptr;
    // An object without a patcher of its own to answer may still have a box, and the box knows its
    // patcher.
    if (object_obex_lookup(x, gensym("#B"), &box) == ERR_NONE && box && object_valid(box)) {
        t_object *patcher = jbox_get_patcher(box);
        if (patcher && object_valid(patcher))
            return patcher;
    }
    return nullptr;
}

}

extern "C" {

// Null text drops the post before any row or listener sees it. The console gets the name symbol as
// it is, possibly null, while the default row and the listeners get "" in its place.
void object_poststring(t_object *x, long kind, long flags, const char *text)
{
    if (!text)
        return;
    t_symbol *name = zovcore_postname_symbol(x);
    const char *shown = name ? name->s_name : "";
    // The first post creates the console on demand; after shutdown it is not made again, and rows
    // take the default road below.
    if (!zovwindow_instance() && !zovwindow_isshutdown())
        zovwindow_initclass();
    if (zovwindow *console = zovwindow_instance())
        zovwindow_poststring_named(console, x, name, kind, flags, text);
    else
        zovcore_default_postrow(x, kind == POST_KIND_INFO ? long(POST_KIND_POST) : kind, flags, shown, text);
    // The original kind decides here, so an informational row reaches neither listener, even when
    // the default road showed it as an ordinary post.
    if (kind == POST_KIND_ERROR)
        error_dispatch(x, shown, text);
    else if (kind == POST_KIND_POST)
        post_dispatch(x, shown, text);
}

// Accepts the request and leaves every row in place.
void object_consolepurge(t_object *) {}

// args is consumed once, on whichever branch is taken; a va_list cannot be walked twice without a
// copy.
void object_error_obtrusive_va(t_object *x, const char *fmt, va_list args)
{
    if (!fmt)
        return;
    t_object *patcher = obtrusive_patcher(x);
    if (!patcher) {
        object_post_va(x, POST_KIND_ERROR, fmt, args);
        return;
    }
    // Longer messages are cut to 2,047 bytes plus the terminator.
    char text[2048];
    std::vsnprintf(text, sizeof text, fmt, args);
    jpatcher_error_obtrusive(patcher, x, text, nullptr, nullptr, nullptr);
}

void object_error_obtrusive(t_object *x, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    object_error_obtrusive_va(x, fmt, args);
    va_end(args);
}

}
