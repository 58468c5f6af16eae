// The web-view box and its view's find bar: the first view showing the box
// searches the page; and the edit commands, which go to the page.
#include "web/box/cweb.h"

#include "core/object/messages/dispatch.h"
#include "web/cef_library.h"
#include "web/zov_cef_client.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

ZovCefClient *client_of(t_cweb *x)
{
    return x->s_parts->client.get();
}

// With next false the search starts afresh, with next true it moves on from the current match.
// Empty text, or a box that has no client yet, ends any search instead.
void search(t_cweb *x, bool forward, bool next)
{
    ZovCefClient *client = client_of(x);
    if (!x->s_parts->findtext.empty() && client)
        client->Find(x->s_parts->findtext.c_str(), forward, false, next);
    else
        cweb_stopfinding(x);
}

void cweb_showfind(t_cweb *, t_ptr_int *out)
{
    if (out)
        *out = 1;
}

void cweb_findtextchanged(t_cweb *x)
{
    if (!cweb_findmaster(x))
        return;
    // The view allocates the text and this method frees it, so it is copied into findtext first.
    // If the view returns none, the previous findtext is searched again.
    char *text = nullptr;
    object_method(x->s_findview, S("getfindtext"), &text);
    if (text) {
        x->s_parts->findtext = text;
        sysmem_freeptr(text);
    }
    search(x, true, false);
    x->s_newsearch = 0;
}

void cweb_findnextclicked(t_cweb *x)
{
    search(x, true, true);
}

void cweb_findprevclicked(t_cweb *x)
{
    search(x, false, true);
}

// Return starts a search or steps through one. After cweb_stopfinding s_newsearch is 1, so with
// text present the first Return passes next as false; the flag then drops to 0 and the second
// Return passes true.
void cweb_findreturnkeypressed(t_cweb *x)
{
    search(x, true, !x->s_newsearch);
    x->s_newsearch = 0;
}

void cweb_finddoneclicked(t_cweb *x)
{
    if (!cweb_findmaster(x))
        return;
    // The view closes its side first, then the page's search ends. findtext is kept, so a later
    // next or previous click can still search for it.
    object_method(x->s_findview, S("finddoneclicked"));
    cweb_stopfinding(x);
}

t_ptr_int cweb_find_enableselectall(t_cweb *)
{
    return 0;
}

// The browser's result shown in the bar: active 3 of count 12 gives "3/12" and enables the
// buttons, count 0 disables them. A box that is not the find master stays out of the bar.
void cweb_onfindresult(t_cweb *x, long, long count, long active, long)
{
    if (!cweb_findmaster(x))
        return;
    char text[512];
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(active), static_cast<int>(count));
    object_method(x->s_findview, S("setfindresult1text"), text);
    // object_method passes untyped arguments, so the flag is widened to pointer size before it is
    // sent.
    object_method(x->s_findview, S("setfindenablement"), reinterpret_cast<void *>(static_cast<t_ptr_int>(count > 0)));
}

void cweb_canedit(t_cweb *, long *out)
{
    if (out)
        *out = 1;
}

// Defines one edit command that forwards to the client call of the given name, and does nothing
// before the first view has made the client.
#define CWEB_EDIT(name, call)                                                                                      \
    void name(t_cweb *x)                                                                                           \
    {                                                                                                              \
        if (ZovCefClient *client = client_of(x))                                                                   \
            client->call();                                                                                        \
    }

CWEB_EDIT(cweb_bcut, Cut)
CWEB_EDIT(cweb_bcopy, Copy)
CWEB_EDIT(cweb_bpaste, Paste)
CWEB_EDIT(cweb_bclear, Delete)
CWEB_EDIT(cweb_bundo, Undo)
CWEB_EDIT(cweb_bredo, Redo)
CWEB_EDIT(cweb_selectall, SelectAll)

}

// Several boxes can share one view, and the view's findmaster attribute names the one its find bar
// drives. A box holds that role only if it has a find view, has not opted out and is the object
// named there.
bool cweb_findmaster(t_cweb *x)
{
    return x->s_findview && !x->s_disablefind
           && object_attr_getobj(x->s_findview, S("findmaster")) == &x->s_box.b_ob;
}

void cweb_stopfinding(t_cweb *x)
{
    ZovCefClient *client = client_of(x);
    if (client && client->GetBrowser())
        client->StopFinding(true);
    // Set even when there is no browser, so the next Return begins a new search.
    x->s_newsearch = 1;
    if (cweb_findmaster(x))
        object_method(x->s_findview, S("setfindresult1text"), const_cast<char *>(""));
}

void cweb_disablefind_set(t_cweb *x, void *, long ac, t_atom *av)
{
    x->s_disablefind = ac > 0 && av ? static_cast<char>(atom_getlong(av)) : 0;
    if (!x->s_findview)
        return;
    if (x->s_disablefind) {
        // The attribute is compared directly because s_disablefind is already set, which makes
        // cweb_findmaster answer false from here on. Only this box's own claim is dropped; another
        // box named there keeps its role.
        if (object_attr_getobj(x->s_findview, S("findmaster")) == &x->s_box.b_ob)
            object_attr_setobj(x->s_findview, S("findmaster"), nullptr);
        cweb_stopfinding(x);
    } else {
        // Enabling find again claims the role whichever box held it. With no find view yet only
        // the flag is stored, and cweb_patcherview_vis reads it when a view appears.
        object_attr_setobj(x->s_findview, S("findmaster"), &x->s_box.b_ob);
    }
}

void cweb_addfindmethods(t_class *c)
{
    struct {
        const char *name;
        method fn;
    } methods[] = {
        {"showfind", fn_cast<method>(cweb_showfind)},
        {"findtextchanged", fn_cast<method>(cweb_findtextchanged)},
        {"findnextclicked", fn_cast<method>(cweb_findnextclicked)},
        {"findprevclicked", fn_cast<method>(cweb_findprevclicked)},
        {"findreturnkeypressed", fn_cast<method>(cweb_findreturnkeypressed)},
        {"finddoneclicked", fn_cast<method>(cweb_finddoneclicked)},
        {"find_enableselectall", fn_cast<method>(cweb_find_enableselectall)},
        {"onfindresult", fn_cast<method>(cweb_onfindresult)},
        {"cancut", fn_cast<method>(cweb_canedit)},
        {"cancopy", fn_cast<method>(cweb_canedit)},
        {"canpaste", fn_cast<method>(cweb_canedit)},
        {"canselectall", fn_cast<method>(cweb_canedit)},
        {"bcut", fn_cast<method>(cweb_bcut)},
        {"bcopy", fn_cast<method>(cweb_bcopy)},
        {"bpaste", fn_cast<method>(cweb_bpaste)},
        {"bclear", fn_cast<method>(cweb_bclear)},
        {"bundo", fn_cast<method>(cweb_bundo)},
        {"bredo", fn_cast<method>(cweb_bredo)},
        {"selectall", fn_cast<method>(cweb_selectall)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}
