// The "resolveconflicts" window object of one patcher (found again through
// the patcher's extra data), its commands, and "rcpreferences", the last
// rectangle kept in the patcher after a close.
#include "ui/inspector/gui/resolveconflicts/resolveconflicts.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "app/platform/workspace.h"
#include "core/object/messages/dispatch.h"
#include "core/path/collectives/xpcoll.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <cstdio>
#include <vector>

namespace {

t_class *s_class = nullptr;
t_class *s_prefs_class = nullptr;
const t_rect s_default{200, 100, 660, 380};

// A window rectangle stored as an object, so that it can sit in the owner's extra data under
// prefs_key. keep_rect writes it and start_rect reads it.
struct t_rcpreferences {
    t_object ob;
    double x, y, width, height;
};

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_symbol *editor_key()
{
    return S("resolveconflicts_editor");
}

t_symbol *prefs_key()
{
    return S("resolveconflicts_editor_prefs");
}

// Gives null both for a null owner and for a key with nothing stored, so callers need only one
// test.
t_object *stored(t_object *owner, t_symbol *key)
{
    t_object *o = nullptr;
    return owner && object_obex_lookup(owner, key, &o) == 0 ? o : nullptr;
}

// The patcher passed in is the conflicts window's own, not the owner: its first view supplies the
// rectangle. Without a patcher or a view, the default rectangle is used.
void *rcpreferences_new(t_object *patcher)
{
    auto *x = static_cast<t_rcpreferences *>(object_alloc(s_prefs_class));
    if (!x)
        return nullptr;
    t_rect r = s_default;
    if (t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr)
        patcherview_get_rect(view, &r);
    x->x = r.x;
    x->y = r.y;
    x->width = r.width;
    x->height = r.height;
    return x;
}

t_rect start_rect(t_object *owner)
{
    auto *p = reinterpret_cast<t_rcpreferences *>(stored(owner, prefs_key()));
    return p ? t_rect{p->x, p->y, p->width, p->height} : s_default;
}

// Can stop half way: without a patcher both pointers stay null, and without a viewer the window
// opens empty. The other methods therefore test viewer and patcher before using them.
void makepatcher(t_resolveconflicts *x, const t_rect &r)
{
    t_symbol *name = x->owner ? object_attr_getsym(x->owner, S("name")) : nullptr;
    char title[512];
    std::snprintf(title, sizeof title, str_tr("%s Conflicts"), name ? name->s_name : "");
    x->patcher = table_window::make_patcher(r, title, "resolveconflictswindow");
    if (!x->patcher)
        return;
    table_window::attach(&x->ob, x->patcher);
    x->viewer = newobject_sprintf(x->patcher,
                                  "@zovclass rcviewer @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t@fontsize "
                                  "14. @rowheight 22.",
                                  0.0, 0.0, r.width, r.height, table_window::word(systemfontname()).c_str());
    if (!x->viewer) {
        error("could not make rcviewer");
        return;
    }
    // The viewer finds its collective through this back pointer. Until it is set, entry_of in the
    // viewer gives null for every row.
    reinterpret_cast<t_rcviewer *>(x->viewer)->window = &x->ob;
    table_window::attach(&x->ob, x->viewer);
}

void *rc_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_resolveconflicts *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = argc > 0 && atom_gettype(argv) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    // The collective is borrowed from the owner's attribute and is not freed with the window.
    x->collective = x->owner ? reinterpret_cast<t_xpcoll *>(object_attr_getobj(x->owner, S("collective"))) : nullptr;
    x->patcher = nullptr;
    x->viewer = nullptr;
    // Needs owner set already, since the title uses the owner's name and the starting rectangle
    // comes from its extra data.
    makepatcher(x, start_rect(x->owner));
    if (x->owner)
        table_window::attach(&x->ob, x->owner);
    return x;
}

// Cuts the ties to the viewer and the owner but leaves the patcher to rc_free. With owner already
// null, as when the owner itself is being freed, that half is skipped.
void forget(t_resolveconflicts *x)
{
    if (x->viewer)
        object_detach_byptr(x, x->viewer);
    x->viewer = nullptr;
    if (x->owner) {
        // The owner's entry is removed only if it still names this window, so another window
        // stored under the key is left alone.
        if (stored(x->owner, editor_key()) == &x->ob)
            object_obex_chuck(x->owner, editor_key());
        object_detach_byptr(x, x->owner);
    }
    x->owner = nullptr;
}

void rc_free(t_resolveconflicts *x)
{
    forget(x);
    t_object *patcher = x->patcher;
    x->patcher = nullptr;
    if (patcher) {
        // Detached first, so that freeing the patcher does not send its free message back to
        // rc_notify while this object is being freed.
        object_detach_byptr(x, patcher);
        object_free(patcher);
    }
}

// The rectangle kept before goes: each close stores a new one.
void keep_rect(t_resolveconflicts *x)
{
    // The new rectangle is made before the old one is removed, so a failed allocation keeps the
    // earlier one.
    auto *prefs = static_cast<t_object *>(rcpreferences_new(x->patcher));
    if (!prefs)
        return;
    if (t_object *old = stored(x->owner, prefs_key())) {
        object_obex_chuck(x->owner, prefs_key());
        object_free(old);
    }
    object_obex_store(x->owner, prefs_key(), prefs);
}

// The window lives only as long as both its patcher and its owner: losing either one frees it.
// Losing just the viewer only clears the pointer.
void *rc_notify(t_resolveconflicts *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg != _sym_free || !sender)
        return nullptr;
    if (sender == x->patcher) {
        // Must come before patcher is cleared, because the rectangle is read from the patcher's
        // view.
        if (x->owner)
            keep_rect(x);
        object_detach_byptr(x, x->patcher);
        x->patcher = nullptr;
        object_free(x);
    } else if (sender == x->owner) {
        object_detach_byptr(x, x->owner);
        // Cleared so that forget does not touch the dying owner. rc_free then closes the patcher
        // after detaching it, so no rectangle is kept on this path.
        x->owner = nullptr;
        object_free(x);
    } else if (sender == x->viewer) {
        x->viewer = nullptr;
    }
    return nullptr;
}

t_jdataview *grid_of(t_resolveconflicts *x)
{
    return x->viewer ? reinterpret_cast<t_rcviewer *>(x->viewer)->dv : nullptr;
}

// Row references are the numbers 1, 2, 3... stored as pointers, which leaves 0 free to mean that
// nothing is selected or there is no grid.
long first_selected(t_resolveconflicts *x)
{
    t_jdataview *dv = grid_of(x);
    t_rowref *rows = dv && jdataview_selectedrowcount(dv) ? jdataview_getselectedrows(dv) : nullptr;
    const long k = rows ? static_cast<long>(reinterpret_cast<t_atom_long>(rows[0])) : 0;
    sysmem_freeptr(rows);
    return k;
}

// The result says whether the command is enabled, and handled whether it is known here. Revealing
// needs a selected row, while the other two are enabled at any time.
long rc_updatecommand(t_resolveconflicts *x, t_symbol *cmd, long *handled)
{
    if (handled)
        *handled = 1;
    if (cmd == S("revealinfinder"))
        return x->viewer && first_selected(x) ? 1 : 0;
    if (cmd == S("listconflicts") || cmd == S("refreshconflicts"))
        return 1;
    if (handled)
        *handled = 0;
    return 0;
}

void rc_revealinfinder(t_resolveconflicts *x)
{
    // With no selection the position is 0, for which conflict_at gives null, so nothing is
    // revealed.
    t_xpcentry *e = rc_gui::conflict_at(x->collective, first_selected(x));
    if (e && e->e_name)
        workspace_reveal(e->e_diskpath, e->e_name->s_name);
}

void rc_listconflicts(t_resolveconflicts *x)
{
    const long k = xpcoll_numconflicts(x->collective);
    for (long i = 1; i <= k; ++i) {
        // The search starts from the first entry for each i, and the loop ends early if fewer
        // conflicts are found than were counted.
        t_xpcentry *e = rc_gui::conflict_at(x->collective, i);
        if (!e)
            break;
        object_post(nullptr, "conflict %ld: %s: device (%s), disk (%s)", i, e->e_name ? e->e_name->s_name : "",
                    rc_gui::infostr(e->e_type, e->e_moddate, e->e_size).c_str(),
                    rc_gui::infostr(e->e_type, e->e_diskdate, e->e_disksize).c_str());
    }
}

void rc_refreshconflicts(t_resolveconflicts *x)
{
    rc_gui::update(x);
}

t_rowref row_ref(long k)
{
    return reinterpret_cast<t_rowref>(static_cast<t_atom_long>(k));
}

}

namespace rc_gui {

t_rect default_rect()
{
    return s_default;
}

// Rows hold positions and no data, so matching the grid to the collective is a matter of row
// count. With 2 rows and 5 conflicts, rows 3, 4 and 5 are added; with 5 rows and 3 conflicts, rows
// 5 and 4 are deleted.
void update(t_resolveconflicts *x)
{
    t_jdataview *dv = grid_of(x);
    if (!dv)
        return;
    const long k = xpcoll_numconflicts(x->collective);
    const long r = jdataview_getnumrows(dv);
    if (r < k) {
        for (long i = r + 1; i <= k; ++i) {
            jdataview_addrow(dv, row_ref(i));
            jdataview_showrow(dv, row_ref(i));
        }
    } else if (r > k) {
        // Deleting from the highest number down leaves exactly the references 1 to k, which
        // conflict_at can still resolve.
        for (long i = r; i > k; --i)
            jdataview_deleterow(dv, row_ref(i));
    } else {
        // The count is the same but the conflicts or their actions may differ, so each row is
        // drawn again.
        for (long i = 1; i <= k; ++i)
            jdataview_redrawrow(dv, row_ref(i));
    }
    jdataview_resort(dv);
}

}

extern "C" {

void resolveconflicts_initclass(void)
{
    if (s_class)
        return;
    rc_gui::rcviewer_initclass();
    for (const char *name : {"name", "device", "action", "disk"})
        gensym(name);
    // A call for its side effect: it builds the translated action texts now rather than at the
    // first cell.
    rc_gui::action_text(0);
    t_class *c = class_new("resolveconflicts", fn_cast<method>(rc_new), fn_cast<method>(rc_free),
                           sizeof(t_resolveconflicts), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(rc_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(rc_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(rc_revealinfinder), "revealinfinder", 0);
    class_addmethod(c, fn_cast<method>(rc_listconflicts), "listconflicts", 0);
    class_addmethod(c, fn_cast<method>(rc_refreshconflicts), "refreshconflicts", 0);
    class_register(_sym_nobox, c);
    s_class = c;
    t_class *p = class_new("rcpreferences", fn_cast<method>(rcpreferences_new), nullptr, sizeof(t_rcpreferences),
                           nullptr, ATOM_OBJECT, 0);
    class_register(_sym_nobox, p);
    s_prefs_class = p;
}

// One window per owner: a stored one is shown again, otherwise a new one is made and stored. Gives
// null for a null owner or a failed allocation.
t_object *resolveconflicts_show(t_object *owner)
{
    resolveconflicts_initclass();
    if (!owner)
        return nullptr;
    auto *x = reinterpret_cast<t_resolveconflicts *>(stored(owner, editor_key()));
    if (x) {
        if (x->patcher)
            object_method(x->patcher, _sym_vis);
    } else {
        t_atom a;
        atom_setobj(&a, owner);
        x = static_cast<t_resolveconflicts *>(rc_new(nullptr, 1, &a));
        if (!x)
            return nullptr;
        // Stored as a reference under the key that the lookup above uses. forget takes it out
        // again when the window goes.
        object_obex_storeflags(owner, editor_key(), &x->ob, CONTAINER_FLAG_REF);
        if (x->patcher) {
            object_method(x->patcher, _sym_vis);
            if (t_object *view = jpatcher_get_firstview(x->patcher))
                object_attr_setobj(view, S("owner"), &x->ob);
        }
    }
    // Runs for new and existing windows alike. A new grid has no rows until this call, and an old
    // one catches up with the collective.
    rc_gui::update(x);
    return &x->ob;
}

}
