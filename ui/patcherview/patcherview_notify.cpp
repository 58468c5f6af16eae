// What the patcher view hears: the patcher's notices about itself, its
// boxes and its cords, and the object system's notifications.
#include "ui/patcherview/patcherview_internal.h"

#include "core/object/messages/dispatch.h"
#include "ui/editing/jboxview.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <algorithm>

namespace patcherview_detail {

namespace {

void repaint_content(view *x)
{
    if (PatcherComponent *c = component(x))
        if (juce::Component *content = c->getContentComponent())
            content->repaint();
}

// The first atom names the notice; without a symbol there nothing happens, and unknown names are
// ignored.
void patchernotify(view *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    t_symbol *what = atom_getsym(argv);
    PatcherComponent *c = component(x);
    // The notices "free", "vis" and "invis" are handled ahead of the component test, so they still
    // get through when the component has gone. The later branches may use it without a check.
    if (what == _sym_free) {
        // The view is gone after this call, so nothing on this path may use it again.
        object_free(x);
    } else if (what == _sym_vis) {
        patcherview_dovisible(x, 1);
    } else if (what == S("invis")) {
        patcherview_invis(x);
    } else if (!c) {
        // Freeing: the component went.
    } else if (what == S("redraw") || what == S("snaptogrid")) {
        repaint_content(x);
    } else if (what == _sym_title) {
        object_attr_touch(x, _sym_title);
        if (x->patcher)
            object_method(x->patcher, S("notifyzovworkspacechange"));
    } else if (what == S("dirty")) {
        // Outside an editing target the change of the dirty state is not passed on.
        if (editor_target())
            object_attr_touch(x, S("dirty"));
    } else if (what == S("bgcolor") || what == S("locked_bgcolor")) {
        repaint_content(x);
        // The repaint is this view's, but the attribute is touched on the root view, so listeners
        // hear of the change there.
        object_attr_touch(root_view(x), S("bgcolor"));
    } else if (what == S("bglocked")) {
        c->patchernotify_bglocked();
    } else if (what == S("jpatcheranimator_begin")) {
        c->setAnimatorRunning(true);
    } else if (what == S("jpatcheranimator_end")) {
        c->setAnimatorRunning(false);
    } else if (what == S("imbed")) {
        if (x->holder)
            object_method(x->holder, S("imbed"));
        object_method(x, S("updatetitle"));
    } else if (what == S("toolbarvisible") || what == S("toolbarid")) {
        long ac = 0;
        t_atom *av = nullptr;
        // The patcher's value is copied to the view's attribute of the same name. The null array
        // makes the getter allocate one, which is freed below.
        if (x->patcher && object_attr_getvalueof(x->patcher, what, &ac, &av) == ERR_NONE)
            object_attr_setvalueof(x, what, ac, av);
        if (av)
            sysmem_freeptr(av);
    } else if (what == S("enablehscroll") || what == S("enablevscroll")) {
        t_atom a;
        // The value is reduced to 0 or 1, and a missing patcher counts as 0. The bounds are then
        // left to the queue element, so several changes in a row can share one update.
        atom_setlong(&a, x->patcher && object_attr_getlong(x->patcher, what) ? 1 : 0);
        object_attr_setvalueof(x, what, 1, &a);
        c->setBoundsQelem();
    } else if (what == S("obtrusiveerror")) {
        if (PatcherFrameComponent *f = frame(x))
            f->updateObtrusiveErrors();
    } else if (what == S("tabschanged")) {
        if (PatcherFrameComponent *f = frame(x))
            f->updateTabs();
    } else if (what == S("refresh")) {
        c->sendLookAndFeelChange();
    }
}

// The box shows a view that contains it (its "displaycontainingview" answer).
bool displays_contained_view(t_object *box)
{
    // The method is looked up before the call, so a box that does not know the message counts as
    // showing no view.
    return zgetfn(box, S("displaycontainingview")) && object_method(box, S("displaycontainingview"));
}

// Boxes without the message are passed over. The view is handed over as the argument, since a box
// may have a contained view for more than one of them.
void tell_box(t_object *box, const char *message, view *x)
{
    if (method m = zgetfn(box, S(message)))
        fn_cast<void (*)(t_object *, t_object *)>(m)(box, &x->ob);
}

void relayout(PatcherComponent *c)
{
    c->resized();
    c->updateVisibilityOfContent(false, false);
}

// The component's handler of each box notice that only reaches it.
using box_handler = void (PatcherComponent::*)(t_object *);

// Compares interned symbols, so a match is a pointer comparison. The notices that affect the look
// or typing of text share one handler. Null means the notice is unknown, and boxnotify then
// ignores it.
box_handler box_handler_for(t_symbol *what)
{
    static const struct {
        const char *name;
        box_handler handler;
    } table[] = {
        {"hidden", &PatcherComponent::boxnotify_hidden},
        {"canhilite", &PatcherComponent::boxnotify_canhilite},
        {"ignoreclick", &PatcherComponent::boxnotify_ignoreclick},
        {"redraw", &PatcherComponent::boxnotify_redraw},
        {"redrawcontents", &PatcherComponent::boxnotify_redraw},
        {"color", &PatcherComponent::boxnotify_color},
        {"textmargins", &PatcherComponent::boxnotify_textmargins},
        {"grabfocus", &PatcherComponent::boxnotify_grabfocus},
        {"inletoutlet", &PatcherComponent::boxnotify_inletoutlet},
        {"presentation", &PatcherComponent::boxnotify_presentation},
        {"opaque", &PatcherComponent::boxnotify_opaque},
        {"useimagebuffer", &PatcherComponent::boxnotify_useimagebuffer},
        {"annotation", &PatcherComponent::boxnotify_annotation},
        {"showannotation", &PatcherComponent::boxnotify_showannotation},
        {"clearannotation", &PatcherComponent::boxnotify_clearannotation},
        {"textchanged", &PatcherComponent::boxnotify_text},
        {"textcolor", &PatcherComponent::boxnotify_text},
        {"readonly", &PatcherComponent::boxnotify_text},
        {"wordwrap", &PatcherComponent::boxnotify_text},
        {"useellipsis", &PatcherComponent::boxnotify_text},
        {"autoscroll", &PatcherComponent::boxnotify_text},
        {"wantsreturn", &PatcherComponent::boxnotify_text},
        {"wantstab", &PatcherComponent::boxnotify_text},
        {"editonclick", &PatcherComponent::boxnotify_editonclick},
        {"pendingoutletcalls", &PatcherComponent::boxnotify_pendingoutletcalls},
    };
    for (const auto &row : table)
        if (what == S(row.name))
            return row.handler;
    return nullptr;
}

// Expects the notice's name and the box as the first two atoms. The notices that need more than
// one step are handled here, and the rest fall through to the table. Without a component nothing
// is done.
void boxnotify(view *x, t_symbol *, long argc, t_atom *argv)
{
    PatcherComponent *c = component(x);
    if (argc < 2 || !argv || !c || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    t_symbol *what = atom_getsym(argv);
    auto *box = static_cast<t_object *>(atom_getobj(argv + 1));
    if (!box)
        return;
    if (what == S("newobject")) {
        // The component is made before listeners are told, so that one reacting to the
        // notification can already find it.
        c->boxnotify_newobject(box);
        object_notify(x, S("boxnotify_newobject"), box);
        if (displays_contained_view(box))
            relayout(c);
        if (x->findqelem)
            qelem_set(x->findqelem);
        patcherview_commandupdate(x);
    } else if (what == S("freecontainedview")) {
        if (displays_contained_view(box)) {
            // The box lets go of its view for this patcher view first; only then is the component
            // that held it released.
            tell_box(box, "freepatcherview", x);
            if (BoxComponent *b = c->getBoxComponent(box))
                b->releaseContainedComponent();
        }
    } else if (what == S("rebuildcontainedview")) {
        // Only the box is told here: it makes the new view itself.
        if (displays_contained_view(box))
            tell_box(box, "internalnewpatcherview", x);
    } else if (what == S("viewvisibilitychanged") && zgetfn(box, S("displaycontainingview"))) {
        // The box takes its shown or hidden size once, from the first of its
        // patcher's views: a second view would record the new size as the old.
        if (jpatcher_get_firstview(x->patcher) == &x->ob)
            jboxview_viewvisibilitychanged(box);
        // The box's component is made again, keeping the selection.
        long count = 0;
        t_atom *saved = nullptr;
        // The selection is saved beforehand because dropping the component takes the box out of
        // it. The box object lives on, so the saved atoms stay valid and can be set again.
        c->getSelectedBoxes(count, saved, 0, 0);
        c->boxnotify_free(box);
        c->boxnotify_newobject(box);
        if (saved) {
            c->setSelectedBoxes(count, saved);
            sysmem_freeptr(saved);
        }
        relayout(c);
    } else if (what == _sym_free) {
        // The selection hears a selected box go; the edit box is the view's.
        const bool edited = c->getEditBox() == box;
        c->boxnotify_free(box);
        object_notify(x, S("boxnotify_freeobject"), box);
        if (x->findqelem)
            qelem_set(x->findqelem);
        if (edited)
            object_attr_touch(x, S("editbox"));
    } else if (what == _sym_patching_rect) {
        c->boxnotify_rect(box);
        c->setBoundsQelem();
        // The box is the sender here, so this reaches the objects attached to the box and carries
        // the view as data.
        object_notify(box, S("moved_or_resized"), x);
    } else if (what == _sym_presentation_rect) {
        c->boxnotify_presentation_rect(box);
        object_notify(box, S("moved_or_resized"), x);
    } else if (what == S("background")) {
        c->boxnotify_zorder(box);
        c->setBoundsQelem();
    } else if (what == S("zorder")) {
        c->boxnotify_zorder(box);
        object_notify(x, S("boxnotify_zorder"), box);
    } else if (what == S("outline")) {
        jbox_redraw(reinterpret_cast<t_jbox *>(box));
    } else if (box_handler h = box_handler_for(what)) {
        (c->*h)(box);
    }
}

// Takes the notice's name and the cord, like boxnotify. Adding and removing a wiretap share a
// handler, which receives only the cord and so has to learn the new state from it.
void linenotify(view *x, t_symbol *, long argc, t_atom *argv)
{
    PatcherComponent *c = component(x);
    if (argc < 2 || !argv || !c || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    t_symbol *what = atom_getsym(argv);
    auto *cord = static_cast<t_object *>(atom_getobj(argv + 1));
    static const struct {
        const char *name;
        void (PatcherComponent::*handler)(t_object *);
    } table[] = {
        {"newobject", &PatcherComponent::linenotify_newobject},
        {"free", &PatcherComponent::linenotify_free},
        {"linechanged", &PatcherComponent::linenotify_linechanged},
        {"hidden", &PatcherComponent::linenotify_hidden},
        {"addwiretap", &PatcherComponent::linenotify_wiretap},
        {"removewiretap", &PatcherComponent::linenotify_wiretap},
        {"pulsate", &PatcherComponent::linenotify_pulsate},
        {"watchpoint_gotmessage", &PatcherComponent::linenotify_watchpoint_gotmessage},
        {"color", &PatcherComponent::linenotify_color},
    };
    // These two are passed on to the view's listeners with the cord and have no component handler.
    if (what == S("lineconnected") || what == S("linedisconnected")) {
        object_notify(x, what, cord);
        return;
    }
    for (const auto &row : table)
        if (what == S(row.name)) {
            (c->*row.handler)(cord);
            return;
        }
}

// Handles what arrives from objects the view is attached to, and from the view itself when its own
// attributes change.
void *notify(view *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_free && sender) {
        // The patcher going takes its boxes with it: the view forgets them
        // now, before it is freed with the patcher.
        if (sender == x->patcher) {
            if (PatcherComponent *c = component(x))
                c->forgetAllBoxes();
            return nullptr;
        }
        // Another freed object is detached, so the view keeps no link to it.
        object_detach_byptr(x, sender);
        t_object *annotating = nullptr;
        // The stored pointer is removed if it is the object now going, or a later lookup would
        // return a freed object. Chucking takes it out without freeing it.
        if (object_obex_lookup(x, S("##annotating##"), &annotating) == ERR_NONE && annotating == sender)
            object_obex_chuck(x, S("##annotating##"));
    } else if (msg == S("begintransaction") || msg == S("endtransaction")) {
        if (PatcherFrameComponent *f = any_frame(x))
            for (auto p : {PatcherToolbarComponent::bottom, PatcherToolbarComponent::top, PatcherToolbarComponent::left,
                           PatcherToolbarComponent::right})
                if (PatcherToolbarComponent *t = f->getToolbar(p))
                    t->updateTimer();
        if (msg == S("endtransaction"))
            patcherview_commandupdate(x);
    } else if (msg == _sym_attr_modified && sender == x && data) {
        auto *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        if (name == S("selectedboxes") || name == S("selectedlines"))
            patcherview_commandupdate(x);
    } else if (msg == S("zovwindow_updated")) {
        // The data is a number carried in a pointer and must not be followed. 0 clears the three
        // flags, -1 gives news and error, -2 news and warning, and another value such as 3 news
        // alone.
        const long state = static_cast<long>(reinterpret_cast<t_atom_long>(data));
        const char news = state ? 1 : 0, err = state == -1 ? 1 : 0, warning = state == -2 ? 1 : 0;
        // The commands are refreshed only when a flag differs, so repeated reports of the same
        // state cost nothing more.
        if (news != x->consolenews || err != x->consoleerror || warning != x->consolewarning) {
            x->consolenews = news;
            x->consoleerror = err;
            x->consolewarning = warning;
            patcherview_commandupdate(x);
        }
    }
    return nullptr;
}

}

// The first three take a symbol, a count and atoms, which is what the variable argument type
// delivers. The last has the object system's own five-parameter form and is registered as private,
// so changing a signature means checking its type here.
void patcherview_addnotifications(t_class *c)
{
    class_addmethod(c, fn_cast<method>(patchernotify), "patchernotify", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(boxnotify), "boxnotify", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(linenotify), "linenotify", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(notify), "notify", ATOM_PRIVATE, 0);
}

}
