// The patcher view's modes: becoming visible, locking and unlocking (with
// the find bar following), presentation and the slide-out browsers.
#include "ui/patcherview/patcherview_internal.h"

#include "browsers/window/patcherbrowser.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "patcher/record/jpatcher_views.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/registration.h"

#include <atomic>

// The browser windows live in the toolkit library; without it there are none.
#pragma weak patcherbrowser_instances

namespace patcherview_detail {

namespace {

// Adjusts the patcher's count of visible views by the delta. Callers pair it with a change of the
// view's visible flag, or the count drifts.
void count_visible(view *x, int delta)
{
    // The counter is a plain field made atomic only for this access, so code that may run at the
    // same time has to reach it through atomic_ref as well.
    if (t_jpatcher *p = jpatcher_cast(x->patcher))
        std::atomic_ref<int32_t>(p->p_visviews).fetch_add(delta, std::memory_order_acq_rel);
}

// The box the patcher's "defaultfocusbox" names: a scripting name, else an id.
t_object *default_focus_box(view *x)
{
    t_symbol *name = object_attr_getsym(x->patcher, S("defaultfocusbox"));
    if (!name || !*name->s_name)
        return nullptr;
    // A box whose id matches is only remembered, since a later box may carry the name as its
    // scripting name. If the first box has id "b1" and the fifth is named "b1", the fifth is
    // returned.
    t_object *byid = nullptr;
    for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b)) {
        if (jbox_get_varname(b) == name)
            return b;
        if (!byid && jbox_get_id(b) == name)
            byid = b;
    }
    return byid;
}

// Picks what receives the keyboard: the component given, else the default focus box, else the
// outermost patcher component. The caller must have checked that the view has a component, because
// it is used here without a test.
void focus_on_vis(view *x, juce::Component *given)
{
    juce::Component *target = given;
    if (!target) {
        PatcherComponent *top = outermost_component(x);
        // When a box is already being edited, it is set as the edit box again and no patcher
        // component is chosen, so the typing is not interrupted by a focus change, unless a
        // default focus box is found below.
        if (t_object *editing = top ? top->getEditBox() : nullptr)
            top->setEditBox(editing);
        else
            target = top;
        if (t_object *box = default_focus_box(x)) {
            if (BoxComponent *b = component(x)->getBoxComponent(box)) {
                // A box that contains a component, such as an editor or a control, passes the
                // focus on to it; otherwise the box component takes it.
                juce::Component *inner = b->getContainedComponent();
                target = inner ? inner : b;
            }
        }
    }
    // JUCE expects a component to be on screen before it grabs the focus.
    if (target && target->isShowing())
        target->grabKeyboardFocus();
}

// The window's "focusonvis"; a window without the message answers 0.
bool focus_wanted(view *x)
{
    // The holder must not be null here. The window it names is asked, or the holder itself when it
    // names none.
    auto *wind = static_cast<t_object *>(object_method(x->holder, S("getwind")));
    t_object *asked = wind ? wind : x->holder;
    return zgetfn(asked, S("focusonvis")) && object_method(asked, S("focusonvis"));
}

// Either the user's preference or the patcher's own attribute is enough. The attribute is read
// from the patcher, so the caller tests that first.
bool clue_bar_wanted(view *x)
{
    const bool pref = preferences_class() && preferences_getlong("showcluebar");
    return pref || object_attr_getlong(x->patcher, S("cluebar"));
}

// The find bar follows the lock: its own master and shown state for each.
void retarget_find(view *x, PatcherFrameComponent *f)
{
    // Select-all stays enabled unless a find master exists and answers otherwise.
    long selectall = 1;
    if (x->findmaster)
        selectall = reinterpret_cast<t_atom_long>(object_method(x->findmaster, S("find_enableselectall")));
    if (x->locked) {
        f->setFindMaster(x->findmaster);
        // A locked view has no find target of its own: the bar shows only if it was shown while
        // locked and a find master exists. Unlocked, the view itself is the master. The format
        // palette is closed on locking.
        f->setFindVisible(x->findshownlocked && x->findmaster, selectall != 0);
        if (f->isFormatPaletteVisible())
            f->setFormatPaletteVisible(false);
    } else {
        f->setFindMaster(&x->ob);
        f->setFindVisible(x->findshownunlocked, selectall != 0);
    }
}

}

// Can be called again for a view that is already visible: the steps that count and show it are
// skipped, the rest is done anew. A view without a component, or one being freed, is left alone.
void patcherview_dovisible(view *x, long front)
{
    if (!component(x) || x->freeing)
        return;
    // The flag guards the count, so that two calls in a row add one visible view and not two.
    if (!x->visible) {
        x->visible = 1;
        count_visible(x, 1);
        component(x)->setVisible(true);
    }
    if (x->patcher) {
        // The boxes are brought up to date before pending redraws are carried out, so what is
        // drawn is their current state.
        jpatcher_update_boxes_before_vis(x->patcher);
        jpatcher_redrawpendingnow(x->patcher);
    }
    juce::Component *focus = nullptr;
    if (x->holder) {
        object_method(x->holder, _sym_vis, reinterpret_cast<void *>(front));
        // Only a front value of exactly 1 concerns the focus. The holder may fill in a component,
        // which then goes ahead of the view's own choice.
        if (front == 1 && zgetfn(x->holder, S("getdefaultfocuscomponent")))
            object_method(x->holder, S("getdefaultfocuscomponent"), &focus);
        // The toolkit's peers have no switch for the system's bounds constraints.
    }
    if (PatcherFrameComponent *f = frame(x)) {
        f->updateTabs();
        if (x->patcher && clue_bar_wanted(x) && x->toolbarid == S("patchereditor"))
            f->setClueBarVisible(true);
    }
    patcherview_tellboxes(x, "patcherview_vis");
    component(x)->doUpdateBounds(true, true);
    if (front == 1 && x->holder) {
        if (!focus && !focus_wanted(x))
            return;
        focus_on_vis(x, focus);
    }
    if (PatcherFrameComponent *f = frame(x); f && x->patcher && jpatcher_obtrusiveerror_count(x->patcher) > 0)
        f->updateObtrusiveErrors();
    object_attr_touch(x, _sym_visible);
    // The console tells its listeners of new errors and warnings.
    if (t_object *console = console_object())
        object_attach_byptr_register(x, console, _sym_nobox);
    if (x->patcher)
        object_method(x->patcher, S("notifyzovworkspacechange"));
    patcherview_commandupdate(x);
}

// Climbs the parent chain and keeps the last patcher component met. For a view nested in a second
// one that lies in a third, the answer is the third's. Other components on the way are passed
// over, and a view without a component gives null.
PatcherComponent *outermost_component(view *x)
{
    PatcherComponent *found = component(x);
    for (juce::Component *c = found; c; c = c->getParentComponent())
        if (auto *p = dynamic_cast<PatcherComponent *>(c))
            found = p;
    return found;
}

// Locking is refused outright when neither bit of 0x21 is set in the target flags, when the view
// has no patcher, or when the patcher forbids editing. The state stored may differ from the one
// asked for.
void patcherview_setlocked(view *x, long locked)
{
    if ((zov_target_flags_get() & 0x21) == 0 || !x->patcher || jpatcher_get_noedit(x->patcher))
        return;
    long v = locked ? 1 : 0;
    // Only unlocking is put to the patcher's associated object. If its "adjustlocked" answers
    // nonzero to a request for 0, the value becomes 1 and the view ends up locked.
    if (!v)
        if (auto *assoc = static_cast<t_object *>(object_method(x->patcher, S("getassoc"))))
            if (method m = zgetfn(assoc, S("adjustlocked")))
                v = fn_cast<void *(*)(t_object *, void *, long)>(m)(assoc, nullptr, 1) ? 1 : 0;
    x->locked = static_cast<char>(v);
    if (PatcherComponent *c = component(x)) {
        // The outermost component is used because a nested view's typing may be held there;
        // focus_on_vis looks for the edit box in the same place.
        if (PatcherComponent *top = outermost_component(x))
            top->setEditBox(nullptr);
        c->patcherviewnotify_internal(true, false);
    }
    if (PatcherFrameComponent *f = frame(x))
        retarget_find(x, f);
    if (x->locked)
        patcherview_hideslideouts(x, 0);
    object_attr_touch(x, _sym_title);
    object_method(x->patcher, S("notifyzovworkspacechange"));
    // The background is reported as changed on the root view, the same one that patchernotify
    // touches for "bgcolor" and "locked_bgcolor".
    object_attr_touch(root_view(x), S("bgcolor"));
    jpatcher_viewnotify(x->patcher, &x->ob, _sym_locked);
    if (PatcherComponent *c = component(x)) {
        juce::Component *top = c->getTopLevelComponent();
        // Focus is moved only inside a window that already has it, so locking a view in the
        // background does not pull the keyboard away from another window. A focused component
        // within this view keeps the focus; otherwise the patcher component takes it.
        if (top && top->hasKeyboardFocus(true)) {
            juce::Component *current = juce::Component::getCurrentlyFocusedComponent();
            if (current && c->isParentOf(current) && current->isShowing())
                current->grabKeyboardFocus();
            else if (c->isShowing())
                c->grabKeyboardFocus();
        }
    }
    patcherview_commandupdate(x);
}

// Any nonzero value is stored as 1. Without a patcher the flag stays unchanged.
void patcherview_setpresentation(view *x, long presentation)
{
    if (!x->patcher)
        return;
    x->presentation = presentation ? 1 : 0;
    if (PatcherComponent *c = component(x)) {
        // Boxes have separate patching and presentation rectangles, so their components are moved
        // to the current one before the patcher component is told of the change.
        for (BoxComponent *b : c->getBoxComponents())
            b->updateComponentBounds();
        c->patcherviewnotify_internal(true, false);
    }
    object_attr_touch(x, _sym_title);
    object_method(x->patcher, S("notifyzovworkspacechange"));
    patcherview_commandupdate(x);
    jpatcher_viewnotify(x->patcher, &x->ob, _sym_presentation);
}

// The view's popup browser (never one in the bar) shrinks with bit 0 of the
// flag and closes without it; nothing while shift is held.
void patcherview_hideslideouts(view *x, long flags)
{
    // The function is weakly linked: its address is null when the toolkit library is not there,
    // and has to be tested before the call.
    hashtab *instances = patcherbrowser_instances ? patcherbrowser_instances() : nullptr;
    if (!x || !instances || juce::ModifierKeys::currentModifiers.isShiftDown())
        return;
    void *found = nullptr;
    // The table is keyed by the address of the view. The cast to a symbol only satisfies the
    // signature, and the key must not be read as one.
    if (hashtab_lookup(instances, reinterpret_cast<t_symbol *>(&x->ob), &found) != ERR_NONE || !found)
        return;
    auto *browser = static_cast<t_patcherbrowser *>(found);
    if (browser->inbar)
        return;
    if (flags & 1)
        object_method(browser, S("shrink"));
    else
        object_free(browser);
}

}
