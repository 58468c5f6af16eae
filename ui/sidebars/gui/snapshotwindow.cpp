/*
 * Runs the snapshots side bar, a small patcher holding one list box that follows the selection in
 * a document window. From the observed view's selected boxes, check_selection picks the object
 * whose snapshots are shown, and set_snapshots passes it to the list and the title. Notifications
 * drive this: a window change picks a new view, while selection changes, the end of a drag and
 * snapshot changes repeat the choice. The application, the observed view, the snapshot object and
 * the list are registered with attach, and a free notice clears the matching pointer.
 */
#include "ui/sidebars/gui/snapshotwindow.h"
#include "ui/sidebars/sidebar_patcher.h"
#include "ui/sidebars/gui/snapshotwindow_record.h"
#include "ui/sidebars/gui/snapshotlistview.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Non-zero lets the list fall back to the root view's patcher when no box is selected.
char s_snapshotwindow_showpatchersnapshots = 1;

namespace {

using namespace snapshotwindow;

t_class *s_class = nullptr;

// Serves as the patcher's default rectangle and the list's first one; fit_list later replaces the
// latter with the view's size.
constexpr double k_rect[4] = {600, 100, 250, 600};

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Registration is what brings the object's notices to snapshotwindow_notify, including the free
// notice that clears the pointer. Null is accepted, so callers can pass an empty field.
void attach(t_snapshotwindow *x, t_object *o)
{
    if (o)
        object_attach_byptr_register(x, o, _sym_nobox);
}

// Must run before a field is overwritten, or the side bar would go on hearing from an object it no
// longer follows.
void detach(t_snapshotwindow *x, t_object *o)
{
    if (o)
        object_detach_byptr(x, o);
}

}

namespace snapshotwindow {

// Tests neither the object nor the row; callers rule out null and negative rows first, as
// snapshotwindow_doubleclicked does.
void send_row(t_object *o, const char *message, long row)
{
    t_atom a;
    atom_setlong(&a, row);
    object_method_typed(o, S(message), 1, &a, nullptr);
}

// Asks the list each time and keeps no copy. -1 covers both a missing list and no selection, so
// one test for row >= 0 is enough.
long selected_row(t_snapshotwindow *x)
{
    return x->listbox ? static_cast<long>(object_attr_getlong(x->listbox, S("selectedsnapshot"))) : -1;
}

bool row_enabled(t_snapshotwindow *x)
{
    return x->snapshots && x->listbox && selected_row(x) >= 0;
}

bool is_patcher(t_object *o)
{
    return o && object_classname(o) == S("jpatcher");
}

// A missing view or patcher gives null, and snapshotwindow_setautosave then writes the attribute
// on the object directly.
t_object *observed_controller(t_snapshotwindow *x)
{
    t_object *p = x->observed ? object_attr_getobj(x->observed, S("patcher")) : nullptr;
    return p ? jpatcher_get_controller(p) : nullptr;
}

}

namespace {

void set_title(t_snapshotwindow *x)
{
    if (!x->patcher)
        return;
    // A name has at most 511 characters, which leaves 88 for the translated words around it;
    // snprintf cuts what does not fit.
    char title[600];
    if (t_object *o = x->snapshots) {
        char name[512] = "";
        if (is_patcher(o)) {
            std::snprintf(name, sizeof name, "patcher");
        } else if (zgetfn(o, S("helpname"))) {
            object_method(o, S("helpname"), name);
            name[sizeof name - 1] = 0;
        } else {
            std::snprintf(name, sizeof name, "%s", object_classname(o)->s_name);
        }
        // The translated text is itself the format, so each translation must keep exactly one %s.
        std::snprintf(title, sizeof title, str_tr("%s snapshots"), name);
    } else {
        std::snprintf(title, sizeof title, "%s", str_tr("snapshots"));
    }
    object_attr_setsym(x->patcher, S("title"), gensym(title));
}

// Also runs when the object is the one already shown: setting refobject again makes the list box
// refresh, which is how an added or removed snapshot appears.
void set_snapshots(t_snapshotwindow *x, t_object *o)
{
    detach(x, x->snapshots);
    x->snapshots = o;
    attach(x, o);
    if (x->listbox)
        object_attr_setobj(x->listbox, S("refobject"), o);
    set_title(x);
    // Sent after x->snapshots is replaced, so a listener that asks for the autosave state gets the
    // new object's.
    object_notify(x, S("updateautosavesnapshotstate"), nullptr);
}

void fit_list(t_snapshotwindow *x, t_object *view)
{
    if (!x->listbox || !view)
        return;
    t_rect r{0, 0, 0, 0};
    object_attr_get_rect(view, _sym_rect, &r);
    // Only the size is taken, because the list sits at the view's own origin: a 250 by 600 view at
    // 600, 100 gives the list 0, 0, 250, 600.
    const t_rect want{0, 0, r.width, r.height};
    jbox_set_rect_for_view(x->listbox, view, &want);
}

}

namespace snapshotwindow {

void check_selection(t_snapshotwindow *x)
{
    // A hidden side bar keeps its present object and does no work.
    if (!x->patcherview || !object_attr_getchar(x->patcherview, _sym_visible))
        return;
    t_object *candidate = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    if (x->observed)
        object_attr_getvalueof(x->observed, S("selectedboxes"), &ac, &av);
    if (ac > 0) {
        // Two or more selected boxes give no candidate, and neither does one box whose object
        // cannot snapshot; in both cases the list is emptied. The fallback below is for an empty
        // selection only.
        t_object *box = ac == 1 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
        t_object *o = box ? jbox_get_object(box) : nullptr;
        if (o && zgetfn(o, S("cansnapshot")) && object_method(o, S("cansnapshot")))
            candidate = o;
    } else if (s_snapshotwindow_showpatchersnapshots && x->observed) {
        // Starts as null, so a view that gives no root leaves no candidate.
        void *root = nullptr;
        object_method(x->observed, S("rootpatcherview"), &root);
        t_object *p = root ? object_attr_getobj(static_cast<t_object *>(root), S("patcher")) : nullptr;
        if (p && zgetfn(p, S("cansnapshot")))
            candidate = p;
    }
    sysmem_freeptr(av);
    // A rename in progress keeps its list.
    if (candidate == x->snapshots && x->listbox && object_attr_getlong(x->listbox, S("rowtoedit")) != -1)
        return;
    set_snapshots(x, candidate);
    fit_list(x, x->patcherview);
}

}

namespace {

void active_window(t_snapshotwindow *x, t_object *window)
{
    // Activating the side bar's own view changes nothing, so a click in the list does not replace
    // what it shows. Without a host there is no document to follow.
    auto *assoc = window ? static_cast<t_object *>(object_method(window, S("getassoc"))) : nullptr;
    if ((assoc && assoc == x->patcherview) || !x->host)
        return;
    // Other windows are ignored too: only the one that holds the host can change the observed
    // view.
    if ((assoc && assoc == x->observed) || window != x->holder)
        return;
    detach(x, x->observed);
    void *tab = nullptr;
    // The view comes from the host's current tab, not from the window.
    object_method(x->host, S("currenttabpatcherview"), &tab);
    x->observed = static_cast<t_object *>(tab);
    attach(x, x->observed);
    check_selection(x);
}

void make_patcher(t_snapshotwindow *x, t_object *first)
{
    t_dictionary *d = dictionary_sprintf(
        "@defrect %.6f %.6f %.6f %.6f @title snapshots @presentation 0 @noedit 1 @toolbarid snapshots", k_rect[0],
        k_rect[1], k_rect[2], k_rect[3]);
    x->patcher = sidebar_patcher_new(x, d);
    object_free(d);
    if (!x->patcher)
        return;
    x->listbox = newobject_sprintf(x->patcher, "@zovclass snapshotlistview @patching_rect %.2f %.2f %.2f %.2f",
                                   k_rect[0], k_rect[1], k_rect[2], k_rect[3]);
    if (x->listbox)
        object_attr_setobj(x->listbox, S("owner"), &x->ob);
    // Comes after the list is made, so that refobject reaches it.
    set_snapshots(x, first);
    attach(x, x->listbox);
}


t_object *snapshotwindow_makepatcherview(t_snapshotwindow *x, long flag)
{
    return sidebar_view_replace(&x->ob, x->patcherview, x->patcher, flag != 0);
}

void *snapshotwindow_new(t_object *first, t_object *host)
{
    auto *app = static_cast<t_object *>(S("zov")->s_thing);
    // Read before the side bar is built, since showing it could change which window is active.
    t_object *window = app ? object_attr_getobj(app, S("activewindow")) : nullptr;
    auto *x = static_cast<t_snapshotwindow *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Cleared before make_patcher, whose call to set_snapshots detaches the old x->snapshots and
    // would follow a stray pointer.
    x->patcher = x->patcherview = x->listbox = nullptr;
    x->holder = x->observed = x->snapshots = nullptr;
    x->host = host;
    x->app = app;
    x->dragging = 0;
    make_patcher(x, first);
    if (host) {
        t_object *view = snapshotwindow_makepatcherview(x, 0);
        x->holder = static_cast<t_object *>(object_method(host, S("getholder")));
        object_method(host, S("setdocwindowview"), view);
    } else {
        snapshotwindow_makepatcherview(x, 1);
        if (x->patcher)
            object_method(x->patcher, S("vis"));
    }
    attach(x, app);
    // Notices report later changes only, so the window active at the start is passed in by hand.
    // The holder must be set by now, as it is compared with that window.
    active_window(x, window);
    return x;
}

void snapshotwindow_free(t_snapshotwindow *x)
{
    detach(x, x->app);
    detach(x, x->observed);
    detach(x, x->snapshots);
    detach(x, x->listbox);
    detach(x, x->patcherview);
    x->observed = x->snapshots = x->listbox = nullptr;
    if (t_object *p = x->patcher) {
        // Emptied and detached before the patcher is freed; otherwise its free notice would come
        // back to snapshotwindow_notify and free the side bar a second time.
        x->patcher = nullptr;
        x->patcherview = nullptr;
        detach(x, p);
        object_free(p);
    }
}

t_symbol *attr_name(void *data)
{
    // Null data gives a null name, which matches none of the attributes tested.
    return data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
}

void snapshotwindow_notify(t_snapshotwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (!sender)
        return;
    if (msg == _sym_free) {
        // The side bar does not outlive its patcher. The pointers are cleared first so that
        // snapshotwindow_free does not free the patcher again, and the return is needed because x
        // is gone after object_free.
        if (sender == x->patcher) {
            detach(x, x->patcher);
            detach(x, x->patcherview);
            x->patcher = x->patcherview = x->listbox = nullptr;
            object_free(x);
            return;
        }
        // The drawer may close the view: it must not be freed again here.
        if (sender == x->patcherview)
            x->patcherview = nullptr;
        if (sender == x->observed)
            x->observed = nullptr;
        if (sender == x->snapshots)
            x->snapshots = nullptr;
        if (sender == x->listbox)
            x->listbox = nullptr;
        return;
    }
    if (msg == _sym_attr_modified) {
        t_symbol *name = attr_name(data);
        if (sender == x->app && name == S("activewindow"))
            active_window(x, object_attr_getobj(x->app, S("activewindow")));
        else if (sender == x->patcherview && name == _sym_rect)
            fit_list(x, x->patcherview);
        else if (sender == x->observed && name == S("selectedboxes") && !x->dragging)
            check_selection(x);
        else if (sender == x->snapshots && name == S("snapshotvalid"))
            check_selection(x);
        return;
    }
    if (sender == x->observed && msg == S("startdrag")) {
        // Until the drag ends, selection changes are ignored and the list keeps its object;
        // enddrag then catches up with a single check.
        x->dragging = 1;
    } else if (sender == x->observed && msg == S("enddrag")) {
        x->dragging = 0;
        check_selection(x);
    } else if (sender == x->snapshots && msg == S("snapshotlistchanged")) {
        check_selection(x);
    }
}

void *snapshotwindow_getautosave(t_snapshotwindow *x)
{
    // An untyped method call returns a pointer-sized value, so the number is wrapped as one. With
    // no object the state reads as 0.
    return raw_arg(x->snapshots ? static_cast<long>(object_attr_getlong(x->snapshots, S("autosavesnapshot"))) : 0);
}

void snapshotwindow_setautosave(t_snapshotwindow *x, long value)
{
    if (!x->snapshots)
        return;
    if (t_object *controller = observed_controller(x))
        jpatchercontroller_autosavesnapshot(controller, x->snapshots, value);
    else
        object_attr_setlong(x->snapshots, S("autosavesnapshot"), value);
}

long snapshotwindow_toolbarcommandvisible(t_snapshotwindow *x, t_symbol *command)
{
    // Hidden only while a non-patcher object's snapshots are listed; with a patcher or nothing
    // listed it stays visible.
    return !(command == S("sidebarpatchersnapshots") && x->snapshots && !is_patcher(x->snapshots));
}

long snapshotwindow_updatecommand(t_snapshotwindow *x, t_symbol *command, long *flag)
{
    // Set to 1 whatever the command; the return value tells whether it is enabled.
    if (flag)
        *flag = 1;
    return object_commandenabled(x, command);
}

void snapshotwindow_refreshcommands(t_snapshotwindow *x)
{
    if (t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr)
        object_method(view, S("commandupdate"));
}

void snapshotwindow_deleteselected(t_snapshotwindow *x)
{
    delete_selected(x);
}

void snapshotwindow_doubleclicked(t_snapshotwindow *x)
{
    // The list box forwards the double click without a row, so the row is read back from its
    // selection.
    const long row = selected_row(x);
    if (x->snapshots && row >= 0)
        send_row(x->snapshots, "restore", row);
}

}

extern "C" {

void snapshotwindow_initclass(void)
{
    if (s_class)
        return;
    // The list's class must exist before a side bar is made, because make_patcher creates the box
    // by class name.
    snapshotlistview_initclass();
    t_class *c = class_new("snapshotwindow", fn_cast<method>(snapshotwindow_new), fn_cast<method>(snapshotwindow_free),
                           sizeof(t_snapshotwindow), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotwindow_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotwindow_makepatcherview), "makepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotwindow_getautosave), "getautosavesnapshotstate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotwindow_setautosave), "setautosavesnapshotstate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotwindow_toolbarcommandvisible), "toolbarcommandvisible", ATOM_PRIVATE,
                    0);
    class_addmethod(c, fn_cast<method>(snapshotwindow_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotwindow_refreshcommands), "refreshcommands", ATOM_PRIVATE, 0);
    // This name and the next must match what the list box sends to its owner; renaming one side
    // alone breaks the link.
    class_addmethod(c, fn_cast<method>(snapshotwindow_doubleclicked), "doubleclicked", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotwindow_deleteselected), "deleteselectedsnapshot", ATOM_PRIVATE, 0);
    add_commands(c);
    class_addattr(c, attr_offset_new("patcherview", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_snapshotwindow, patcherview))));
    // The same name space that attach passes when it registers the side bar with an object.
    class_register(_sym_nobox, c);
    s_class = c;
}

}
