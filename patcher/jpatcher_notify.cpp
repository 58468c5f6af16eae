// What the patcher tells its views and clients: patcher, box and cord
// notifications, the box layout that waited for the first visible view, and
// the "modernui" flag of the dictionary being loaded.
#include "patcher/jpatcher_internal.h"

#include "core/object/dispatch.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Sends one message to each view. A patcher without a view list is accepted, and empty slots are
// skipped.
void to_views(t_jpatcher *x, t_symbol *selector, short argc, t_atom *argv)
{
    if (!x->p_views)
        return;
    long n = linklist_getsize(x->p_views);
    for (long i = 0; i < n; ++i)
        if (auto *view = static_cast<t_object *>(linklist_getindex(x->p_views, i)))
            typedmess(view, selector, argc, argv);
}

// Queued under the patcher's id, not the patcher: it may be freed first.
void varname_broadcast(void *, t_symbol *patcherid, short, t_atom *v)
{
    // The id arrives in the symbol slot of the deferred call. If no patcher answers to it any
    // more, the name is dropped silently.
    if (t_object *p = jpatcher_frompatcherid(patcherid))
        jpatcher_varname_set(p, atom_getsym(v));
}

// The deferred part of a box notification.
void jpatcher_boxnotify_deferred(t_jpatcher *x, t_symbol *what, short argc, t_atom *argv)
{
    if (argc < 1)
        return;
    auto *box = static_cast<t_jbox *>(atom_getobj(argv));
    if (!box || !x->p_varnames)
        return;
    t_symbol *name = box->b_name;
    bool named = name && name != sym("");
    // Notify first, then remove the key, so that clients can still resolve the name while they are
    // being told it is going.
    if ((what == sym("varname_unset") || what == _sym_free) && named && hashtab_hasentry(x->p_varnames, name)) {
        object_notify(x, sym("varname_unset"), name);
        hashtab_chuckkey(x->p_varnames, name);
        t_atom a;
        atom_setsym(&a, name);
        // Only the name is needed later, so no object is passed along and the call does not depend
        // on the patcher still existing.
        defer_low(nullptr, fn_cast<method>(+[](void *, t_symbol *, short, t_atom *v) {
                      jpatcher_varname_unset(nullptr, atom_getsym(v));
                  }),
                  nullptr, 1, &a);
    }
    if (what == sym("varname_set")) {
        if (named)
            jpatcher_table_store(x->p_varnames, name, box);
        bool inload = x->p_constructing & JPATCHER_CONSTRUCTING_IN_LOAD;
        // The name is in the table by now. The broadcast is held back while the patcher is loading
        // or p_loadbangserial is still 0.
        if (named && x->p_loadbangserial != 0 && !inload) {
            t_atom a;
            atom_setsym(&a, name);
            // The id takes the place of the selector symbol, which is where varname_broadcast
            // reads it.
            defer_low(nullptr, fn_cast<method>(varname_broadcast), x->p_patcherid, 1, &a);
        }
    }
    t_atom av[2];
    atom_setsym(av, what);
    atom_setobj(av + 1, box);
    to_views(x, _sym_boxnotify, 2, av);
    // Comes after the views have been told about the box, so they hear of its removal before its
    // cords are freed.
    if (what == _sym_free && x->p_lines)
        jpatcher_freelines_of_box(x, &box->b_ob);
}

void jpatcher_linenotify_deferred(t_jpatcher *x, t_symbol *what, short argc, t_atom *argv)
{
    if (argc < 1)
        return;
    t_atom av[2];
    atom_setsym(av, what);
    // The cord's atom is passed on without being unpacked, so nothing here touches the cord
    // itself.
    av[1] = argv[0];
    to_views(x, sym("linenotify"), 2, av);
}

// Puts the patcher itself in the second atom, which gives views the same two-part form as the box
// and cord messages: what happened, then to whom.
void jpatcher_patchernotify_deferred(t_jpatcher *x, t_symbol *what, short, t_atom *)
{
    t_atom av[2];
    atom_setsym(av, what);
    atom_setobj(av + 1, x);
    to_views(x, sym("patchernotify"), 2, av);
}

}

extern "C" {

long jpatcher_dictionary_modernui(t_dictionary *d)
{
    if (!d) {
        d = static_cast<t_dictionary *>(sym("#PD")->s_thing);
        // No dictionary given and none bound to "#PD" counts as modern. Once there is a dictionary
        // the default turns round: a missing "appversion" or "modernui" gives 0.
        if (!d)
            return 1;
    }
    t_object *appversion = nullptr;
    if (dictionary_getdictionary(d, sym("appversion"), &appversion) != ERR_NONE || !appversion)
        return 0;
    t_atom_long v = 0;
    dictionary_getdeflong(reinterpret_cast<t_dictionary *>(appversion), sym("modernui"), &v, 0);
    return static_cast<long>(v);
}

void jpatcher_boxnotify(t_object *patcher, t_object *box, t_symbol *what)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !box || !what)
        return;
    t_atom a;
    atom_setobj(&a, box);
    // Callers pass the event as the selector and the box as the single atom; the deferred handler
    // returns early if that atom is absent.
    defer(x, fn_cast<method>(jpatcher_boxnotify_deferred), what, 1, &a);
}

void jpatcher_linenotify(t_object *patcher, t_object *cord, t_symbol *what)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !cord || !what)
        return;
    t_atom a;
    atom_setobj(&a, cord);
    defer(x, fn_cast<method>(jpatcher_linenotify_deferred), what, 1, &a);
}

void jpatcher_patchernotify(t_object *patcher, t_symbol *what)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (x && what)
        defer(x, fn_cast<method>(jpatcher_patchernotify_deferred), what, 0, nullptr);
}

void jpatcher_update_box_before_vis(t_object *box)
{
    auto *b = reinterpret_cast<t_jbox *>(box);
    if (!b || !(b->b_mark & JBOX_MARK_DEFERRED_LAYOUT))
        return;
    // Clearing the mark before any work makes the layout run once for each time it was requested,
    // even when there is no stored text information.
    b->b_mark &= ~JBOX_MARK_DEFERRED_LAYOUT;
    t_object *info = nullptr;
    object_obex_lookup(b, sym("boxtextinfo"), &info);
    if (!info)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(info), &ac, &av);
    t_atom_long fixwidth = ac > 0 ? atom_getlong(av) : 0;
    t_atom_long linecount = ac > 1 ? atom_getlong(av + 1) : 0;
    t_atom_long presentation_linecount = ac > 2 ? atom_getlong(av + 2) : 0;
    // Must follow the reads above, because av refers to the array held under this key.
    object_obex_store(b, sym("boxtextinfo"), nullptr);
    if (fixwidth)
        object_method(b, sym("bfixwidth"));
    // Boxes with b_growboth set are not relined; they go straight to the validation of their
    // rectangles.
    if (!b->b_growboth) {
        jbox_reline(b, _sym_patching_rect, static_cast<long>(linecount));
        if (b->b_presentation)
            jbox_reline(b, _sym_presentation_rect, static_cast<long>(presentation_linecount));
    }
    jbox_validaterects(b);
}

}
