// What the patcher tells its views and clients: patcher, box and cord
// notifications, spooled box redraws, the box layout that waited for the
// first visible view, and the "modernui" flag of the dictionary being loaded.
#include "patcher/record/jpatcher_internal.h"

#include "core/object/messages/dispatch.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/boxes/jbox_layout_waiting.h"
#include "patcher/record/jpatcher_snapshot.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/cords/jpatcher_cordindex.h"
#include "parameters/snapshotlist.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/systhread.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool named(t_symbol *s)
{
    static t_symbol *const empty = gensym("");
    return s && s != empty;
}

// Queued under the patcher's id, not the patcher: it may be freed first.
void varname_broadcast(void *, t_symbol *patcherid, short, t_atom *v)
{
    if (t_object *p = jpatcher_frompatcherid(patcherid))
        jpatcher_varname_set(p, atom_getsym(v));
}

void varname_unset_broadcast(void *, t_symbol *, short, t_atom *v)
{
    jpatcher_varname_unset(nullptr, atom_getsym(v));
}

bool load_on_context_chain()
{
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING)
            return true;
    return false;
}

// Whether the patcher is built inside a load, decided once per construction.
bool constructed_in_load(t_jpatcher *x)
{
    if ((x->p_constructing & JPATCHER_CONSTRUCTING) && !(x->p_constructing & JPATCHER_CONSTRUCTING_DECIDED)) {
        if (load_on_context_chain())
            x->p_constructing |= JPATCHER_CONSTRUCTING_IN_LOAD;
        x->p_constructing |= JPATCHER_CONSTRUCTING_DECIDED;
    }
    return x->p_constructing & JPATCHER_CONSTRUCTING_IN_LOAD;
}

void forget_name(t_jpatcher *x, t_jbox *box)
{
    t_symbol *name = box->b_name;
    if (!named(name) || !x->p_varnames || !hashtab_hasentry(x->p_varnames, name))
        return;
    object_notify(x, sym("varname_unset"), name);
    hashtab_chuckkey(x->p_varnames, name);
    t_atom a;
    atom_setsym(&a, name);
    defer_low(nullptr, fn_cast<method>(varname_unset_broadcast), nullptr, 1, &a);
}

void remember_name(t_jpatcher *x, t_jbox *box)
{
    t_symbol *name = box->b_name;
    if (named(name) && x->p_varnames)
        jpatcher_table_store(x->p_varnames, name, box);
    bool inload = constructed_in_load(x);
    if (named(name) && x->p_loadbangserial != 0 && !inload) {
        t_atom a;
        atom_setsym(&a, name);
        defer_low(nullptr, fn_cast<method>(varname_broadcast), x->p_patcherid, 1, &a);
    }
}

void follow_rect(t_jpatcher *x, t_jbox *box)
{
    if (x->p_bulkupdate)
        box->b_tempmark |= x->p_tempmark;
    else
        jpatcher_update_cords_at(x, &box->b_ob);
}

void linenotify_imp(t_jpatcher *x, t_symbol *what, short argc, t_atom *argv)
{
    if (argc < 1)
        return;
    // Raised several times for every cord made: the name is looked up once.
    static t_symbol *const linenotify = gensym("linenotify");
    t_atom av[2];
    atom_setsym(av, what);
    av[1] = argv[0];
    jpatcher_to_views(x, linenotify, 2, av);
}

// The snapshots of a patcher that was never saved go with it.
bool untitled_and_unsaved(t_jpatcher *x)
{
    if (named(x->p_filename) || !named(x->p_name) || x->p_name == x->p_filename)
        return false;
    t_symbol *prefix = jwind_getuntitledprefix();
    size_t n = prefix ? std::strlen(prefix->s_name) : 0;
    return n > 0 && std::strncmp(x->p_name->s_name, prefix->s_name, n) == 0;
}

void patchernotify_imp(t_jpatcher *x, t_symbol *what, short, t_atom *)
{
    t_atom av[2];
    atom_setsym(av, what);
    atom_setobj(av + 1, x);
    jpatcher_to_views(x, sym("patchernotify"), 2, av);
    if (x->p_tabimpl && what == sym("title"))
        object_method(x->p_tabimpl, sym("updatename"));
    if (what == _sym_free) {
        t_object *list = jpatcher_get_snapshotlist(&x->p_ob);
        if (list && untitled_and_unsaved(x))
            snapshotlist_deleteallsnapshots(list);
    }
}

// On the main thread a notification runs at once, so one that only views
// hear is done when there is no view; a queued one may meet views made later.
bool unheard_now(t_jpatcher *x)
{
    return (!x->p_views || linklist_getsize(x->p_views) == 0) && systhread_ismainthread();
}

void refresh_imp(t_jpatcher *x, t_symbol *, short, t_atom *)
{
    patchernotify_imp(x, sym("refresh"), 0, nullptr);
}

}

void jpatcher_to_views(t_jpatcher *x, t_symbol *selector, long argc, t_atom *argv)
{
    if (!x->p_views)
        return;
    // A view may free itself as it hears ("free"): the others are still told,
    // and a view no longer in the list is not.
    const long n = static_cast<long>(linklist_getsize(x->p_views));
    if (n == 1) {
        if (auto *view = static_cast<t_object *>(linklist_getindex(x->p_views, 0)))
            typedmess(view, selector, static_cast<short>(argc), argv);
        return;
    }
    std::vector<t_object *> views;
    views.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        if (auto *view = static_cast<t_object *>(linklist_getindex(x->p_views, i)))
            views.push_back(view);
    for (t_object *view : views)
        if (x->p_views && linklist_objptr2index(x->p_views, view) >= 0)
            typedmess(view, selector, static_cast<short>(argc), argv);
}

extern "C" {

t_symbol *jwind_getuntitledprefix(void)
{
    return sym("Untitled");
}

// Untitled names count from 1 for the whole process and never go back.
static std::atomic<long> s_untitled_counter{1};

void jwind_setuntitlednum_inuse(long number)
{
    long current = s_untitled_counter.load();
    while (number >= current && !s_untitled_counter.compare_exchange_weak(current, number + 1)) {
    }
}

t_symbol *jwind_nextuntitled(void)
{
    const long n = s_untitled_counter.fetch_add(1);
    return gensym((std::string(jwind_getuntitledprefix()->s_name) + std::to_string(n)).c_str());
}

long jpatcher_dictionary_modernui(t_dictionary *d)
{
    // Asked for every box a load makes: the names are looked up once.
    static t_symbol *const pd = gensym("#PD"), *const appversion_key = gensym("appversion"),
                           *const modernui = gensym("modernui");
    if (!d) {
        d = static_cast<t_dictionary *>(pd->s_thing);
        if (!d)
            return 1;
    }
    t_object *appversion = nullptr;
    if (dictionary_getdictionary(d, appversion_key, &appversion) != ERR_NONE || !appversion)
        return 0;
    t_atom_long v = 0;
    dictionary_getdeflong(reinterpret_cast<t_dictionary *>(appversion), modernui, &v, 0);
    return static_cast<long>(v);
}

void jpatcher_doboxnotify(t_object *patcher, t_symbol *, short argc, t_atom *argv)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || argc < 2 || !argv)
        return;
    t_symbol *what = atom_getsym(argv);
    auto *box = static_cast<t_jbox *>(atom_getobj(argv + 1));
    if (!box)
        return;
    if (what == _sym_free) {
        // Heard once: remove and deleteobj raise it before the box is freed,
        // and the box's own free raises it again.
        if (box->b_mark & JBOX_MARK_FREENOTIFIED)
            return;
        box->b_mark |= JBOX_MARK_FREENOTIFIED;
        if (x->p_newobjlog) {
            t_atom_long i = linklist_objptr2index(x->p_newobjlog, box);
            if (i >= 0)
                linklist_chuckindex(x->p_newobjlog, i);
        }
    }
    if (what == JBOX_SYM("varname_unset") || what == _sym_free)
        forget_name(x, box);
    if (what == JBOX_SYM("varname_set"))
        remember_name(x, box);
    t_atom av[2];
    atom_setsym(av, what);
    atom_setobj(av + 1, box);
    jpatcher_to_views(x, _sym_boxnotify, 2, av);
    if (!x->p_lines)
        return;
    if (what == _sym_free)
        jpatcher_freelines_of_box(x, &box->b_ob);
    else if (what == _sym_patching_rect)
        follow_rect(x, box);
}

void jpatcher_boxnotify(t_object *patcher, t_object *box, t_symbol *what)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !box || !what)
        return;
    if (what != _sym_free && what != JBOX_SYM("varname_set") && what != JBOX_SYM("varname_unset") && unheard_now(x)) {
        // Of the rest, only a moved box's cords follow it without a view.
        if (what == _sym_patching_rect && x->p_lines)
            follow_rect(x, reinterpret_cast<t_jbox *>(box));
        return;
    }
    t_atom av[2];
    atom_setsym(av, what);
    atom_setobj(av + 1, box);
    // A queued "free" would read the box after it is gone.
    if (what == _sym_free)
        jpatcher_doboxnotify(patcher, nullptr, 2, av);
    else
        defer(x, fn_cast<method>(jpatcher_doboxnotify), nullptr, 2, av);
}

void jpatcher_linenotify(t_object *patcher, t_object *cord, t_symbol *what)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // A patcher emptying its lists has let its views go, and none can join:
    // the three notices each freed cord raises would reach no one. Tested
    // first, as the cheaper test.
    if (!x || !cord || !what || (x->p_freeing && !x->p_views) || unheard_now(x))
        return;
    t_atom a;
    atom_setobj(&a, cord);
    defer(x, fn_cast<method>(linenotify_imp), what, 1, &a);
}

void jpatcher_patchernotify(t_object *patcher, t_symbol *what)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (x && what)
        defer(x, fn_cast<method>(patchernotify_imp), what, 0, nullptr);
}

void jpatcher_redraw(t_object *patcher)
{
    jpatcher_patchernotify(patcher, sym("redraw"));
}

void jpatcher_refresh(t_object *patcher)
{
    if (t_jpatcher *x = jpatcher_cast(patcher))
        defer_low(x, fn_cast<method>(refresh_imp), nullptr, 0, nullptr);
}

void jbox_boxnotifyredrawifspooled(t_object *box)
{
    auto *b = reinterpret_cast<t_jbox *>(box);
    if (!b || !b->b_redrawkind)
        return;
    t_symbol *what = (b->b_redrawkind & 1) ? sym("redrawcontents") : sym("redraw");
    b->b_redrawkind = 0;
    jpatcher_boxnotify(b->b_patcher, box, what);
}

void jpatcher_redrawpendingnow(t_object *patcher)
{
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        jbox_boxnotifyredrawifspooled(b);
}

void jpatcher_viewnotify(t_object *patcher, t_object *, t_symbol *what)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || what != _sym_locked || (zov_target_flags_get() & ZOV_TARGET_RUNTIME) || !x->p_views)
        return;
    bool all = true;
    long n = static_cast<long>(linklist_getsize(x->p_views));
    for (long i = 0; i < n && all; ++i)
        if (auto *v = static_cast<t_object *>(linklist_getindex(x->p_views, i)))
            all = object_attr_getlong(v, _sym_locked) != 0;
    x->p_locked = all ? 1 : 0;
}

void jpatcher_update_box_before_vis(t_object *box)
{
    auto *b = reinterpret_cast<t_jbox *>(box);
    if (!b || !(b->b_mark & JBOX_MARK_DEFERRED_LAYOUT))
        return;
    b->b_mark &= ~JBOX_MARK_DEFERRED_LAYOUT;
    jbox_waiting_layout layout;
    if (!jbox_layout_take(box, &layout))
        return;
    if (layout.fixwidth)
        object_method(b, sym("bfixwidth"));
    if (!b->b_growboth) {
        jbox_reline(b, _sym_patching_rect, static_cast<long>(layout.linecount));
        if (b->b_presentation)
            jbox_reline(b, _sym_presentation_rect, static_cast<long>(layout.presentation_linecount));
    }
    jbox_validaterects(b);
}

void jpatcher_update_boxes_before_vis(t_object *patcher)
{
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        jpatcher_update_box_before_vis(b);
}

}
