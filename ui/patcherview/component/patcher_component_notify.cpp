// What the patcher component does when the model tells the view about its
// boxes and cords: making, layering, showing, repainting and deleting their
// components, and the sizing handles of selected boxes.
#include "ui/patcherview/component/patcher_component.h"
#include "ui/editing/jboxview.h"
#include "ui/patcherview/valuepopup/view_holder_box_component.h"

#include "core/object/messages/dispatch.h"
#include "ui/text/textfield_component.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

// Keeps one component for each box and cord the model announces. boxComponents and cordComponents
// own the components, while boxMap and cordMap find them by the model object's address. A new
// object is entered in its map first and then sent through the ordinary handlers for layer and
// visibility, which find it by lookup; for an object without a component they have no component to
// update. Freeing goes the other way: selections, sizing handles and other references let go of a
// component before it is destroyed.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Calls the box's method of that name with the view, when it has one.
bool tell_box(t_object *box, t_symbol *message, t_object *view)
{
    // The result tells whether the method was found, not how it went; boxnotify_newobject uses it
    // to fall back to a second method name. A null box counts as having none.
    method m = box ? zgetfn(box, message) : nullptr;
    if (m)
        fn_cast<void (*)(t_object *, t_object *)>(m)(box, view);
    return m != nullptr;
}

// The tables are keyed by symbol pointers, so an object's address is passed as one. It serves
// purely as an identity, and storing, finding and removing must all use this same cast.
t_symbol *key(const void *p)
{
    return reinterpret_cast<t_symbol *>(const_cast<void *>(p));
}

// A null object, a missing table and an unknown key all give null. The cast to T isn't checked:
// boxMap has to be read as BoxComponent and cordMap as PatchlineComponent, the pointer types
// stored in them.
template <typename T>
T *lookup(t_hashtab *table, const void *object)
{
    void *value = nullptr;
    if (!object || !table || hashtab_lookup(table, key(object), &value) != ERR_NONE)
        return nullptr;
    return static_cast<T *>(value);
}

// A component that goes fades out when it was ever shown, else it is hidden at once.
void fade_or_hide(juce::Component *c, bool painted, int milliseconds)
{
    // JUCE fades a snapshot, so the component itself can be hidden at once and destroyed while the
    // fade goes on. Callers have to come here before they take it from its parent, or the fade is
    // skipped.
    if (painted && milliseconds > 0 && c->isVisible() && c->getParentComponent())
        if (juce::Desktop *d = zov_running_desktop())
            d->getAnimator().fadeOut(c, milliseconds);
    c->setVisible(false);
}

}

/* Tables. */

void PatcherComponent::addBoxComponent(BoxComponent *component)
{
    hashtab_store(boxMap, key(component->box), component);
}

void PatcherComponent::removeBoxComponent(BoxComponent *component)
{
    // The entry goes only if it still points to this component, so one that dies late can't unhook
    // a newer component made for the same box.
    if (boxMap && lookup<BoxComponent>(boxMap, component->box) == component)
        hashtab_chuckkey(boxMap, key(component->box));
}

BoxComponent *PatcherComponent::getBoxComponent(t_object *box) const
{
    return lookup<BoxComponent>(boxMap, box);
}

std::vector<BoxComponent *> PatcherComponent::getBoxComponents() const
{
    std::vector<BoxComponent *> out;
    out.reserve(boxComponents.size());
    for (const auto &b : boxComponents)
        out.push_back(b.get());
    return out;
}

PatchlineComponent *PatcherComponent::getPatchlineComponent(t_object *cord) const
{
    return lookup<PatchlineComponent>(cordMap, cord);
}

std::vector<PatchlineComponent *> PatcherComponent::getPatchlineComponents() const
{
    std::vector<PatchlineComponent *> out;
    out.reserve(cordComponents.size());
    for (const auto &c : cordComponents)
        out.push_back(c.get());
    return out;
}

void PatcherComponent::notifyBoxComponentIsAboutToDie(BoxComponent *component, t_object *)
{
    // Takes the box out of boxMap. boxnotify_free doesn't touch the map itself, whereas
    // linenotify_free removes a cord's entry directly.
    removeBoxComponent(component);
}

/* Boxes. */

void PatcherComponent::boxnotify_newobject(t_object *box)
{
    if (!box || !content || getBoxComponent(box))
        return;
    std::unique_ptr<BoxComponent> owned;
    if (jboxview_display_containingview(box))
        owned = std::make_unique<ViewHolderBoxComponent>(this, box);
    else
        owned = std::make_unique<BoxComponent>(this, box);
    BoxComponent *b = owned.get();
    // Has to come before the boxnotify calls below, which look the component up and would pass it
    // over without the entry. b stays valid after the move into boxComponents, as only the
    // ownership changes hands.
    addBoxComponent(b);
    boxComponents.push_back(std::move(owned));
    b->notify_canhilite(getLocked());
    boxnotify_zorder(box);
    setBoundsQelem();
    boxnotify_ignoreclick(box);
    boxnotify_hidden(box);
    boxnotify_presentation(box);
    b->updateComponentBounds();
    if (patcherView) {
        if (!tell_box(box, S("newpatcherview"), patcherView))
            tell_box(box, S("internalnewpatcherview"), patcherView);
        // Only a shown view is announced as shown.
        if (patcherview_get_visible(patcherView))
            tell_box(box, S("patcherview_vis"), patcherView);
    }
    setBoundsQelem();
}

void PatcherComponent::boxnotify_canhilite(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->notify_canhilite(getLocked());
}

void PatcherComponent::boxnotify_ignoreclick(t_object *box)
{
    // Unlocked, the view takes the clicks itself; the new value counts when it locks.
    if (BoxComponent *b = getBoxComponent(box); b && getLocked()) {
        const bool takes = !jbox_get_ignoreclick(box);
        b->setInterceptsMouseClicks(takes, takes);
    }
}

void PatcherComponent::boxnotify_hidden(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box)) {
        // A fade still running is stopped where it is and the opacity reset to full, so the box
        // doesn't stay half transparent or get changed again by the animator.
        if (juce::Desktop *d = zov_running_desktop(); d && d->getAnimator().isAnimating(b))
            d->getAnimator().cancelAnimation(b, false);
        b->setAlpha(1.0f);
        b->setVisible(!jbox_hiddenforview(reinterpret_cast<t_jbox *>(box), patcherView));
    }
    setBoundsQelem();
}

void PatcherComponent::boxnotify_presentation(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box)) {
        b->notify_presentation();
        // A box left invisible by the switch drops out of the selection, so commands on the
        // selection don't reach a box the user can't see.
        if (!b->isVisible())
            boxSelection.deselect(b);
    }
}

void PatcherComponent::boxnotify_free(t_object *box)
{
    BoxComponent *b = getBoxComponent(box);
    if (!b)
        return;
    if (editBox == box)
        editBox = nullptr;
    if (learningFocusBox == box)
        setLearningFocusBox(nullptr, false);
    forgetNear(b);
    // The gesture on the box ends with it, as its release would end it.
    if (mouseIsDown && mouseDownComponent == b) {
        setUnlockedInteraction(false);
        clickHit = 0;
        editOnMouseUp = addedOnMouseDown = duplicatedOnDrag = false;
        endGesture();
    }
    // The handles refer to the box component, so they go while it still exists.
    freeBoxSizingComponentsForBoxComponent(b);
    b->repaint();
    fade_or_hide(b, b->hasBeenPainted(), s_boxfadetime);
    boxSelection.deselect(b);
    for (auto it = boxComponents.begin(); it != boxComponents.end(); ++it)
        if (it->get() == b) {
            // Taken out of the vector before it is destroyed, so code reached from the destructor
            // that walks boxComponents doesn't meet a component half torn down.
            std::unique_ptr<BoxComponent> going = std::move(*it);
            boxComponents.erase(it);
            going.reset();
            break;
        }
    setBoundsQelem();
}

void PatcherComponent::boxnotify_zorder(t_object *box)
{
    BoxComponent *b = getBoxComponent(box);
    if (!b || !content)
        return;
    const bool background = jbox_get_background(box) != 0;
    juce::Component &layer = background ? *backgroundLayer : *boxLayer;
    // A change of the background flag moves the component to the other layer. addChildComponent
    // leaves its visibility alone; the end of this method shows it if the view allows.
    if (b->getParentComponent() != &layer) {
        layer.addChildComponent(b);
        b->updateComponentBounds();
    }
    if (!layer.isVisible())
        boxSelection.deselect(b);
    // Directly behind the next box of the same layer in the patcher's order,
    // else in front of the layer.
    t_object *next = jbox_get_nextobject(box);
    // With a foreground box followed by a background box and then another foreground box, the
    // search skips the middle one and puts the first directly behind the third.
    if (!background)
        while (next && jbox_get_background(next))
            next = jbox_get_nextobject(next);
    BoxComponent *above = next && (!background || jbox_get_background(next)) ? getBoxComponent(next) : nullptr;
    // The next box may still sit in the other layer or have no component yet. toBehind needs a
    // sibling, so otherwise toFront takes over, with false to leave the keyboard focus alone.
    if (above && above->getParentComponent() == &layer)
        b->toBehind(above);
    else
        b->toFront(false);
    if (!jbox_hiddenforview(reinterpret_cast<t_jbox *>(box), patcherView))
        b->setVisible(true);
}

void PatcherComponent::boxnotify_rect(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->notify_rect();
}

void PatcherComponent::boxnotify_presentation_rect(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->notify_presentation_rect();
    setBoundsQelem();
}

void PatcherComponent::boxnotify_redraw(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box)) {
        t_jboxdrawparams params{};
        jbox_getdrawparams(reinterpret_cast<t_jbox *>(box), patcherView, &params);
        b->repaintCanvasInset(params.d_borderthickness);
    }
}

void PatcherComponent::boxnotify_color(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->repaint();
}

void PatcherComponent::boxnotify_text(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->notify_text();
}

void PatcherComponent::boxnotify_textmargins(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        if (TextfieldComponent *t = b->getTextField())
            t->updateComponentBounds();
}

void PatcherComponent::boxnotify_editonclick(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->notify_editonclick();
}

void PatcherComponent::boxnotify_grabfocus(t_object *box)
{
    BoxComponent *b = getBoxComponent(box);
    if (!b)
        return;
    // A contained component takes the focus in place of the box. hasKeyboardFocus(true) also
    // counts focus held by a child, so an inner component keeps it; the annotation shows either
    // way.
    juce::Component *target = b->getContainedComponent() ? b->getContainedComponent() : b;
    if (!target->hasKeyboardFocus(true))
        target->grabKeyboardFocus();
    b->showAnnotation();
}

void PatcherComponent::boxnotify_showannotation(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->showAnnotation();
}

void PatcherComponent::boxnotify_clearannotation(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->clearAnnotation();
}

void PatcherComponent::boxnotify_inletoutlet(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->invalidateFrame();
}

void PatcherComponent::boxnotify_annotation(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box)) {
        b->invalidateFrame();
        b->repaint();
    }
}

void PatcherComponent::boxnotify_opaque(t_object *box)
{
    // JUCE doesn't draw what lies behind an opaque component, so a box with this flag has to fill
    // its whole area when it paints.
    if (BoxComponent *b = getBoxComponent(box))
        b->setOpaque(reinterpret_cast<t_jbox *>(box)->b_opaque != 0);
}

void PatcherComponent::boxnotify_useimagebuffer(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->setBufferedToImage(reinterpret_cast<t_jbox *>(box)->b_useimagebuffer != 0);
}

void PatcherComponent::forgetAllBoxes()
{
    // Each box hears "freepatcherview" as its component goes.
    editBox = learningFocusBox = nullptr;
    // Handles go first because they refer to box components, and the selections are emptied while
    // the components they hold still exist.
    sizingComponents.clear();
    cordSelection.deselectAll();
    boxSelection.deselectAll();
    cordComponents.clear();
    boxComponents.clear();
}

void PatcherComponent::tellBoxes(t_symbol *message)
{
    // A box may change the list while it hears the message.
    std::vector<t_object *> boxes;
    for (auto &b : boxComponents)
        boxes.push_back(b->box);
    // Just the boxes present at the start are told. Each is looked up again before its turn, so
    // one removed by an earlier box's handler is skipped; the list holds model objects, not
    // components, for that lookup.
    for (t_object *box : boxes)
        if (getBoxComponent(box))
            tell_box(box, message, patcherView);
}

/* Sizing handles. */

void PatcherComponent::createBoxSizingComponent(BoxComponent *box, int mode, int position)
{
    if (box)
        sizingComponents.push_back(std::make_unique<BoxSizingComponent>(box, mode, position));
}

void PatcherComponent::freeBoxSizingComponentsForBoxComponent(BoxComponent *box)
{
    sizingComponents.erase(std::remove_if(sizingComponents.begin(), sizingComponents.end(),
                                          [box](const auto &s) { return s->getBoxComponent() == box; }),
                           sizingComponents.end());
}

/* Cords. */

void PatcherComponent::linenotify_newobject(t_object *cord)
{
    if (!cord || !content || getPatchlineComponent(cord))
        return;
    auto owned = std::make_unique<PatchlineComponent>(this, cord);
    PatchlineComponent *c = owned.get();
    hashtab_store(cordMap, key(cord), c);
    cordComponents.push_back(std::move(owned));
    // Added without being shown; linenotify_hidden then decides on visibility, which is why the
    // map entry must already exist.
    cordLayer->addChildComponent(c);
    linenotify_hidden(cord);
    setBoundsQelem();
}

void PatcherComponent::linenotify_hidden(t_object *cord)
{
    if (PatchlineComponent *c = getPatchlineComponent(cord)) {
        // Unlocked, even cords marked hidden show; locked, the mark counts; in presentation no
        // cord shows. Bounds are worked out here just for a cord about to show, so a hidden one
        // may hold old bounds until then.
        const bool visible = !getPresentation() && (!getLocked() || !jpatchline_get_hidden(cord));
        if (visible)
            c->updateComponentBounds();
        c->setVisible(visible);
    }
    setBoundsQelem();
}

void PatcherComponent::linenotify_free(t_object *cord)
{
    forgetPendingCord(cord);
    forgetNear(getPatchlineComponent(cord));
    hilitedLines.erase(std::remove(hilitedLines.begin(), hilitedLines.end(), cord), hilitedLines.end());
    PatchlineComponent *c = getPatchlineComponent(cord);
    if (c) {
        // Listeners hear of it while the component is still mapped and in its layer, so they can
        // look it up and drop their own references.
        eachListener([&](PatcherComponentListener &l) { l.freeingLine(this, c); });
        // The fade needs the parent, so it starts before the cord leaves cordLayer.
        fade_or_hide(c, c->hasBeenPainted(), s_boxfadetime);
        cordLayer->removeChildComponent(c);
        cordSelection.deselect(c);
        hashtab_chuckkey(cordMap, key(cord));
        for (t_object *box : {jpatchline_get_box1(cord), jpatchline_get_box2(cord)})
            if (BoxComponent *b = getBoxComponent(box))
                b->repaint();
        for (auto it = cordComponents.begin(); it != cordComponents.end(); ++it)
            if (it->get() == c) {
                std::unique_ptr<PatchlineComponent> going = std::move(*it);
                cordComponents.erase(it);
                going.reset();
                break;
            }
    }
    setBoundsQelem();
}

void PatcherComponent::linenotify_linechanged(t_object *cord)
{
    if (PatchlineComponent *c = getPatchlineComponent(cord)) {
        c->updateComponentBounds();
        c->repaint();
        c->updateBadge();
        // JUCE delivers this message later on the message thread, so its receivers see the new
        // bounds and badge.
        c->sendChangeMessage();
    }
    setBoundsQelem();
}

void PatcherComponent::linenotify_wiretap(t_object *cord)
{
    if (PatchlineComponent *c = getPatchlineComponent(cord))
        c->updateBadge();
}

void PatcherComponent::linenotify_pulsate(t_object *cord)
{
    if (PatchlineComponent *c = getPatchlineComponent(cord))
        c->updatePulsation();
}

void PatcherComponent::linenotify_watchpoint_gotmessage(t_object *cord)
{
    PatchlineComponent *c = getPatchlineComponent(cord);
    if (c)
        c->watchpointGotMessage();
    // Listeners are called even when the cord has no component, and then get null for c.
    eachListener([&](PatcherComponentListener &l) { l.lineWatchpointGotMessage(this, c); });
}

void PatcherComponent::linenotify_color(t_object *cord)
{
    if (PatchlineComponent *c = getPatchlineComponent(cord))
        c->repaint();
}
