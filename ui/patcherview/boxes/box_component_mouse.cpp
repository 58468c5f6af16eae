// A box component's mouse input: every event is offered to the owning
// patcher component first; what it hands back becomes the box's mouse
// message with the point in the box and the engine's modifier bits.
#include "ui/patcherview/boxes/box_component.h"

#include "ui/editing/hittest.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/boxoverlays/box_mouse_listener.h"
#include "app/platform/input_state.h"
#include "app/prefs/preferences_options.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jbox.h"
#include "zov/jinput.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/obex.h"
#include "zov/symbol.h"
#include "zov/usergesture.h"

#include <algorithm>

namespace {

// Turns JUCE mouse events into messages for the box once the owning patcher component has let them
// through. sendMouseMessage is the common route: it filters by pressed source, converts the point
// and calls the box's method. pressedSources grows on "mousedown" and shrinks on "mouseup", and
// drags and releases depend on it. In an unlocked patcher mouseDown may instead hand the press to
// a contained component, kept in unlockedTarget, which then takes the drag and release. The owner
// or the box may delete this component during a call, so handlers test a SafePointer before going
// on.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// One bit of a mask: its complement asks whether gestures of other kinds are open.
constexpr t_atom_ulong k_mouse_gesture = 2;

// Type and index together identify a source, so two fingers on one box count as two presses.
std::pair<int, int> source_of(const juce::MouseEvent &e)
{
    return {static_cast<int>(e.source.getType()), e.source.getIndex()};
}

long modifiers_of(const juce::MouseEvent &e)
{
    return zov_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0);
}

// The method that answers the box's message, or null when none does.
method direct_method(t_object *box, t_symbol *message)
{
    method m = object_method_direct_getmethod(box, message);
    // nullfn can be called but answers nothing, so it becomes null and callers need a single test.
    return m == fn_cast<method>(nullfn) ? nullptr : m;
}

PatcherComponent *owner_of(const juce::Component *c)
{
    return c->findParentComponentOfClass<PatcherComponent>();
}

}

juce::Point<double> BoxComponent::boxPoint(juce::Point<float> componentPoint) const
{
    // Without a controller the point is only moved by the margin: with a margin of 4, the
    // component point 10, 12 becomes 6, 8.
    juce::Point<double> p = componentPoint.toDouble() - juce::Point<double>(getMargin(), getMargin());
    if (controller && controller->getReference()) {
        juce::Component *reference = controller->getReference();
        const juce::Point<double> canvas =
            controller->referenceToCanvas(reference->getLocalPoint(this, componentPoint).toDouble());
        const t_rect r = boxRect();
        // Going through the reference component and the canvas leaves the point in canvas units
        // from the box's corner. Canvas point 130, 95 in a box at 100, 80 gives 30, 15.
        p = canvas - juce::Point<double>(r.x, r.y);
    }
    return p;
}

bool BoxComponent::isPressedSource(const juce::MouseEvent &e) const
{
    return std::find(pressedSources.begin(), pressedSources.end(), source_of(e)) != pressedSources.end();
}

void BoxComponent::beginMouseDown(const juce::MouseEvent &e)
{
    // A source already listed is not added twice.
    if (isPressedSource(e))
        return;
    // Only the first press opens the gesture. If one of this kind is already open, gestureOpen is
    // left alone, so this component does not end a gesture it did not begin.
    if (pressedSources.empty() && !usergesture_isopen(k_mouse_gesture)) {
        usergesture_begin(k_mouse_gesture);
        gestureOpen = true;
    }
    pressedSources.push_back(source_of(e));
}

void BoxComponent::removePressedSource(const juce::MouseEvent &e)
{
    pressedSources.erase(std::remove(pressedSources.begin(), pressedSources.end(), source_of(e)),
                         pressedSources.end());
    // With two fingers down, lifting one leaves the gesture open; lifting the second ends it.
    if (pressedSources.empty() && gestureOpen) {
        usergesture_end(k_mouse_gesture);
        // Other kinds of gesture may still be open through this component.
        gestureOpen = usergesture_isopen(~k_mouse_gesture) != 0;
    }
}

// Returns the box's answer, or 0 when the event is filtered out, no method exists or the message
// went out in its "mt_" form.
long BoxComponent::sendMouseMessage(const juce::MouseEvent &e, t_symbol *message)
{
    const bool multitouch = class_is_multitouch(object_class(box)) != 0;
    t_atom_long disabled = 0;
    if (multitouch)
        object_obex_lookuplong(box, S("multitouch_disable"), &disabled);
    const bool followsAll = multitouch && !disabled;
    const bool pressed = isPressedSource(e);
    // A box that does not follow every source listens to one press at a time. While a first finger
    // is down, events of a second are dropped, and a drag or release counts only from a source
    // whose press was recorded.
    if (!followsAll) {
        if (!pressedSources.empty() && !pressed)
            return 0;
        if ((message == S("mousedrag") || message == S("mouseup")) && !pressed)
            return 0;
    }
    // Recorded after the filter, so a rejected press leaves no entry, and before the box is
    // called, so the source already counts as pressed during its handler.
    if (message == S("mousedown"))
        beginMouseDown(e);
    t_object *view = getView();
    const juce::Point<double> p = boxPoint(e.getEventRelativeTo(this).position.roundToInt().toFloat());
    const long mods = modifiers_of(e);
    // This tests the class and not followsAll: a box with multitouch disabled still gets the "mt_"
    // messages, but from one source at a time.
    if (multitouch) {
        static const char *const kinds[] = {"mouseenter", "mousemove", "mousedown",
                                            "mousedrag",  "mouseup",   "mouseleave"};
        for (const char *kind : kinds)
            if (message == S(kind)) {
                const juce::String name = juce::String("mt_") + kind;
                if (method m = direct_method(box, S(name.toRawUTF8()))) {
                    t_mouseevent_ext ext{};
                    // JUCE numbers its types from 0, so a mouse is sent as 1, a touch as 2 and a
                    // pen as 3.
                    ext.type = static_cast<int>(e.source.getType()) + 1;
                    ext.index = e.source.getIndex();
                    ext.position = {p.x, p.y};
                    ext.modifiers = static_cast<int>(mods);
                    ext.pressure = e.pressure;
                    ext.orientation = e.orientation;
                    ext.rotation = e.rotation;
                    ext.tiltx = e.tiltX;
                    ext.tilty = e.tiltY;
                    ext.screenx = e.getScreenPosition().x;
                    ext.screeny = e.getScreenPosition().y;
                    fn_cast<void (*)(void *, t_object *, t_mouseevent_ext *)>(m)(
                        object_method_direct_getobject(box, S(name.toRawUTF8())), view, &ext);
                }
                // This branch returns before the plain code below, so it must drop the source
                // itself.
                if (message == S("mouseup"))
                    removePressedSource(e);
                // Reached even if the box lacks the "mt_" method: for these six kinds a multitouch
                // class gets no plain message. Others, such as "mousedoubleclick", go on below.
                return 0;
            }
    }
    t_pt pt{p.x, p.y};
    // Listeners on the patcher hear of the press before the box does.
    if (message == S("mousedown"))
        box_listeners_notify(jbox_get_patcher(box), S("boxbeforemousedown"), box, view, &pt, mods);
    // Done before the method lookup, so the press and its gesture end even when the box has no
    // "mouseup".
    if (message == S("mouseup"))
        removePressedSource(e);
    method m = direct_method(box, message);
    if (!m)
        return 0;
    return fn_cast<long (*)(void *, t_object *, t_pt, long)>(m)(object_method_direct_getobject(box, message), view,
                                                                 pt, mods);
}

// Puts a question to the box as a mouse method; 0 means no, or that the box has no such method.
// Unlike the mouse messages, the point is not rounded to whole pixels first.
long BoxComponent::askBox(const char *message, const juce::MouseEvent &e)
{
    method m = direct_method(box, S(message));
    if (!m)
        return 0;
    const juce::Point<double> p = boxPoint(e.getEventRelativeTo(this).position);
    return fn_cast<long (*)(void *, t_object *, t_pt, long)>(m)(object_method_direct_getobject(box, S(message)),
                                                                 getView(), t_pt{p.x, p.y}, modifiers_of(e));
}

void BoxComponent::sendMouseWheelMessage(const juce::MouseEvent &e, double dx, double dy)
{
    method m = direct_method(box, S("mousewheel"));
    if (!m)
        return;
    const juce::Point<double> p = boxPoint(e.getEventRelativeTo(this).position.roundToInt().toFloat());
    fn_cast<void (*)(void *, t_object *, t_pt, long, double, double)>(m)(
        object_method_direct_getobject(box, S("mousewheel")), getView(), t_pt{p.x, p.y}, modifiers_of(e), dx, dy);
}

bool BoxComponent::boxWantsDoubleClick() const
{
    // A newobj box stands for the object inside it, so that object is asked, and either of the two
    // messages will do.
    if (jbox_get_zovclass(box) == S("newobj")) {
        t_object *o = jbox_get_object(box);
        return o && (zgetfn(o, S("dblclick")) || zgetfn(o, S("mousedoubleclick")));
    }
    return direct_method(box, S("mousedoubleclick")) != nullptr;
}

bool BoxComponent::canEdit() const
{
    if (!textField || doesDisplayPatcherView())
        return false;
    PatcherComponent *owner = owner_of(this);
    // Editing is open in a locked patcher or without an owner. In an unlocked one the text field
    // must allow it, or the box must be unselected and auto-locking.
    if (!owner || owner->getLocked())
        return true;
    t_object *tf = jbox_get_textfield(box);
    if (tf && object_attr_getlong(tf, S("editwhenunlocked")))
        return true;
    return !isSelected() && owner->getAutoLockUnselected(box);
}

bool BoxComponent::hitTest(int x, int y)
{
    if (!juce::Component::hitTest(x, y))
        return false;
    PatcherComponent *owner = owner_of(this);
    t_object *view = getView();
    // Without an owner or view there is nothing to ask, so the plain rectangle decides.
    if (!owner || !view)
        return true;
    const juce::Point<double> p = owner->componentPositionToCanvas(this, juce::Point<float>(float(x), float(y)));
    _HitTestResult hit = HITTEST_NONE;
    long index = 0;
    // No mouse event is at hand here, so the option key is read directly. A miss makes the
    // component transparent at that point, and the mouse reaches what lies beneath.
    jbox_hittest(box, view, OptionKeyDown() ? eAltKey : 0, &hit, &index, p.x, p.y);
    return hit != HITTEST_NONE;
}

void BoxComponent::mouseEnter(const juce::MouseEvent &e)
{
    PatcherComponent *owner = owner_of(this);
    juce::Component::SafePointer<BoxComponent> alive(this);
    showAnnotation();
    if (owner && owner->mouseEnter(e, this))
        sendMouseMessage(e, S("mouseenter"));
    if (alive && owner && owner->getLocked())
        showValuePopup();
}

void BoxComponent::mouseMove(const juce::MouseEvent &e)
{
    juce::Component::SafePointer<BoxComponent> alive(this);
    PatcherComponent *owner = owner_of(this);
    if (!owner)
        return;
    if (owner->mouseMove(e, this))
        sendMouseMessage(e, S("mousemove"));
    if (!alive || owner->getLocked())
        return;
    // In an unlocked patcher the box lights up when its frame is near the mouse or shift is held,
    // but not while a contained component is in use. It repaints only when this changes.
    const bool hover = !unlockedTarget && (owner->getNearHit() == HITTEST_FRAME || e.mods.isShiftDown());
    if (hover != hoverHighlight) {
        hoverHighlight = hover;
        repaint();
    }
}

void BoxComponent::mouseDown(const juce::MouseEvent &e)
{
    juce::Component::SafePointer<BoxComponent> alive(this);
    PatcherComponent *owner = owner_of(this);
    t_object *view = getView();
    if (!owner || !view)
        return;
    const juce::Point<double> p = owner->componentPositionToCanvas(this, e.getEventRelativeTo(this).position);
    _HitTestResult hit = HITTEST_NONE;
    long index = 0;
    jbox_hittest(box, view, modifiers_of(e), &hit, &index, p.x, p.y);
    const bool locked = owner->getLocked();
    bool wantsUnlocked = false;
    // The box is asked only in an unlocked patcher, with no patch cord being drawn and the mouse
    // off the inlets and outlets, so connecting still works over such a box.
    if (!locked && !owner->hasPendingLines() && hit != HITTEST_INLET && hit != HITTEST_OUTLET &&
        askBox("wantsunlockedinteraction", e)) {
        if (!alive)
            return;
        owner->deselectAll(PatcherComponent::selectionBoxes);
        owner->deselectAll(PatcherComponent::selectionCords);
        if (juce::Component *c = getContainedComponent())
            c->setWantsKeyboardFocus(true);
        owner->setCurrentUseBox(this);
        wantsUnlocked = true;
    }
    // A false answer means the owner kept the press, for instance for editing, and the box hears
    // nothing of it.
    if (!alive || !owner->mouseDown(e, this, hit, index, true, wantsUnlocked))
        return;
    if (!alive)
        return;
    const long mods = modifiers_of(e);
    if (locked) {
        const bool help = g_prefs.helpinlockedpatchers && (mods & eAltKey);
        if ((mods & ePopupMenu) && !help) {
            // A box that answers nonzero has dealt with the context menu, and the press ends here.
            // The option-click for help is left out when that preference is on.
            if (askBox("boxcontextmenu", e) || !alive)
                return;
        }
    } else if (juce::Component *c = getContainedComponent();
               c && (containedAllowsClicks || containedAllowsChildClicks) &&
               !(e.mods.isShiftDown() && e.mods.isCommandDown())) {
        // Clicks must be let through before getComponentAt is called; a component that ignores
        // them would not be found and the box itself would be returned.
        c->setInterceptsMouseClicks(containedAllowsClicks, containedAllowsChildClicks);
        juce::Component *target = getComponentAt(e.getEventRelativeTo(this).position.roundToInt());
        if (target && target != this) {
            // From here the target takes the drag and release. The box gets no "mousedown" and the
            // source is not listed as pressed.
            unlockedTarget = target;
            if (wantsUnlocked)
                target->toFront(false);
            savedCursor = getMouseCursor();
            target->mouseDown(e.getEventRelativeTo(target));
            // The target's own handler may have deleted it or ended the interaction, so it is
            // tested again before its cursor is read.
            if (alive && unlockedTarget)
                setMouseCursor(unlockedTarget->getMouseCursor());
            return;
        }
    }
    savedCursor = getMouseCursor();
    sendMouseMessage(e, S("mousedown"));
    // The press is tested again because "mousedown" may have been filtered out or already undone.
    // Unbounded movement lets the drag go on past the screen edge.
    if (alive && jbox_get_mousedragdelta(box) && isPressedSource(e)) {
        e.source.enableUnboundedMouseMovement(true, false);
        lastDragPosition = e.getEventRelativeTo(this).position;
    }
}

void BoxComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (!e.mouseWasDraggedSinceMouseDown())
        return;
    if (juce::Component *target = unlockedTarget.getComponent()) {
        target->mouseDrag(e.getEventRelativeTo(target));
        if (unlockedTarget)
            setMouseCursor(unlockedTarget->getMouseCursor());
        return;
    }
    PatcherComponent *owner = owner_of(this);
    if (!owner || !owner->mouseDrag(e, this))
        return;
    if (!jbox_get_mousedragdelta(box)) {
        sendMouseMessage(e, S("mousedrag"));
        return;
    }
    // The delta message does not pass through sendMouseMessage, so the check for a recorded press
    // is made here.
    if (!isPressedSource(e))
        return;
    const juce::Point<float> at = e.getEventRelativeTo(this).position;
    // Movement is counted from the previous drag event, not from the press: from 40, 30 to 43, 28
    // the box is sent 3, -2.
    const juce::Point<float> delta = at - lastDragPosition;
    lastDragPosition = at;
    if (delta.isOrigin())
        return;
    if (method m = direct_method(box, S("mousedragdelta")))
        fn_cast<void (*)(void *, t_object *, t_pt, long)>(m)(object_method_direct_getobject(box, S("mousedragdelta")),
                                                             getView(), t_pt{delta.x, delta.y}, modifiers_of(e));
}

void BoxComponent::mouseUp(const juce::MouseEvent &e)
{
    juce::Component::SafePointer<BoxComponent> alive(this);
    PatcherComponent *owner = owner_of(this);
    if (juce::Component *target = unlockedTarget.getComponent()) {
        target->mouseUp(e.getEventRelativeTo(target));
        if (!alive)
            return;
        method keep = direct_method(box, S("unlockedinteraction_continuousfocus"));
        const long continuous =
            keep ? fn_cast<long (*)(void *)>(keep)(
                       object_method_direct_getobject(box, S("unlockedinteraction_continuousfocus")))
                 : 0;
        // If the box asks for continuous focus, the target is kept after the release and
        // handleFocusLost clears it later. Otherwise everything mouseDown set up is undone here:
        // the target, the view's flag, the owner's current box, the click setting and the cursor.
        if (!continuous) {
            unlockedTarget = nullptr;
            if (t_object *view = getView())
                object_attr_setchar(view, S("unlockedinteraction"), 0);
            if (owner) {
                owner->setCurrentUseBox(nullptr);
                if (juce::Component *c = getContainedComponent(); c && !owner->getLocked())
                    c->setInterceptsMouseClicks(false, false);
            }
            setMouseCursor(savedCursor);
            if (owner)
                owner->mouseUp(e, this);
            return;
        }
    }
    if (owner)
        owner->mouseUp(e, this);
    // A press that the owner kept was never recorded, so its release is not sent to the box
    // either.
    if (!alive || !isPressedSource(e))
        return;
    if (jbox_get_mousedragdelta(box)) {
        e.source.enableUnboundedMouseMovement(false, false);
        // The pointer returns to where the press began, and "mouseup" reports that same point, so
        // the box sees no jump after an unbounded drag.
        juce::Desktop::setMousePosition(e.getMouseDownScreenPosition());
        sendMouseMessage(e.withNewPosition(e.mouseDownPosition), S("mouseup"));
    } else {
        sendMouseMessage(e, S("mouseup"));
    }
}

void BoxComponent::mouseDoubleClick(const juce::MouseEvent &e)
{
    PatcherComponent *owner = owner_of(this);
    if (owner && owner->mouseDoubleClick(e, this))
        sendMouseMessage(e, S("mousedoubleclick"));
}

void BoxComponent::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &details)
{
    PatcherComponent *owner = owner_of(this);
    // The owner is asked first; its consent counts only if the box has a "mousewheel" method.
    if (owner && owner->mouseWheelMoveOverBox(e, details, this) && direct_method(box, S("mousewheel"))) {
        sendMouseWheelMessage(e, details.deltaX, details.deltaY);
        return;
    }
    if (owner && !owner->getLocked() && !owner->hasPendingLines() && askBox("wantsunlockedinteraction", e))
        if (method m = direct_method(box, S("mousewheeldirect"))) {
            fn_cast<void (*)(void *, const juce::MouseEvent *, const juce::MouseWheelDetails *)>(m)(
                object_method_direct_getobject(box, S("mousewheeldirect")), &e, &details);
            return;
        }
    // The base class passes the wheel on to the parent component, so scrolling works over boxes
    // that do not use it.
    juce::Component::mouseWheelMove(e, details);
}

void BoxComponent::mouseExit(const juce::MouseEvent &e)
{
    juce::Component::SafePointer<BoxComponent> alive(this);
    PatcherComponent *owner = owner_of(this);
    if (alive)
        hideValuePopup();
    // The owner hears of the exit even if the box is not told; alive is tested after that call
    // because the owner may delete this component.
    if (owner && owner->mouseExit(e, this) && alive)
        sendMouseMessage(e, S("mouseleave"));
    if (alive && hoverHighlight) {
        hoverHighlight = false;
        repaint();
    }
}
