// The patcher's views: the notification handler, making, finding and showing
// views, selection tinges between views, box listeners, bulk updates,
// editing transactions and the window-facing patcher messages.
#include "patcher/record/jpatcher_views.h"
#include "patcher/documents/patcher_passes.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_osc.h"
#include "patcher/record/jpatcher_snapshot.h"
#include "patcher/record/jpatcher_traverse.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/styles/objectdefaults.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_redraw.h"
#include "parameters/snapshotlist.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/sysmem.h"

#include <utility>
#include <vector>

namespace {

// gensym returns the same pointer for the same name, which is why the handlers below can compare
// messages and attribute names with ==.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Touched on the main thread only.
bool s_dontshowsubpatcher = false;
// Null while no move is going on. There is one list for all patchers, so a move that starts in
// another patcher first ends the tinges of the earlier one.
std::vector<std::pair<t_object *, t_object *>> *s_movetinges = nullptr; // (view, tinge) from startmoveboxes

// Returns a copy of the list. Callers send messages to the views while looping, and a view that
// unlinks itself then changes p_views but not the vector being walked.
std::vector<t_object *> views_of(t_jpatcher *x)
{
    return jpatcher_list_items<t_object>(x ? x->p_views : nullptr);
}

t_object *first_view(t_jpatcher *x)
{
    return x && x->p_views ? static_cast<t_object *>(linklist_getindex(x->p_views, 0)) : nullptr;
}

// A null object reads as 0, the same as an attribute that is switched off.
long attr_long(t_object *o, const char *name)
{
    return o ? static_cast<long>(object_attr_getlong(o, sym(name))) : 0;
}

// Sets an attribute to the value it has, so that its setter runs again.
void reapply(t_jpatcher *x, const char *name)
{
    // Objects without this attribute are left alone, so callers can name attributes that are not
    // there.
    if (!object_attr_get(x, sym(name)))
        return;
    long ac = 0;
    t_atom *av = nullptr;
    // With a zero count and a null pointer going in, the getter allocates the atoms, and they are
    // this function's to free.
    if (object_attr_getvalueof(x, sym(name), &ac, &av) == ERR_NONE && ac > 0)
        object_attr_setvalueof(x, sym(name), ac, av);
    // Tested apart from the result above, so the atoms are also released when the getter fails or
    // reports a count of zero.
    if (av)
        sysmem_freeptr(av);
}

// argc counts the patcher too: 1 means the patcher alone, anything larger means the patcher and
// the one atom at extra. No more than one extra atom is read, and with argc 1 extra may be null.
t_object *make_view(t_jpatcher *x, long argc, t_atom *extra)
{
    // No view class, no view: headless builds show nothing.
    if (!class_findbyname(_sym_nobox, sym("patcherview")))
        return nullptr;
    t_atom av[2];
    atom_setobj(av, x);
    if (argc > 1)
        av[1] = *extra;
    return static_cast<t_object *>(object_new_typed(_sym_nobox, sym("patcherview"), argc > 1 ? 2 : 1, av));
}

// Without an owner the count is 1, so the atom is passed along but not read.
t_object *make_view_owned(t_jpatcher *x, t_object *owner)
{
    t_atom a;
    atom_setobj(&a, owner);
    return make_view(x, owner ? 2 : 1, &a);
}

// Ends the event context only if this call began one. When eventcontext_begin returns null there
// is nothing of ours to end, and an unmatched end would upset the nesting.
t_object *show_in_context(t_jpatcher *x, long check)
{
    bool begun = eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, &x->p_ob) != nullptr;
    t_object *view = jpatcher_vis_imp(&x->p_ob, check);
    if (begun)
        eventcontext_end();
    return view;
}

/* Tinges. */

// Mirrors the sender's selection into the unlocked views of the other mode;
// with fading the views' tinge objects are returned.
std::vector<std::pair<t_object *, t_object *>> checktinge(t_jpatcher *x, t_object *sender, bool fade)
{
    std::vector<std::pair<t_object *, t_object *>> out;
    long presentation = attr_long(sender, "presentation");
    std::vector<t_object *> others;
    // With the sender in patching mode (0), an unlocked view in presentation mode (1) is taken. A
    // second patching view, a locked view and the sender itself are not.
    for (t_object *v : views_of(x))
        if (v != sender && !attr_long(v, "locked") && attr_long(v, "presentation") != presentation)
            others.push_back(v);
    // Leaves before the selection is fetched, so there is nothing to free on this path.
    if (others.empty())
        return out;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(sender, sym("selectedboxes"), &ac, &av) == ERR_NONE && ac > 0) {
        for (t_object *v : others) {
            // No colours, no scrolling; a fading tinge is kept until the move ends.
            auto *tinge = static_cast<t_object *>(object_method(v, sym("tinge"), reinterpret_cast<void *>(ac), av,
                                                                nullptr, reinterpret_cast<void *>(0L),
                                                                reinterpret_cast<void *>(0L),
                                                                reinterpret_cast<void *>(fade ? 1L : 0L)));
            if (fade)
                out.emplace_back(v, tinge);
        }
    }
    if (av)
        sysmem_freeptr(av);
    return out;
}

// Does nothing when no move is open, so it can be called at the start of a move as well as at its
// end.
void end_move_tinges()
{
    if (!s_movetinges)
        return;
    for (auto &[view, tinge] : *s_movetinges)
        object_method(view, sym("fadetinge"), tinge, reinterpret_cast<void *>(0L));
    delete s_movetinges;
    s_movetinges = nullptr;
}

// Reached only for a sender in p_views, and only when the patcher has at least two views. With a
// single view there is no other one to mirror into.
void view_notified(t_jpatcher *x, t_object *view, t_symbol *msg, void *data)
{
    if (msg == _sym_attr_modified) {
        auto *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        // Selection changes during a drag are held back. If the selection changes five times while
        // dragging, the other views get one tinge, at enddrag, instead of five.
        if (name == sym("selectedboxes") && !x->p_viewdragging)
            checktinge(x, view, false);
    } else if (msg == sym("startdrag")) {
        x->p_viewdragging = 1;
    } else if (msg == sym("enddrag")) {
        x->p_viewdragging = 0;
        // The flag goes down first, then the final selection is mirrored once for all the changes
        // skipped during the drag.
        checktinge(x, view, false);
    } else if (msg == sym("startmoveboxes")) {
        // A start that follows another start without an end would otherwise overwrite the pointer,
        // losing the old vector and leaving its tinges unfaded.
        end_move_tinges();
        s_movetinges = new std::vector<std::pair<t_object *, t_object *>>(checktinge(x, view, true));
    } else if (msg == sym("endmoveboxes")) {
        end_move_tinges();
    }
}

// The sender is only compared by address with the list's entries and is not dereferenced, so it
// may be a pointer of any kind.
bool is_view_of(t_jpatcher *x, void *sender)
{
    return x->p_views && linklist_objptr2index(x->p_views, sender) >= 0;
}

/* Object defaults. */

t_object *own_defaults(t_jpatcher *x)
{
    // Stays null when the lookup finds nothing, which the callers read as "no defaults of its
    // own".
    t_object *d = nullptr;
    object_obex_lookup(x, sym("defaults"), &d);
    return d;
}

// The attribute has to exist before it can be asked for its own "defaultname" attribute, hence the
// order of the two tests.
bool has_defaultname(t_object *o, t_symbol *attr)
{
    return object_attr_get(o, attr) && object_attr_attr_getsym(o, attr, sym("defaultname"));
}

void default_changed(t_jpatcher *x, void *sender, const t_defaults_update *u)
{
    if (!u)
        return;
    // The patcher's own defaults win. If they hold a value for this class and attribute, a change
    // announced by any other sender is dropped for the patcher and its boxes alike.
    t_object *own = own_defaults(x);
    if (own && sender != own && defaults_class_attr_get(own, u->classname, u->attrname))
        return;
    if (u->classname == object_classname(x) && has_defaultname(&x->p_ob, u->attrname))
        defaults_setdefaultvalue(&x->p_ob, u);
    // Walks this patcher's own boxes and does not descend into subpatchers itself.
    for (t_object *b = jpatcher_get_firstobject(&x->p_ob); b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_getobject(b);
        // A box with no separate object inside is its own object, so class and attribute are then
        // looked up on the box.
        if (!o)
            o = b;
        if (object_classname(o) == u->classname && has_defaultname(o, u->attrname))
            defaults_setdefaultvalue(o, u);
    }
}

void default_transaction(t_jpatcher *x, void *sender)
{
    t_object *own = own_defaults(x);
    // Coarser than default_changed: a transaction names no single attribute to compare, so having
    // defaults of its own is enough for the patcher to ignore one from elsewhere.
    if (own && sender != own)
        return;
    auto *from = static_cast<t_object *>(sender);
    defaults_update_transaction_object_apply(from, &x->p_ob);
    for (t_object *b = jpatcher_get_firstobject(&x->p_ob); b; b = jbox_get_nextobject(b))
        defaults_update_transaction_object_apply(from, jbox_getobject(b) ? jbox_getobject(b) : b);
}

// True when the message was one of the patcher's own announcements.
bool own_notified(t_jpatcher *x, t_symbol *msg, void *data)
{
    if (msg == sym("patcherattrchange")) {
        // For this message data is the attribute's name itself. For attr_modified below it is an
        // attribute object that has to be asked for its name.
        auto *name = static_cast<t_symbol *>(data);
        // The boxes inherit the patcher's style attributes: fonts and colours follow.
        if (name && object_attr_isstyleattr(&x->p_ob, name))
            jpatcher_style_attrchanged(&x->p_ob, name);
        if (name == sym("enabletransparentbgwithtitlebar"))
            jpatcher_patchernotify(&x->p_ob, sym("bgcolor"));
        jpatcher_redraw(&x->p_ob);
    } else if (msg == _sym_attr_modified && data) {
        auto *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        if (name == sym("title")) {
            if (t_object *v = first_view(x))
                object_method(v, sym("commandupdate"));
            // A new title and a new name both run the setter of oscprefixmode again, though its
            // value has not changed.
            reapply(x, "oscprefixmode");
        } else if (name == _sym_name) {
            reapply(x, "oscprefixmode");
        } else if (name == sym("is_mpe")) {
            // The disabled state is the reverse of is_mpe: is_mpe 0 gives disabled 1, and any
            // other value gives 0.
            object_attr_setdisabled(x, sym("external_mpe_tuning_enabled"),
                                    object_attr_getlong(x, sym("is_mpe")) == 0 ? 1 : 0);
        }
    } else {
        return false;
    }
    // Also reached for an attribute name that matched nothing above. A change of any of the
    // patcher's own attributes thus ends here, and jpatcher_notify looks no further.
    return true;
}

/* Messages. */

long notify_method(t_jpatcher *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    return jpatcher_notify(&x->p_ob, s, msg, sender, data);
}

void patchernotify_method(t_jpatcher *x, t_symbol *what)
{
    jpatcher_patchernotify(&x->p_ob, what);
}

void refresh_method(t_jpatcher *x)
{
    jpatcher_refresh(&x->p_ob);
}

void *vis_method(t_jpatcher *x)
{
    return show_in_context(x, 1);
}

void *ownervis_method(t_jpatcher *x, t_object *owner)
{
    // The owner must be in place before the patcher is shown, because jpatcher_vis_imp makes its
    // views without one. An existing first view takes over the new owner instead of being
    // replaced.
    if (t_object *v = first_view(x)) {
        t_atom a;
        atom_setobj(&a, owner);
        object_attr_setvalueof(v, sym("owner"), 1, &a);
    } else {
        make_view_owned(x, owner);
    }
    return show_in_context(x, 1);
}

void front_deferred(t_jpatcher *x, t_symbol *, short, t_atom *)
{
    show_in_context(x, 1);
}

void frontnocheck_deferred(t_jpatcher *x, t_symbol *, short, t_atom *)
{
    // Unlike front_deferred this opens no event context, and check is 0, so views that lie off the
    // display are not moved.
    jpatcher_vis_imp(&x->p_ob, 0);
}

void front_method(t_jpatcher *x)
{
    // defer_low puts the call at the end of the main thread's queue. The message can thus come
    // from another thread, and the window appears only after the sender has gone on.
    defer_low(x, fn_cast<method>(front_deferred), nullptr, 0, nullptr);
}

void frontnocheck_method(t_jpatcher *x)
{
    defer_low(x, fn_cast<method>(frontnocheck_deferred), nullptr, 0, nullptr);
}

void *makeview_method(t_jpatcher *x, t_object *owner)
{
    return make_view_owned(x, owner);
}

void *getboxview_method(t_jpatcher *x)
{
    t_atom a;
    // The second creation argument is a symbol here, where make_view_owned passes an object.
    atom_setsym(&a, sym(""));
    return make_view(x, 2, &a);
}

void *getnthview_method(t_jpatcher *x, long index)
{
    // Gives null for a negative index and for one past the last view. view_method relies on this
    // to skip a view that does not exist.
    return x->p_views && index >= 0 ? linklist_getindex(x->p_views, index) : nullptr;
}

long candisplayview_method(t_jpatcher *x)
{
    // A patcher without a box around it answers 0.
    return x->p_box && jbox_containsbpatcher(reinterpret_cast<t_jbox *>(x->p_box)) ? 1 : 0;
}

void wclose_method(t_jpatcher *x)
{
    // Views may unlink themselves while they close. Their "wclose" is a
    // private method, which typed dispatch refuses.
    for (t_object *v : views_of(x))
        object_method(v, sym("wclose"));
}

void first_view_long(t_jpatcher *x, const char *selector, long value)
{
    // The view's method gets the patcher ahead of the value. Without a view the message has no
    // effect.
    if (t_object *v = first_view(x))
        object_method(v, sym(selector), x, reinterpret_cast<void *>(value));
}

void fullscreen_method(t_jpatcher *x, long value)
{
    first_view_long(x, "fullscreen", value);
}

void topmost_method(t_jpatcher *x, long value)
{
    first_view_long(x, "topmost", value);
}

void savewindow_method(t_jpatcher *x, void *a, void *b)
{
    if (t_object *v = first_view(x))
        object_method(v, sym("savewindow"), a, b);
}

long grabfocus_method(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    // Only missing arguments give -1. An atom that holds no object is passed over and still gives
    // 0.
    if (argc < 1 || !argv)
        return -1;
    if (auto *box = static_cast<t_object *>(atom_getobj(argv)))
        jpatcher_boxnotify(&x->p_ob, box, sym("grabfocus"));
    return 0;
}

void *show_method(t_jpatcher *x)
{
    return show_in_context(x, 1);
}

void *editobject_method(t_jpatcher *x)
{
    t_object *o = x->p_box ? jbox_getobject(x->p_box) : nullptr;
    // The object inside the box may offer an editor of its own. Only if it does not is the patcher
    // shown, as for a double click.
    if (o && zgetfn(o, sym("editobject")))
        return object_method(o, sym("editobject"));
    return show_in_context(x, 1);
}

// The index is optional: "view 1 front" sends "front" with no arguments to the second view, while
// "view front" sends it to all views. A negative index counts as none, so "view -1 front" also
// goes to all of them.
void view_method(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    long index = -1;
    if (argc > 0 && atom_gettype(argv) == ATOM_LONG) {
        index = static_cast<long>(atom_getlong(argv));
        ++argv;
        --argc;
    }
    if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    t_symbol *selector = atom_getsym(argv);
    if (index >= 0) {
        if (auto *v = static_cast<t_object *>(getnthview_method(x, index)))
            typedmess(v, selector, static_cast<short>(argc - 1), argv + 1);
        // Returns even if there is no such view, so that a message meant for one view is not sent
        // to all.
        return;
    }
    for (t_object *v : views_of(x))
        typedmess(v, selector, static_cast<short>(argc - 1), argv + 1);
}

void hidden_method(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    // The old value is kept and put back, so a "hidden" message sent from within another one does
    // not clear the flag for the outer one.
    t_atom_long previous = x->p_hiddennext;
    x->p_hiddennext = 1;
    typedmess(x, atom_getsym(argv), static_cast<short>(argc - 1), argv + 1);
    x->p_hiddennext = previous;
}

// Ends the loading of a patcher: the load globals go back to the parent and the box, the patcher
// may be shown, and its loadbang is queued.
void *pop_method(t_jpatcher *x, long show)
{
    sym("#P")->s_thing = jpatcher_loadparent(x);
    // Taken from p_loadbox before that field is cleared below, as the order of these lines
    // requires.
    sym("#B")->s_thing = x->p_loadbox;
    x->p_loadparent = nullptr;
    x->p_loadbox = nullptr;
    // Shown only if all four conditions hold: show is nonzero, this is not the plugin target, the
    // process-wide flag is down, and nothing is bound to the inhibit_subpatcher_vis symbol.
    if (show && !(zov_target_flags_get() & ZOV_TARGET_PLUGIN) && !s_dontshowsubpatcher &&
        !sym("inhibit_subpatcher_vis")->s_thing)
        show_in_context(x, 1);
    x->p_importing = 0;
    if (x->p_windowfont)
        x->p_windowfont->number = -1;
    // Queued only once the view has been made and p_importing is down, so objects woken by the
    // loadbang find the patcher past its import.
    loadbang_queueobject(&x->p_ob);
    g_zov_newest = &x->p_ob;
    return x;
}

// Returns 0 for each patcher so that the traversal in lockdown_method goes on to the next one.
long set_noedit(t_object *patcher, void *)
{
    if (t_jpatcher *p = jpatcher_cast(patcher))
        p->p_noedit = 1;
    return 0;
}

// Locking the views is skipped in the runtime target. Forbidding edits is done in every target and
// reaches the subpatchers too.
void lockdown_method(t_jpatcher *x)
{
    if (!(zov_target_flags_get() & ZOV_TARGET_RUNTIME)) {
        std::vector<t_object *> views = views_of(x);
        for (t_object *v : views)
            object_attr_setlong(v, _sym_locked, 1);
        // With no view to take the locked attribute, the state is written to the patcher's own
        // field.
        if (views.empty())
            x->p_locked = static_cast<char>(0xff);
    }
    long ignored = 0;
    jpatcher_traverse(&x->p_ob, set_noedit, nullptr, &ignored);
}

template <typename T>
void each_view_direct(t_jpatcher *x, const char *selector, T value)
{
    // Looks the method up and calls it with its real argument type. object_method takes
    // pointer-sized arguments, and a double such as the progress fraction does not pass through
    // those unchanged. Views without the method are skipped.
    for (t_object *v : views_of(x))
        if (method m = zgetfn(v, sym(selector)))
            fn_cast<void (*)(t_object *, T)>(m)(v, value);
}

void setprogress_method(t_jpatcher *x, double fraction)
{
    each_view_direct(x, "setprogress", fraction);
}

void setprogresscolor_method(t_jpatcher *x, t_jrgba *color)
{
    each_view_direct(x, "setprogresscolor", color);
}

void notifypreview_method(t_jpatcher *x, t_atom_long value)
{
    jpatcher_notifypreview(&x->p_ob, value);
}

long getdontshowsubpatcher_method(t_jpatcher *)
{
    return jpatcher_get_dontshowsubpatcher();
}

void setdontshowsubpatcher_method(t_jpatcher *, long flag)
{
    // The flag belongs to the whole process and not to the patcher that receives the message.
    // While it is up, pop_method shows no patcher.
    jpatcher_set_dontshowsubpatcher(flag);
}

// The preview value travels in arg, cast to a pointer by jpatcher_notifypreview, and is passed on
// without being dereferenced. Objects that lack the method are skipped.
long preview_object(void *arg, t_object *o)
{
    if (zgetfn(o, sym("notifypreview")))
        object_method(o, sym("notifypreview"), arg);
    return 0;
}

void transaction(t_object *patcher, t_object *target, t_symbol *what)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    // With a target only that object is told, whether or not it is a view of this patcher. Without
    // one, every view is.
    if (target) {
        object_method(target, _sym_notify, _sym_nobox, what, x, nullptr);
        return;
    }
    for (t_object *v : views_of(x))
        object_method(v, _sym_notify, _sym_nobox, what, x, nullptr);
}

}

void jpatcher_viewmethods_init(t_class *c)
{
    struct entry {
        method fn;
        const char *name;
        short type;
    };
    // A single type per entry is enough here: 0 means a message without arguments, and
    // ATOM_PRIVATE keeps a method away from typed messages, so it is reached only through direct
    // calls.
    const entry entries[] = {
        {fn_cast<method>(notify_method), "notify", ATOM_PRIVATE},
        {fn_cast<method>(patchernotify_method), "patchernotify", ATOM_PRIVATE},
        {fn_cast<method>(refresh_method), "refresh", 0},
        {fn_cast<method>(vis_method), "vis", ATOM_PRIVATE},
        {fn_cast<method>(ownervis_method), "ownervis", ATOM_PRIVATE},
        {fn_cast<method>(front_method), "front", 0},
        {fn_cast<method>(frontnocheck_method), "frontnocheck", 0},
        {fn_cast<method>(makeview_method), "makeview", ATOM_PRIVATE},
        {fn_cast<method>(getboxview_method), "getboxview", ATOM_PRIVATE},
        {fn_cast<method>(getnthview_method), "getnthview", ATOM_PRIVATE},
        {fn_cast<method>(candisplayview_method), "candisplayview", ATOM_PRIVATE},
        {fn_cast<method>(wclose_method), "wclose", 0},
        {fn_cast<method>(fullscreen_method), "fullscreen", ATOM_LONG},
        {fn_cast<method>(topmost_method), "topmost", ATOM_LONG},
        {fn_cast<method>(savewindow_method), "savewindow", ATOM_PRIVATE},
        {fn_cast<method>(grabfocus_method), "grabfocus", ATOM_VARARGS},
        {fn_cast<method>(show_method), "mousedoubleclick", ATOM_PRIVATE},
        {fn_cast<method>(show_method), "dblclick", ATOM_PRIVATE},
        {fn_cast<method>(editobject_method), "editobject", ATOM_PRIVATE},
        {fn_cast<method>(view_method), "view", ATOM_VARARGS},
        {fn_cast<method>(hidden_method), "hidden", ATOM_VARARGS},
        {fn_cast<method>(lockdown_method), "lockdown", 0},
        {fn_cast<method>(setprogress_method), "setprogress", ATOM_PRIVATE},
        {fn_cast<method>(setprogresscolor_method), "setprogresscolor", ATOM_PRIVATE},
        {fn_cast<method>(notifypreview_method), "notifypreview", ATOM_PRIVATE},
        {fn_cast<method>(getdontshowsubpatcher_method), "getdontshowsubpatcher", ATOM_PRIVATE},
        {fn_cast<method>(setdontshowsubpatcher_method), "setdontshowsubpatcher", ATOM_PRIVATE},
    };
    for (const entry &e : entries)
        class_addmethod(c, e.fn, e.name, e.type, 0);
    // The argument is optional and defaults to 0, so a bare "pop" finishes the load without
    // showing the patcher.
    class_addmethod(c, fn_cast<method>(pop_method), "pop", ATOM_DEFAULT_LONG, 0);
}

extern "C" {

long jpatcher_notify(t_object *patcher, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !msg)
        return 0;
    // The patcher's own announcements are sorted out first and go no further. The branches below
    // run at most one per message, so their order decides who gets it.
    if (sender == x && own_notified(x, msg, data))
        return 0;
    // The unregistration tells the listeners "free" before the free steps
    // run: the freebang pass goes first, while the patcher is whole.
    if (sender == x && msg == sym("willfree") && !x->p_freebanged) {
        // Raised before the call, so a second "willfree" that arrives during or after the freebang
        // does not run it again.
        x->p_freebanged = 1;
        jpatcher_freebang(&x->p_ob);
        return 0;
    }
    if (msg == sym("parameter_hub_added") && data == x) {
        // Runs the three setters again now that this patcher has its parameter hub, with the
        // values they already had.
        reapply(x, "oscsendmode");
        reapply(x, "oscreceivemode");
        reapply(x, "oscqueryenable");
        if (x->p_paraminfo)
            object_method(x->p_paraminfo, _sym_notify, _sym_nobox, msg, sender, data);
    } else if (jpatcher_osc_notify(x, msg, sender, data)) {
        // The parameter-OSC object's output, or an application preference.
    } else if (msg == _sym_defaultvaluechanged) {
        default_changed(x, sender, static_cast<const t_defaults_update *>(data));
    } else if (msg == sym("defaultupdatetransaction")) {
        default_transaction(x, sender);
    } else if (msg == _sym_free) {
        // The project is going away: stop listening to it and forget the pointer, or later code
        // would use freed memory.
        if (sender && sender == x->p_project) {
            object_detach_byptr(x, x->p_project);
            x->p_project = nullptr;
        } else if (sender && zgetfn(sender, sym("isplugdevice"))) {
            // Removes the entry without freeing what it points to, because the device is already
            // being freed by whoever sent this.
            hashtab *obex = object_obex_get(x);
            if (obex)
                hashtab_chuckkey(obex, sym("##plugdevice##"));
        }
    } else if (msg == sym("param_valuechanged") && data == reinterpret_cast<void *>(1)) {
        // For this message data is a number in a pointer's place. Only the value 1 makes the
        // snapshot out of date.
        if (t_object *list = jpatcher_get_snapshotlist(&x->p_ob))
            snapshotlist_devalidate_snapshot(list);
    } else if (is_view_of(x, sender) && linklist_getsize(x->p_views) >= 2) {
        view_notified(x, static_cast<t_object *>(sender), msg, data);
    }
    return 0;
}

t_object *jpatcher_getfirstview(t_object *patcher)
{
    return first_view(jpatcher_cast(patcher));
}

// Bit 1 asks for a visible view, bit 2 for one with a frame component, bit 4 for going on to the
// parent when nothing fits. So 3 needs a view that meets both, and 5 finds a visible view here or
// in the nearest ancestor that has one.
t_object *jpatcher_getview(t_object *patcher, long flags)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return nullptr;
    // With bits 1 and 2 clear the first view will do, whatever its state.
    if (!(flags & 3)) {
        if (t_object *v = first_view(x))
            return v;
    } else {
        for (t_object *v : views_of(x)) {
            if ((flags & 1) && !attr_long(v, "visible"))
                continue;
            if ((flags & 2) && !object_method(v, sym("getframecomponent_nosearch")))
                continue;
            return v;
        }
    }
    // The flags are passed on unchanged, so the search climbs until a view fits or a patcher has
    // no parent.
    if (flags & 4)
        if (t_object *parent = jpatcher_parent(x))
            return jpatcher_getview(parent, flags);
    return nullptr;
}

long jpatcher_canbevisible(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return 0;
    t_object *first = first_view(x);
    // Without a view the answer depends on there being a parent. With a view and
    // p_showrootpatcherontab set it is 1.
    if (!first || x->p_showrootpatcherontab)
        return first || jpatcher_parent(x) ? 1 : 0;
    // Starts as null, so if the view leaves it unset it differs from first and the answer is 1.
    // Only a view that names itself as the root gives 0.
    t_object *root = nullptr;
    object_method(first, sym("rootpatcherview"), &root);
    return root != first ? 1 : 0;
}

t_object *jpatcher_vis_imp(t_object *patcher, long check)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return nullptr;
    // Views that do not own a window do not count, so a patcher that has only such views still
    // gets a new one.
    bool owned = false;
    for (t_object *v : views_of(x))
        owned = owned || attr_long(v, "viewownswindow");
    if (!owned)
        make_view(x, 1, nullptr);
    if (linklist *actions = x->p_visactions) {
        // The list is taken off the patcher before any action runs. An action that shows the
        // patcher again then finds no list, so the actions are not repeated.
        x->p_visactions = nullptr;
        long n = static_cast<long>(linklist_getsize(actions));
        for (long i = 0; i < n; ++i)
            if (auto *o = static_cast<t_object *>(linklist_getindex(actions, i)))
                object_method(o, sym("invoke"));
        object_free(actions);
    }
    if (check) {
        // The views are collected afresh, because one may just have been made and the actions may
        // have changed the list.
        for (t_object *v : views_of(x)) {
            // A view that inhibits the bounds constraints stays where it is, unless its owner is
            // of class dovaowner. In that case it is moved back like the others.
            auto *owner = reinterpret_cast<t_object *>(object_attr_getobj(v, sym("owner")));
            if (!attr_long(v, "inhibitosboundsconstraints") ||
                (owner && object_classname(owner) == sym("dovaowner")))
                object_method(v, sym("moveifoffdisplay"));
        }
    }
    jpatcher_patchernotify(patcher, sym("vis"));
    interface_jpatcher_workspace_add(patcher);
    // The first view in the list, which need not be the one made above.
    return first_view(x);
}

long jpatcher_get_dontshowsubpatcher(void)
{
    return s_dontshowsubpatcher ? 1 : 0;
}

void jpatcher_set_dontshowsubpatcher(long flag)
{
    s_dontshowsubpatcher = flag != 0;
}

void jpatcher_notifypreview(t_object *patcher, t_atom_long value)
{
    // Only a top patcher acts on this. The iteration below covers the subpatchers, so starting it
    // from each of them as well would tell their objects more than once.
    if (!jpatcher_cast(patcher) || interface_jpatcher_get_toppatcher(patcher) != patcher)
        return;
    t_object *ignored = nullptr;
    jpatcher_iterate(patcher, preview_object, reinterpret_cast<void *>(value),
                     JPATCHER_ITERATE_SUBPATCHERS | JPATCHER_ITERATE_SKIPEMPTY, &ignored);
}

void jpatcher_addboxlistener(t_object *patcher, t_object *listener)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !listener)
        return;
    if (!x->p_boxlisteners) {
        // Made with the first listener. The reference flag means the list does not own its
        // entries, so freeing it leaves the listeners alive.
        x->p_boxlisteners = linklist_new();
        linklist_flags(x->p_boxlisteners, CONTAINER_FLAG_REF);
    }
    // Duplicates are not looked for: a listener added twice is in the list twice and has to be
    // removed twice.
    linklist_append(x->p_boxlisteners, listener);
}

void jpatcher_removeboxlistener(t_object *patcher, t_object *listener)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !x->p_boxlisteners)
        return;
    t_atom_long i = linklist_objptr2index(x->p_boxlisteners, listener);
    if (i >= 0)
        linklist_chuckindex(x->p_boxlisteners, i);
    // An empty list is dropped, so p_boxlisteners goes back to null with the last listener, and
    // the next one added builds a new list.
    if (linklist_getsize(x->p_boxlisteners) == 0) {
        object_free(x->p_boxlisteners);
        x->p_boxlisteners = nullptr;
    }
}

void jpatcher_beginbulkupdate(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    // The marks in use are pushed before they are cleared, so that jpatcher_finishbulkupdate can
    // bring them back.
    jpatcher_box_pushtemp(patcher);
    jpatcher_box_cleartemp(patcher);
    // A flag and not a counter: the first finish lowers it, so one bulk update must end before the
    // next begins on the same patcher.
    x->p_bulkupdate = 1;
}

void jpatcher_finishbulkupdate(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    // One pass: a cord moves once however often its ends moved.
    jpatcher_applytolines(patcher, fn_cast<method>(jpatchline_updateifboxmarked_func), nullptr, nullptr, nullptr);
    // Comes after the pass over the cords, which reads the marks set during the update. Popping
    // earlier would make it test the older marks.
    jpatcher_box_poptemp(patcher);
    x->p_bulkupdate = 0;
}

void jpatcher_notifybegintransaction(t_object *patcher, t_object *target)
{
    transaction(patcher, target, sym("begintransaction"));
}

void jpatcher_notifyendtransaction(t_object *patcher, t_object *target)
{
    transaction(patcher, target, sym("endtransaction"));
}

}
