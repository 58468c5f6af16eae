// Tab records and the hosts' tab lists.
#include "ui/editing/tabs/patcher_tabs.h"

#include "core/object/messages/dispatch.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_describe.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_views.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>

namespace {

// Keeps the tabs that a host patcher shows for other patchers and for itself. A record ties one
// patcher to its current host, and the host's p_tabs list holds the records sorted by where their
// boxes lie. Setting showontab makes the record and passes it through patchertabimpl_addtab, which
// leaves the old host before joining the new one. The list and the record's host field describe
// the same link from two sides, so code that changes one must change the other. Listeners learn of
// changes through "tabschanged".
struct t_patchertabimpl {
    t_object ob;
    // The showontab value; for a host's own root record it is 1 when shown and 0 when not.
    long mode;
    // The patcher whose list holds this record, or null while it is on none. It equals patcher for
    // a root tab.
    t_object *host;
    t_object *patcher;
    // The box whose position orders the tab. The record is attached to it to hear when it moves.
    t_object *box;
};

t_class *s_class = nullptr;

// Gives null for a null pointer, for an object of another class and before the class exists, so
// callers can pass p_tabimpl or a list entry unchecked.
t_patchertabimpl *record_of(t_object *o)
{
    return o && s_class && object_class(o) == s_class ? reinterpret_cast<t_patchertabimpl *>(o) : nullptr;
}

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The box that stands for the patcher in its parent: its own box, else the
// one its container names.
t_object *standing_box(t_object *patcher)
{
    t_jpatcher *p = jpatcher_cast(patcher);
    if (!p)
        return nullptr;
    if (p->p_box)
        return p->p_box;
    // The container is asked only if it answers "parentbox", so a patcher held by something else
    // simply has no standing box.
    if (p->p_assoc && zgetfn(p->p_assoc, S("parentbox")))
        return static_cast<t_object *>(object_method(p->p_assoc, S("parentbox"), patcher));
    return nullptr;
}

bool has_place(t_object *patcher)
{
    t_jpatcher *p = jpatcher_cast(patcher);
    return p && (p->p_box || p->p_assoc);
}

void notify_tabs(t_object *host)
{
    if (host)
        jpatcher_patchernotify(host, S("tabschanged"));
}

// Compares neighbours only: a record that should go before the one ahead of it means the list
// needs sorting.
bool in_order(linklist *list)
{
    t_object *prev = nullptr;
    for (t_atom_long i = 0, n = linklist_getsize(list); i < n; ++i) {
        auto *r = static_cast<t_object *>(linklist_getindex(list, static_cast<long>(i)));
        if (prev && jpatcher_addtab_cmpfun(r, prev))
            return false;
        prev = r;
    }
    return true;
}

// Lets go of the old box before taking the new one, so the record listens to one box at a time. A
// null box only detaches, which is how the free method uses it.
void attach(t_patchertabimpl *x, t_object *box)
{
    if (x->box)
        object_detach_byptr(x, x->box);
    x->box = box;
    if (box)
        object_attach_byptr_register(x, box, _sym_box);
}

void set_mode(t_patchertabimpl *x, long mode)
{
    if (x->mode == mode)
        return;
    // Takes the record off and puts it back on the same host under the new mode. With mode 0
    // patchertabimpl_addtab stops early, so the record stays off.
    if (t_object *host = x->host) {
        jpatcher_removetab(host, &x->ob);
        x->host = nullptr;
        x->mode = mode;
        patchertabimpl_addtab(&x->ob, host);
    } else {
        x->mode = mode;
    }
}

void *patchertabimpl_alloc(t_object *patcher, long mode)
{
    auto *x = static_cast<t_patchertabimpl *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->patcher = patcher;
    x->mode = mode;
    return x;
}

// The host's list holds only a reference, so the record must leave it before its memory goes, and
// must stop listening to its box.
void patchertabimpl_free(t_patchertabimpl *x)
{
    if (x->host)
        jpatcher_removetab(x->host, &x->ob);
    x->host = nullptr;
    attach(x, nullptr);
}

t_zov_err get_tabname(t_patchertabimpl *x, t_object *, long *ac, t_atom **av)
{
    t_symbol *title = x->patcher ? jpatcher_get_windowtitle(x->patcher, nullptr) : nullptr;
    const char *name = title && title->s_name[0] ? title->s_name : "unnamed";
    char buf[2048];
    // Only a host's own tab gets the suffix: a patcher titled "mixer" reads "mixer (root)" on its
    // own window and "mixer" on another's.
    if (x->host && x->host == x->patcher)
        std::snprintf(buf, sizeof buf, "%s (root)", name);
    else
        std::snprintf(buf, sizeof buf, "%s", name);
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setsym(*av, gensym(buf));
    return ERR_NONE;
}

t_zov_err patchertabimpl_notify(t_patchertabimpl *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // Only attribute changes of the box itself matter, and only while the record is on a list.
    if (sender != x->box || msg != _sym_attr_modified || !x->host)
        return ERR_NONE;
    t_symbol *name = data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
    t_jpatcher *h = jpatcher_cast(x->host);
    // Moving a box without passing another tab's box keeps the order, so neither a sort nor a
    // message follows.
    if (name == S("patching_rect") && h && h->p_tabs && !in_order(h->p_tabs)) {
        linklist_sort(h->p_tabs, fn_cast<method>(jpatcher_addtab_cmpfun));
        notify_tabs(x->host);
    }
    return ERR_NONE;
}

t_zov_err get_showontab(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    t_patchertabimpl *r = record_of(x->p_tabimpl);
    return jbox_answer_long(ac, av, r ? r->mode : 0);
}

t_zov_err set_showontab(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    const long mode = ac > 0 && av ? static_cast<long>(atom_getlong(av)) : 0;
    t_object *patcher = &x->p_ob;
    t_object *host = nullptr;
    // Without a box or container there is no patcher to be a tab of, and just the mode is kept.
    // Any mode but 2 selects the parent, 0 included, which the add step then turns into a removal.
    if (has_place(patcher))
        host = mode == 2 ? jpatcher_get_toppatcher(patcher) : jpatcher_get_parentpatcher(patcher);
    // The mode has to be in place before the add below, because patchertabimpl_addtab reads it to
    // decide whether to join. Going from 1 to 2 re-adds the record to the parent first, then moves
    // it to the top-level patcher.
    if (!x->p_tabimpl)
        x->p_tabimpl = patchertabimpl_new(patcher, mode);
    else if (t_patchertabimpl *r = record_of(x->p_tabimpl))
        set_mode(r, mode);
    if (host && host != patcher)
        patchertabimpl_addtab(x->p_tabimpl, host);
    return ERR_NONE;
}

t_zov_err get_showroot(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_long(ac, av, x->p_showrootpatcherontab);
}

t_zov_err set_showroot(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    jpatcher_set_showrootpatcherontab(&x->p_ob, ac > 0 && av && atom_getlong(av) != 0);
    return ERR_NONE;
}

void *gettabpatcherbyname(t_object *host, t_symbol *name)
{
    return jpatcher_gettabpatcherbyname(host, name);
}

void *gettabpatcherbyindex(t_object *host, t_atom_long index)
{
    return jpatcher_gettabpatcherbyindex(host, index);
}

}

extern "C" {

long jpatcher_addtab_cmpfun(t_object *a, t_object *b)
{
    t_patchertabimpl *x = record_of(a), *y = record_of(b);
    t_object *ba = x ? standing_box(x->patcher) : nullptr;
    t_object *bb = y ? standing_box(y->patcher) : nullptr;
    // A record without a standing box goes first, as a top-level host's root tab does. Otherwise x
    // decides and y breaks ties: a box at (10, 40) goes before one at (10, 60), and both before
    // one at (30, 0).
    if (!ba)
        return 1;
    if (!bb)
        return 0;
    t_rect ra{}, rb{};
    jbox_get_patching_rect(ba, &ra);
    jbox_get_patching_rect(bb, &rb);
    return ra.x < rb.x || (ra.x == rb.x && ra.y < rb.y);
}

// Does its work once; later calls find s_class set and return, so both registration and
// patchertabimpl_new can call it.
void patchertabimpl_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("patchertabimpl", fn_cast<method>(patchertabimpl_alloc),
                           fn_cast<method>(patchertabimpl_free), sizeof(t_patchertabimpl), nullptr, ATOM_OBJECT,
                           ATOM_LONG, 0);
    class_addattr(c, attr_offset_new("tabpatcher", _sym_object, ATTR_FLAG_NO_SET, nullptr, nullptr,
                                     offsetof(t_patchertabimpl, patcher)));
    class_addattr(c, attribute_new("tabname", _sym_symbol, ATTR_FLAG_NO_SET, fn_cast<method>(get_tabname), nullptr));
    class_addmethod(c, fn_cast<method>(patchertabimpl_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(patchertabimpl_updatename), "updatename", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(patchertabimpl_addtab), "addtab", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(patchertabimpl_removetab), "removetab", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

t_object *patchertabimpl_new(t_object *patcher, long mode)
{
    patchertabimpl_initclass();
    return static_cast<t_object *>(patchertabimpl_alloc(patcher, mode));
}

void patchertabimpl_addtab(t_object *record, t_object *host)
{
    t_patchertabimpl *x = record_of(record);
    if (!x)
        return;
    // The host field is cleared before the list is touched, so the record already counts as free
    // while the old host's listeners are told.
    if (x->host) {
        t_object *old = x->host;
        x->host = nullptr;
        jpatcher_removetab(old, record);
    }
    if (x->mode == 0 || !host)
        return;
    // The box is looked up on joining, not when the record is made, and is kept for later hosts.
    if (!x->box)
        attach(x, standing_box(x->patcher));
    // Set before the list changes so that a listener asking for the tab's name on "tabschanged"
    // sees the right host.
    x->host = host;
    jpatcher_addtab(host, record);
}

void patchertabimpl_removetab(t_object *record)
{
    t_patchertabimpl *x = record_of(record);
    if (!x || !x->host)
        return;
    t_object *host = x->host;
    x->host = nullptr;
    jpatcher_removetab(host, record);
}

// The name is worked out on each read, so nothing is stored here; the host is only told to look
// again.
void patchertabimpl_updatename(t_object *record)
{
    if (t_patchertabimpl *x = record_of(record))
        notify_tabs(x->host);
}

void jpatcher_addtab(t_object *host, t_object *record)
{
    t_jpatcher *h = jpatcher_cast(host);
    if (!h || !record)
        return;
    if (!h->p_tabs) {
        h->p_tabs = linklist_new();
        // The records belong to the patchers they show.
        linklist_flags(h->p_tabs, CONTAINER_FLAG_REF);
        // Needs the list to exist, or it would only store the flag. This is where the host's root
        // tab joins, ahead of the first real tab.
        jpatcher_set_showrootpatcherontab(host, h->p_showrootpatcherontab);
        object_attr_setdisabled(host, S("showontab"), 1);
    }
    // A record already on the list is not inserted a second time.
    if (linklist_objptr2index(h->p_tabs, record) < 0)
        linklist_insert_sorted(h->p_tabs, record, fn_cast<method>(jpatcher_addtab_cmpfun));
    notify_tabs(host);
}

linklist *jpatcher_gettabs(t_object *host)
{
    t_jpatcher *h = jpatcher_cast(host);
    return h ? h->p_tabs : nullptr;
}

// Leaves the host field of the given record alone; callers clear it themselves.
void jpatcher_removetab(t_object *host, t_object *record)
{
    t_jpatcher *h = jpatcher_cast(host);
    if (!h || !h->p_tabs)
        return;
    linklist_chuckobject(h->p_tabs, record);
    // A root tab on its own is not worth a tab bar. With the root and one subpatcher listed,
    // removing the subpatcher leaves one entry, and both the root record and the list are freed.
    // p_showrootpatcherontab stays, so a later tab brings the root back.
    if (linklist_getsize(h->p_tabs) == 1 && linklist_getindex(h->p_tabs, 0) == h->p_tabimpl && h->p_tabimpl) {
        // Off the list before it goes: its free would come back here.
        t_object *root = h->p_tabimpl;
        linklist_chuckobject(h->p_tabs, root);
        if (t_patchertabimpl *r = record_of(root))
            r->host = nullptr;
        h->p_tabimpl = nullptr;
        object_free(root);
        object_free(h->p_tabs);
        h->p_tabs = nullptr;
    }
    notify_tabs(host);
}

t_object *jpatcher_gettabpatcherbyname(t_object *host, t_symbol *name)
{
    t_jpatcher *h = jpatcher_cast(host);
    if (!h || !h->p_tabs || !name)
        return nullptr;
    for (t_atom_long i = 0, n = linklist_getsize(h->p_tabs); i < n; ++i) {
        t_patchertabimpl *r = record_of(static_cast<t_object *>(linklist_getindex(h->p_tabs, static_cast<long>(i))));
        if (!r || !r->patcher)
            continue;
        t_symbol *title = jpatcher_get_title(r->patcher);
        // Symbols are unique, so comparing pointers compares text. The patcher's name counts only
        // when it has no title, and the first match in tab order wins.
        if (title == name || ((!title || title == gensym("")) && jpatcher_get_name(r->patcher) == name))
            return r->patcher;
    }
    return nullptr;
}

t_object *jpatcher_gettabpatcherbyindex(t_object *host, t_atom_long index)
{
    t_jpatcher *h = jpatcher_cast(host);
    if (!h || !h->p_tabs || index < 0 || index >= linklist_getsize(h->p_tabs))
        return nullptr;
    t_patchertabimpl *r = record_of(static_cast<t_object *>(linklist_getindex(h->p_tabs, static_cast<long>(index))));
    return r ? r->patcher : nullptr;
}

void jpatcher_set_showrootpatcherontab(t_object *patcher, long on)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    x->p_showrootpatcherontab = on ? 1 : 0;
    if (!x->p_tabs)
        return;
    // The host has one record for both uses: as a tab elsewhere and as its own root tab.
    if (!x->p_tabimpl)
        x->p_tabimpl = patchertabimpl_new(patcher, on ? 1 : 0);
    t_patchertabimpl *r = record_of(x->p_tabimpl);
    if (!r)
        return;
    // Leaving the old list first, even when it is this one, keeps a repeated call with the flag on
    // from listing the root twice.
    if (r->host) {
        t_object *old = r->host;
        r->host = nullptr;
        linklist_chuckobject(jpatcher_cast(old)->p_tabs, &r->ob);
    }
    r->mode = on ? 1 : 0;
    if (on) {
        r->host = patcher;
        linklist_insert_sorted(x->p_tabs, &r->ob, fn_cast<method>(jpatcher_addtab_cmpfun));
    }
}

void jpatcher_register_tab(t_class *c)
{
    patchertabimpl_initclass();
    class_addattr(c, attribute_new("showontab", _sym_atom, 0, fn_cast<method>(get_showontab),
                                   fn_cast<method>(set_showontab)));
    jbox_attr_describe(c, "showontab", "label:Show on Patcher Tab|style:enumindex|category:View|selfsave");
    char vals[512];
    // The position of each label is the mode it stands for: 0 none, 1 parent, 2 top-level.
    // Changing the order would change what a choice stores.
    std::snprintf(vals, sizeof vals, "\"%s\" \"%s\" \"%s\"", str_tr("none"), str_tr("parent"), str_tr("top-level"));
    class_attr_addattr_parse(c, S("showontab"), "enumvals", _sym_atom, 0, vals);
    class_addattr(c, attribute_new("showrootpatcherontab", _sym_char, 0, fn_cast<method>(get_showroot),
                                   fn_cast<method>(set_showroot)));
    jbox_attr_describe(c, "showrootpatcherontab", "label:Show Root Patcher on Tab|style:onoff|invisible");
    class_addmethod(c, fn_cast<method>(gettabpatcherbyname), "gettabpatcherbyname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(gettabpatcherbyindex), "gettabpatcherbyindex", ATOM_PRIVATE, 0);
}

}
