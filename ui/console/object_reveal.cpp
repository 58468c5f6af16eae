// The view that shows an object: revealing, showing, selecting and
// inspecting the object a console row belongs to.
#include "ui/console/zovwindow.h"
#include "app/plugin/plugin_build.h"
#include "ui/patcherview/patcherview.h"
#include "ui/console/viewer/zovwindowcontroller.h"
#include "ui/window/patcher_frame_tabs.h"

#include "core/object/instances/obex.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <algorithm>
#include <vector>

// The controller and the windows' tabs come with the toolkit.
#pragma weak zovwindowcontroller_filter_helper
#pragma weak patcherframe_selecttab

namespace {

// At most this many objects are highlighted at once.
constexpr long kMostShown = 256;

bool host_mode()
{
    return (zov_target_flags_get() & 0x08) != 0;
}

// An object's "#P" or "#B" extension, read in its record: every post asks.
t_object *extension(t_object *x, t_object *t_obex_record::*word, t_symbol *name)
{
    t_object *found = extension_word(x, word, name);
    return found && object_valid(found) ? found : nullptr;
}

// Asked on every post: the names are made once.
t_symbol *sym_patcher()
{
    static t_symbol *const s = gensym("#P");
    return s;
}

t_symbol *sym_box()
{
    static t_symbol *const s = gensym("#B");
    return s;
}

// An object box is recognised by its class name, "newobj"; other boxes by the user-interface flag
// of their class.
bool is_box(t_object *x)
{
    static t_symbol *const newobj = gensym("newobj");
    zovclass *c = object_class(x);
    return object_classname(x) == newobj || (c && (c->c_flags & CLASS_FLAG_UIOBJECT));
}

// Climbs through all the parents, so a subpatcher nested deep inside a bpatcher counts as inside
// it too.
bool inside_bpatcher(t_object *patcher)
{
    for (t_object *p = patcher; p; p = jpatcher_get_parentpatcher(p)) {
        t_object *box = jpatcher_get_box(p);
        if (box && object_classname(box) == gensym("bpatcher"))
            return true;
    }
    return false;
}

t_object *holder_of(t_object *view)
{
    return static_cast<t_object *>(object_method(view, gensym("getholder")));
}

// A view of a patcher inside a bpatcher that is not the bpatcher's own.
t_object *free_standing_view(t_object *patcher)
{
    t_object *fallback = nullptr;
    const long n = static_cast<long>(object_attr_getlong(patcher, gensym("numviews")));
    for (long i = 0; i < n; ++i) {
        auto *view = static_cast<t_object *>(object_method(patcher, gensym("getnthview"), reinterpret_cast<void *>(i)));
        if (!view)
            continue;
        // A view without a holder is not taken at once; it only serves as the fallback, like the
        // bpatcher's own view.
        t_object *holder = holder_of(view);
        if (holder && object_classname(holder) != gensym("bpatcher_holder"))
            return view;
        if (!fallback)
            fallback = view;
    }
    // No free-standing view exists yet: the patcher's owner gets the first chance to open one,
    // then a new view is made. The fallback is answered only when both fail.
    t_object *owner = static_cast<t_object *>(object_method(patcher, gensym("getassoc")));
    if (owner && zgetfn(owner, gensym("openassoc")))
        if (auto *view = static_cast<t_object *>(object_method(owner, gensym("openassoc"), patcher)))
            return view;
    if (auto *view = patcherview_new_of(patcher, false))
        return view;
    return fallback;
}

// In host mode open is ignored, so the caller gets the first existing view, or null, and nothing
// is brought up.
t_object *view_of(t_object *x, bool open)
{
    return object_reveal(x, open && !host_mode() ? 1 : 0);
}

// The view of the first object, sent "tinge" with the objects.
void tinge(long count, t_object **objs, t_atom *data, bool open)
{
    if (count <= 0 || !objs || !objs[0])
        return;
    // Only the first object chooses the view; the others are sent to that same view wherever they
    // live.
    t_object *view = open ? view_of(objs[0], true) : object_reveal(objs[0], 0);
    if (!view)
        return;
    // With 300 objects the first 256 are sent. The atoms live only until this function returns, so
    // the view can use the array only during the call.
    count = std::min(count, kMostShown);
    std::vector<t_atom> atoms(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i)
        atom_setobj(&atoms[static_cast<size_t>(i)], objs[i]);
    object_method(view, gensym("tinge"), reinterpret_cast<void *>(count), atoms.data(), data,
                  reinterpret_cast<void *>(1), reinterpret_cast<void *>(1), reinterpret_cast<void *>(0));
}

}

extern "C" {

// Looks for the object's own patcher first. A box without one is asked for the object it hosts,
// and that object's patcher is the answer; null when neither has one.
t_object *object_patcher(t_object *x)
{
    if (!x || !object_valid(x))
        return nullptr;
    if (t_object *patcher = extension(x, &t_obex_record::patcher, sym_patcher()))
        return patcher;
    if (is_box(x))
        if (t_object *hosted = jbox_get_object(x); hosted && object_valid(hosted))
            return extension(hosted, &t_obex_record::patcher, sym_patcher());
    return nullptr;
}

// Without open this is a pure lookup that may answer null. With open, the patcher's owner is
// preferred if it can open the patcher, then an existing view is brought forward, and last the
// patcher itself is made visible and its first view answered.
t_object *object_reveal(t_object *x, long open)
{
    t_object *patcher = object_patcher(x);
    if (!patcher)
        return nullptr;
    if (!open)
        return jpatcher_get_firstview(patcher);
    t_object *view = inside_bpatcher(patcher) ? free_standing_view(patcher) : jpatcher_get_firstview(patcher);
    // An owner that has "openassoc" but answers null skips the view branch and goes straight to
    // showing the patcher.
    t_object *owner = static_cast<t_object *>(object_method(patcher, gensym("getassoc")));
    if (owner && zgetfn(owner, gensym("openassoc"))) {
        if (auto *opened = static_cast<t_object *>(object_method(owner, gensym("openassoc"), patcher)))
            return opened;
    } else if (view) {
        // Any result but 0 means no tab was selected, so the view is shown directly.
        if (patcherview_showtab(view) != 0)
            object_method(view, _sym_vis);
        return view;
    }
    object_method(patcher, _sym_vis);
    return jpatcher_get_firstview(patcher);
}

// Brings up the window holding the view, or the object associated with that window, and selects
// the view's tab in it. Answers -1 when there is no view or window, or when the tab function is
// not linked in.
long patcherview_showtab(t_object *view)
{
    if (!view)
        return -1;
    t_object *wind = nullptr;
    object_method(view, gensym("getwind"), &wind);
    if (!wind)
        return -1;
    // A view that is its own window is not asked for an associated object.
    t_object *assoc = wind != view ? static_cast<t_object *>(object_method(wind, gensym("getassoc"))) : nullptr;
    t_object *shown = assoc ? assoc : view;
    object_method(shown, _sym_vis);
    // The function is a weak symbol, so its address is null in a program built without it and must
    // be tested before the call.
    return patcherframe_selecttab ? patcherframe_selecttab(shown, view) : -1;
}

void object_show(long count, t_object **objs, t_atom *data)
{
    tinge(count, objs, data, true);
}

// Highlights without opening anything: if the first object's patcher has no view, nothing happens.
void object_show_ifvisible(long count, t_object **objs, t_atom *data)
{
    tinge(count, objs, data, false);
}

// Acts on the first object only; the count is ignored. The view is brought up before the box is
// looked for, so an object without a box still has its patcher revealed.
void object_select(void *, t_object **objs)
{
    if (!objs || !objs[0])
        return;
    t_object *view = view_of(objs[0], true);
    t_object *box = extension(objs[0], &t_obex_record::box, sym_box());
    if (!view || !box)
        return;
    // The release program keeps its views locked: the editing programs unlock to select.
    if (zov_target_flags_get() & ZOV_TARGET_ANY_EDITOR)
        object_attr_setlong(view, gensym("locked"), 0);
    t_atom a;
    atom_setobj(&a, box);
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &a);
}

// The first object decides the view; objects without a valid box are skipped, so the inspector may
// get fewer boxes than count, even none. Unlike object_select, this opens the view in host mode as
// well.
void object_inspect(long count, t_object **objs)
{
    if (count <= 0 || !objs || !objs[0])
        return;
    t_object *view = object_reveal(objs[0], 1);
    if (!view)
        return;
    std::vector<t_atom> boxes;
    for (long i = 0; i < count; ++i)
        if (t_object *box = objs[i] ? extension(objs[i], &t_obex_record::box, sym_box()) : nullptr) {
            t_atom a;
            atom_setobj(&a, box);
            boxes.push_back(a);
        }
    object_method(view, gensym("inspector"), reinterpret_cast<void *>(static_cast<long>(boxes.size())), boxes.data());
}

// Filters the console in the sidebar of x's patcher down to x. It works through the patcher's
// first view and opens no new one; each missing link in the chain from view to sidebar to
// controller ends it quietly.
void zovwindow_showoutput(t_object *x)
{
    t_object *patcher = object_patcher(x);
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (!view || !zgetfn(view, gensym("keepopenzovsidebar")))
        return;
    auto *sidebar = static_cast<t_object *>(object_method(view, gensym("keepopenzovsidebar")));
    t_object *controller = sidebar ? object_attr_getobj(sidebar, gensym("owner")) : nullptr;
    if (controller && zovwindowcontroller_filter_helper)
        zovwindowcontroller_filter_helper(controller, 3, x);
}

}

void postrow_reveal(const Postrow *row)
{
    t_object *referent = zovwindow_getpostreference(postrow_validreferent(row));
    if (!referent)
        return;
    t_object *text = reinterpret_cast<t_object *>(string_new(row->text));
    const bool answers = zgetfn(referent, gensym("revealaction")) != nullptr;
    // An object with "revealaction" gets the row's text first. Answering 0 means it did the
    // revealing itself; any other answer asks for the usual highlight too.
    if (!answers || object_method(referent, gensym("revealaction"), text)) {
        t_atom words;
        atom_setobj(&words, text);
        t_object *objs[1] = {referent};
        tinge(1, objs, &words, true);
    }
    // Freed only here because the words atom handed to tinge refers to it.
    if (text)
        object_free(text);
    // The host brings the device holding the object to the front itself.
    if (zov_plugin_build() && row->device)
        object_method(row->device, gensym("revealdevice"));
}

// Does nothing when the row's object can no longer be resolved.
void postrow_select(const Postrow *row)
{
    t_object *referent = zovwindow_getpostreference(postrow_validreferent(row));
    if (!referent)
        return;
    t_object *objs[1] = {referent};
    object_select(nullptr, objs);
}
