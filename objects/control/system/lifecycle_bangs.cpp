/*
 * Makes three boxes that send a bang at moments in a patcher's life. Two of them simply answer a
 * message bearing their own class name. The third works by notification: it attaches to its
 * patcher and the patcher's views, remembers whether each view was hidden, and bangs when a
 * visible one is hidden, unlinked or freed, or when a top-level patcher is freed. Views are
 * collected at creation, on loadbang and whenever one is linked, and the list of views is what
 * keeps one closing from being counted twice.
 */
#include "objects/control/system/lifecycle_bangs.h"

#include "objects/control/common/assist_text.h"
#include "objects/control/common/small_object_class.h"

#include "patcher/record/jpatcher_views.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

using small_object::as_method;

// freebang and savebang hold only the header; the bang outlet is the first.
struct t_lifebang {
    t_object ob;
};

// A view the closebang listens to, and whether it was hidden when last heard of.
struct view_state {
    t_object *view;
    // 1 when hidden, 0 when visible; compared with the next report to spot the change from visible
    // to hidden.
    long hidden;
};

struct t_closebang {
    t_object ob;
    t_object *patcher; // null once it was freed
    // Held by pointer because object_alloc runs no C++ constructors; closebang_free deletes it.
    std::vector<view_state> *views;
};

t_class *s_closebang = nullptr;
t_class *s_freebang = nullptr;
t_class *s_savebang = nullptr;

void lifebang_bang(t_object *x)
{
    outlet_bang(x->o_outlet);
}

// Accepts the "closebang" message without output. The bang comes from the notifications, so
// answering here too would give a second one.
void do_nothing(t_object *) {}

void add_retrigger(t_class *c)
{
    class_addmethod(c, as_method(lifebang_bang), "bang", 0);
    class_addmethod(c, as_method(lifebang_bang), "dblclick", ATOM_PRIVATE, 0);
    if (t_object *mo = class_getmethod_object(c, gensym("dblclick")))
        object_addattr_parse(mo, "label", _sym_symbol, 0, "Retrigger");
}

/* closebang */

std::vector<view_state>::iterator find_view(t_closebang *x, t_object *view)
{
    return std::find_if(x->views->begin(), x->views->end(), [view](const view_state &v) { return v.view == view; });
}

void watch_view(t_closebang *x, t_object *view)
{
    // Creation, loadbang and "linkview" can all name the same view. The test keeps one entry and
    // one attachment for each.
    if (!view || find_view(x, view) != x->views->end())
        return;
    // A new view counts as visible until it reports otherwise.
    x->views->push_back({view, 0});
    object_attach_byptr(x, view);
}

// Drops the view; true when it was visible when last heard of.
bool forget_view(t_closebang *x, t_object *view)
{
    object_detach_byptr(x, view);
    auto it = find_view(x, view);
    if (it == x->views->end())
        return false;
    // Read before the erase, which makes the iterator unusable.
    const bool visible = it->hidden == 0;
    x->views->erase(it);
    return visible;
}

void watch_views(t_closebang *x)
{
    if (!x->patcher)
        return;
    for (t_object *v = jpatcher_getfirstview(x->patcher); v; v = object_attr_getobj(v, _sym_nextview))
        watch_view(x, v);
}

// Closing the first window of a top-level patcher frees the patcher, whose
// "free" bangs: that view is left out so the close bangs once.
bool is_top_first_view(t_closebang *x, t_object *view)
{
    if (!x->patcher)
        return false;
    // The comparison is with the top patcher's first view, so for a box in a subpatcher its own
    // windows are not left out.
    t_object *top = jpatcher_gettoppatcher(x->patcher);
    return top && jpatcher_getfirstview(top) == view;
}

void closebang_loadbang(t_closebang *x)
{
    watch_views(x);
}

void closebang_notify(t_closebang *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    auto *from = static_cast<t_object *>(sender);
    if (x->patcher && from == x->patcher) {
        if (msg == gensym("linkview")) {
            watch_view(x, static_cast<t_object *>(data));
        } else if (msg == gensym("unlinkview")) {
            auto *view = static_cast<t_object *>(data);
            // forget_view has to run first, whatever the second test says, because it also
            // detaches and removes the entry. A view already hidden gives false here, since hiding
            // it was the moment that counted.
            if (forget_view(x, view) && !is_top_first_view(x, view))
                lifebang_bang(&x->ob);
        } else if (msg == _sym_free) {
            t_object *patcher = x->patcher;
            object_detach_byptr(x, patcher);
            // Only a top-level patcher bangs when it is freed; for a subpatcher this step just
            // lets go of the pointer.
            const bool top = jpatcher_gettoppatcher(patcher) == patcher;
            // Cleared before the bang, which may run other objects' code. closebang_free then
            // won't detach from a patcher that is gone.
            x->patcher = nullptr;
            if (top)
                lifebang_bang(&x->ob);
        }
        return;
    }
    auto it = find_view(x, from);
    if (it == x->views->end())
        return;
    if (msg == _sym_attr_modified && data) {
        // Views report changes of all their attributes; only "visible" matters here.
        if (static_cast<t_symbol *>(object_method(data, _sym_getname)) != _sym_visible)
            return;
        const long hidden = object_attr_getlong(from, _sym_visible) ? 0 : 1;
        // Bangs on the change, not on the state. If visible goes to 0, hidden is 1 against a
        // stored 0 and closed is true; a second report of 0 finds 1 stored and does nothing.
        const bool closed = hidden && !it->hidden;
        // Stored before the bang, which can lead back into this method or change the list. For the
        // same reason the iterator isn't used afterwards.
        it->hidden = hidden;
        if (closed && !is_top_first_view(x, from))
            lifebang_bang(&x->ob);
    } else if (msg == _sym_free) {
        if (forget_view(x, from))
            lifebang_bang(&x->ob);
    }
}

void closebang_assist(t_closebang *, void *, long, long index, char *dst)
{
    if (index == 0)
        control_assist::write(dst, " Sends bang When Patcher Window Is Closed");
}

void closebang_free(t_closebang *x)
{
    if (x->patcher)
        object_detach_byptr(x, x->patcher);
    // Null when closebang_new couldn't allocate the list and freed the half-made object.
    if (x->views) {
        // Every attachment made by watch_view is undone, so no view keeps notifying an object that
        // is gone.
        for (const view_state &v : *x->views)
            object_detach_byptr(x, v.view);
        delete x->views;
    }
}

void *closebang_new()
{
    auto *x = static_cast<t_closebang *>(object_alloc(s_closebang));
    if (!x)
        return nullptr;
    // The nothrow form turns a lack of memory into a null pointer, so no exception leaves this
    // constructor.
    x->views = new (std::nothrow) std::vector<view_state>;
    if (!x->views) {
        object_free(x);
        return nullptr;
    }
    t_object *patcher = nullptr;
    // "#P" gives the patcher the box is made in. Without one the box is still made, but only
    // "bang" and a double-click trigger it.
    if (object_obex_lookup(x, gensym("#P"), &patcher) == ERR_NONE && patcher) {
        object_attach_byptr(x, patcher);
        x->patcher = patcher;
    }
    // Usually none yet while loading: loadbang looks again.
    watch_views(x);
    outlet_new(x, "bang");
    return x;
}

/* freebang, savebang */

void freebang_assist(t_lifebang *, void *, long, long index, char *dst)
{
    if (index == 0)
        control_assist::write(dst, " Sends bang When Patcher Is Freed");
}

void savebang_assist(t_lifebang *, void *, long, long index, char *dst)
{
    if (index == 0)
        control_assist::write(dst, " Sends bang When Patcher Is Saved");
}

// Returns null if allocation fails; the two constructors below differ only in the class they pass.
void *lifebang_new(t_class *c)
{
    auto *x = static_cast<t_lifebang *>(object_alloc(c));
    if (x)
        outlet_new(x, "bang");
    return x;
}

void *freebang_new()
{
    return lifebang_new(s_freebang);
}

void *savebang_new()
{
    return lifebang_new(s_savebang);
}

// The pass that reaches the class is its own name.
t_class *lifebang_class(const char *name, method maker, method assist)
{
    t_class *c = class_new(name, maker, nullptr, sizeof(t_lifebang), nullptr, 0);
    add_retrigger(c);
    // The name doubles as the message, so a class made as "savebang" bangs when it receives
    // "savebang".
    class_addmethod(c, as_method(lifebang_bang), name, 0);
    class_addmethod(c, assist, "assist", ATOM_PRIVATE, 0);
    return small_object::finish(c);
}

} // namespace

extern "C" {

void closebang_initclass(void)
{
    t_class *c = class_new("closebang", as_method(closebang_new), as_method(closebang_free), sizeof(t_closebang),
                           nullptr, 0);
    add_retrigger(c);
    class_addmethod(c, as_method(do_nothing), "closebang", 0);
    // Looks for views again once loading is done; those found at creation are skipped as
    // duplicates.
    class_addmethod(c, as_method(closebang_loadbang), "loadbang", 0);
    class_addmethod(c, as_method(closebang_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(closebang_assist), "assist", ATOM_PRIVATE, 0);
    s_closebang = small_object::finish(c);
}

void freebang_initclass(void)
{
    s_freebang = lifebang_class("freebang", as_method(freebang_new), as_method(freebang_assist));
}

void savebang_initclass(void)
{
    s_savebang = lifebang_class("savebang", as_method(savebang_new), as_method(savebang_assist));
}

}
