// The empty canvas and the cords under the pointer: a click deselects, goes
// to a cord or finishes, bends or abandons cords being drawn; a drag draws
// the rubber band, sizes the window-size outline or (shift and
// command) scrolls by hand; a drag leaving the visible area scrolls; a
// double click opens a new object box; a pinch zooms.
#include "ui/patcherview/component/patcher_component.h"

#include "core/object/messages/dispatch.h"

#include "patcher/record/jpatcher.h"
#include "ui/editing/hittest.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jinput.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

long engine_modifiers(const juce::MouseEvent &e)
{
    return zov_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0);
}

bool near_port_of_box(int hit, juce::Component *near)
{
    // The cast also yields null for a null component, so a port hit without a box counts as no
    // port.
    return (hit == HITTEST_INLET || hit == HITTEST_OUTLET) && dynamic_cast<BoxComponent *>(near);
}

double steady_now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Every box listener of the patcher hears (box's object, view).
void tell_box_listeners(t_object *patcher, t_symbol *message, t_object *object, t_object *view)
{
    linklist *listeners = patcher ? reinterpret_cast<t_jpatcher *>(patcher)->p_boxlisteners : nullptr;
    // The size is read again on each turn, because a listener may change the list while it is
    // being told.
    for (t_atom_long i = 0; listeners && i < linklist_getsize(listeners); ++i) {
        auto *o = static_cast<t_object *>(linklist_getindex(listeners, i));
        if (method m = o ? zgetfn(o, message) : nullptr)
            fn_cast<void (*)(t_object *, t_object *, t_object *)>(m)(o, object, view);
    }
}

// An embedded view's hover: the box listeners of the view that shows the
// box holding it hear (box's object, that view).
void tell_outer_view(const juce::Component &c, t_symbol *message)
{
    auto *holder = c.findParentComponentOfClass<BoxComponent>();
    PatcherComponent *outer = holder ? holder->findParentComponentOfClass<PatcherComponent>() : nullptr;
    // A view that is not inside a box has no holder, so nobody is told.
    if (outer && outer->patcher && outer->patcherView)
        tell_box_listeners(outer->patcher, message, jbox_get_object(holder->box), outer->patcherView);
}
}

// Milliseconds, read through a replaceable pointer. Automatic scrolling and pinching both measure
// their intervals with it.
double (*PatcherComponent::canvasClock)() = steady_now;

juce::Point<float> PatcherComponent::contentPoint(const juce::MouseEvent &e) const
{
    return content ? content->getLocalPoint(e.eventComponent, e.position) : e.position;
}

// Clears the fields that mark a press, then runs a bounds update that is still pending. The cords
// being drawn are left alone, so a release can end the press and keep them.
void PatcherComponent::releaseGesture()
{
    mouseDownComponent = nullptr;
    mouseIsDown = false;
    mouseSourceIndex = -1;
    if (boundsUpdatePending)
        doUpdateBounds(false, true);
}

void PatcherComponent::mouseEnter(const juce::MouseEvent &e)
{
    // Hover is followed for a real mouse only, and not during a press.
    if (!mouseIsDown && e.source.getType() == juce::MouseInputSource::InputSourceType::mouse)
        tell_outer_view(*this, S("boxmouseenter"));
}

void PatcherComponent::mouseExit(const juce::MouseEvent &e)
{
    if (mouseIsDown || e.source.getType() != juce::MouseInputSource::InputSourceType::mouse)
        return;
    tell_outer_view(*this, S("boxmouseleave"));
    updateMouseNearParameters(HITTEST_NONE, nullptr, 0);
}

// The first match owns the press: locked view, cords being drawn, a cord under the pointer, an
// edge of the window outline, then empty canvas. Each of the first four returns, and mouseDrag and
// mouseUp choose their branch from the state left here.
void PatcherComponent::mouseDown(const juce::MouseEvent &e)
{
    // A second pointer going down during a press must not replace the state of the first.
    if (mouseIsDown)
        return;
    selectionChangedDuringDrag = false;
    beginMouseDown(e, this);
    if (content && content->isShowing())
        content->grabKeyboardFocus();
    else if (!content)
        grabKeyboardFocus();
    contextClickToggle = cordAddedOnMouseDown = false;
    // Kept in content coordinates, like the points mouseDrag compares them with.
    mouseDownPosition = lastMousePosition = contentPoint(e);
    mouseDownModifiers = e.mods.getRawFlags();
    mouseHistory.clear();
    addMousePositionToHistory(e);
    // Two equal corners make an empty rectangle, so repaintDragRect does nothing until a band
    // exists.
    rubberBandRect = {mouseDownPosition.roundToInt(), mouseDownPosition.roundToInt()};
    clickHit = HITTEST_NONE;
    clickHitIndex = 0;
    setCurrentUseBox(nullptr);
    setLearningFocusBox(nullptr, false);
    const long mods = engine_modifiers(e);
    const bool shift = mods & eShiftKey, command = mods & eCommandKey;
    if (getLocked()) {
        // Remembered because the lock state can change before the release; mouseUp goes by the
        // state at the press.
        lockedAtMouseDown = true;
        if (shift && command) {
            dragScrolling = true;
            // handleDragScroll measures from the press and subtracts what it has already scrolled,
            // so each gesture must start from zero.
            dragScrollOffset = {};
        }
        return;
    }
    lockedAtMouseDown = false;
    notifyView("startdrag");
    if (hasPendingLines()) {
        // Option removes the last corner, a port finishes, elsewhere a
        // segmented cord bends and any other is let go.
        t_object *first = pendingCords.front().cord;
        const long corners = jpatchline_get_nummidpoints(first);
        if (segmentedConnecting && (mods & eAltKey)) {
            // At least one midpoint stays. With four midpoints the index removed is 2 for a cord
            // started at an outlet and 1 for one started at an inlet.
            if (corners > 1)
                object_method(first, gensym("removesegment"),
                              reinterpret_cast<void *>(static_cast<t_atom_long>(pendingFromOutlet ? corners - 2 : 1)));
        } else if (!command && near_port_of_box(nearHit, nearComponent.getComponent())) {
            finishPendingLine(e);
        } else if (!segmentedConnecting) {
            abandonPendingLine(false);
        } else {
            for (t_object *cord : getPendingCords())
                insertPendingLineEndpoint(cord, mouseDownPosition.toDouble());
        }
        return;
    }
    long segment = 0;
    if (PatchlineComponent *line = getPatchLineForMouseEvent(e, segment)) {
        clickHitIndex = segment;
        handleClickOnPatchline(e, line, segment);
        return;
    }
    const bool popup = mods & ePopupMenu;
    // A context click keeps the boxes selected, so a menu can act on them, and shift keeps them
    // for adding. Cords are deselected only at the end, so grabbing the outline leaves them
    // selected.
    if (!shift && !(mods & eControlKey) && !e.mods.isRightButtonDown())
        deselectAll(selectionBoxes);
    bool onWidth = false, onHeight = false, device = false;
    canSizeOpenRect(e, onWidth, onHeight, device);
    if (onWidth || onHeight) {
        openRectSizingWidth = onWidth;
        openRectSizingHeight = onHeight;
        openRectSizingDevice = device;
        // The sizes at the press are kept because each drag step works from them, not from the
        // last step, and so gathers no rounding or clamping error.
        openRectAtStart = {};
        if (patcher)
            object_attr_get_rect(patcher, S("openrect"), &openRectAtStart);
        if (controller) {
            jpatchercontroller_begintransaction(controller,
                                                device ? "Change Device Width" : "Change Initial Window Position");
            // Tells mouseUp that there is a transaction to close; without a controller none is
            // opened.
            transactionOpen = true;
        }
        if (device)
            deviceWidthAtStart = patcher ? object_attr_getfloat(patcher, S("devicewidth")) : 0;
        eachListener([&](PatcherComponentListener &l) { l.sizeOpenRectBegin(this); });
        return;
    }
    if (shift && command) {
        dragScrolling = true;
        dragScrollOffset = {};
    } else if (!shift && !popup) {
        deselectAll(selectionCords);
    }
}

void PatcherComponent::mouseMove(const juce::MouseEvent &e)
{
    if (mouseIsDown || e.source.getType() != juce::MouseInputSource::InputSourceType::mouse)
        return;
    lastMousePosition = contentPoint(e);
    addMousePositionToHistory(e);
    // The pointer has left the box and its button.
    freeInspectorButtonIfSafe();
    // While a cord is being drawn the pointer only moves its loose end; hover and cursor are left
    // as they are.
    if (hasPendingLines()) {
        updatePendingLinesEndpoint(lastMousePosition.toDouble());
        return;
    }
    const bool locked = getLocked();
    long segment = 0;
    if (PatchlineComponent *line = getPatchLineForMouseEvent(e, segment)) {
        updateMouseNearParameters(locked ? HITTEST_LINE_LOCKED : HITTEST_LINE, line, segment);
        if (!locked)
            eachListener([&](PatcherComponentListener &l) { l.mouseMoveOverLine(this, line); });
        else
            patchline_offer_deleter(this, line, e.getEventRelativeTo(this).getPosition());
        return;
    }
    updateMouseNearParameters(HITTEST_NONE, nullptr, 0);
    if (locked || !content)
        return;
    bool onWidth = false, onHeight = false, device = false;
    // The same test as in mouseDown, in the same place after the cords, so the cursor shows what a
    // press would grab.
    canSizeOpenRect(e, onWidth, onHeight, device);
    content->setMouseCursor(onWidth && onHeight ? juce::MouseCursor::BottomRightCornerResizeCursor
                            : onWidth           ? juce::MouseCursor::RightEdgeResizeCursor
                            : onHeight          ? juce::MouseCursor::BottomEdgeResizeCursor
                                                : juce::MouseCursor::NormalCursor);
}

void PatcherComponent::mouseDrag(const juce::MouseEvent &e)
{
    // Drags from another pointer, under a modal component or after a context click are ignored.
    if (!isTrackedSource(e) || isCurrentlyBlockedByAnotherModalComponent() || contextClickToggle)
        return;
    if (dragScrolling) {
        handleDragScroll(e);
        return;
    }
    if (getLocked() || viewLong("ismappingenabled"))
        return;
    dragInProgress = true;
    handleDragAutoScroll(e);
    // Read after the automatic scroll. When the content moves under a still pointer this point
    // changes too, so a band or cord goes on growing with the scroll.
    const juce::Point<float> at = contentPoint(e);
    if (at.roundToInt() == lastMousePosition.roundToInt())
        return;
    if (hasPendingLines()) {
        updatePendingLinesEndpoint(at.toDouble());
    } else if (activeCordHandle) {
        handleDragConnection(e);
    } else if (clickHit == HITTEST_LINE) {
        if (draggedSegmentCord)
            handleDragPatchline(e);
    } else if (openRectSizingWidth || openRectSizingHeight) {
        // Both points are converted before subtracting, so the result is in canvas units: 50
        // pixels at zoom 2 add 25 to the width.
        const juce::Point<double> d = contentToCanvas(at.toDouble()) - contentToCanvas(mouseDownPosition.toDouble());
        const double startWidth = openRectSizingDevice ? deviceWidthAtStart : openRectAtStart.width;
        // Never below 5: from 640, a drag of -700 gives 5. A side that is not being sized goes
        // back at its starting value, subject to the same minimum.
        const double width = std::max(5.0, openRectSizingWidth ? startWidth + d.x : startWidth);
        const double height =
            std::max(5.0, openRectSizingHeight ? openRectAtStart.height + d.y : openRectAtStart.height);
        if (openRectSizingDevice) {
            t_atom a;
            atom_setfloat(&a, width);
            jpatchercontroller_setpatcherattr(controller, S("devicewidth"), 1, &a);
        } else {
            // The attribute is set as a whole, so the position goes along unchanged.
            t_atom r[4];
            atom_setfloat(r, openRectAtStart.x);
            atom_setfloat(r + 1, openRectAtStart.y);
            atom_setfloat(r + 2, width);
            atom_setfloat(r + 3, height);
            jpatchercontroller_setpatcherattr(controller, S("openrect"), 4, r);
        }
        eachListener([&](PatcherComponentListener &l) { l.sizedOpenRect(this); });
    } else if (clickHit == HITTEST_NONE) {
        const juce::Point<int> a = mouseDownPosition.roundToInt(), b = at.roundToInt();
        // The +1 counts both end pixels and keeps the band from being empty: (10, 10) to (4, 12)
        // gives x 4, y 10, width 7, height 3.
        const juce::Rectangle<int> band(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x) + 1,
                                        std::abs(a.y - b.y) + 1);
        // The first step notes what was selected, and selectWithin toggles against that. Toggling
        // against the current selection would flip it on every step.
        if (!rubberBandActive) {
            rubberBandActive = true;
            for (auto &c : boxComponents)
                c->getProperties().set(PROP_SELECTED_AT_DRAG_START, c->isSelected());
            for (auto &c : cordComponents)
                c->getProperties().set(PROP_SELECTED_AT_DRAG_START, c->isSelected());
        } else {
            // Clears the old band while its rectangle is still known; the new one is repainted
            // after the assignment.
            repaintDragRect();
        }
        rubberBandRect = band;
        repaintDragRect();
        const long mods = engine_modifiers(e);
        // Modifiers are read at each step: option brings in the cords and shift toggles. Letting
        // go of option midway leaves the cords as last chosen.
        selectWithin(true, mods & eAltKey, &rubberBandRect, mods & eShiftKey);
    }
    lastMousePosition = at;
    addMousePositionToHistory(e);
    dragInProgress = false;
}

// Ends the press along one of three paths: locked, cords being drawn, or everything else. The last
// path uses the gesture's fields first, then resets them, and finally works out the hover again.
void PatcherComponent::mouseUp(const juce::MouseEvent &e)
{
    if (!isTrackedSource(e))
        return;
    const long mods = engine_modifiers(e);
    const bool popup = mods & ePopupMenu, command = mods & eCommandKey, shift = mods & eShiftKey;
    if (lockedAtMouseDown) {
        releaseGesture();
        // Copied before the reset, because a command click that began a hand scroll must not also
        // switch to editing.
        const bool scrolled = dragScrolling;
        dragScrolling = false;
        if (popup) {
            // While this is set mouseDrag does nothing; the next mouseDown clears it.
            contextClickToggle = !contextClickToggle;
            if (!contextClickToggle)
                return;
        }
        if (command && !scrolled && patcherView && zgetfn(patcherView, S("updatecommand")))
            object_method(patcherView, S("updatecommand"), S("edit"));
        return;
    }
    if (hasPendingLines()) {
        // A segmented or continued cord stays drawn until the next click.
        if ((segmentedConnecting || continuedConnecting) && !command) {
            // Only the press is released; mouseMove then carries the loose end along.
            releaseGesture();
            notifyView("enddrag");
            return;
        }
        if (command)
            abandonPendingLine(false);
        else
            finishPendingLine(e);
        endGesture();
        return;
    }
    const bool sizingOutline = openRectSizingWidth || openRectSizingHeight;
    if (transactionOpen) {
        // Both clicks of a double click must have hit nothing, which is why the hit of the
        // previous release is kept. A band, a modifier or a long press rules out a new box.
        endTransaction(false);
    } else if (!rubberBandActive && !(mods & (eShiftKey | eControlKey | eAltKey | eCommandKey)) &&
               clickHit == HITTEST_NONE && lastClickHit == HITTEST_NONE && e.getNumberOfClicks() == 2 &&
               e.getLengthOfMousePress() < juce::MouseEvent::getDoubleClickTimeout()) {
        showObjectPalette(e);
    }
    // Shift on a cord takes it out of the selection on release, unless this same press added it.
    if (shift && clickHit == HITTEST_LINE && !cordAddedOnMouseDown)
        if (PatchlineComponent *line = dynamic_cast<PatchlineComponent *>(nearComponent.getComponent()))
            cordSelection.deselect(line);
    // A released popup click or a command click that changed nothing leaves the hover as it is.
    bool keepHover = false;
    if (popup) {
        contextClickToggle = !contextClickToggle;
        keepHover = true;
    } else if (command && !dragScrolling) {
        keepHover = !selectionChangedDuringDrag;
    }
    // Command at the end of a band goes straight on to scale what the band selected.
    if (rubberBandActive && command)
        handle_scale_menu(BoxScalingComponent::scale);
    if (sizingOutline) {
        openRectSizingWidth = openRectSizingHeight = openRectSizingDevice = false;
        eachListener([&](PatcherComponentListener &l) { l.sizeOpenRectEnd(this); });
    }
    // Must be saved before clickHit is reset below, or the double click test would lose the first
    // click.
    lastClickHit = clickHit;
    rubberBandActive = false;
    clickHit = HITTEST_NONE;
    clickHitIndex = 0;
    cordAddedOnMouseDown = dragScrolling = false;
    draggedSegmentCord = nullptr;
    draggedSegment = 0;
    // Has to come before the rectangle is emptied, since repaintDragRect skips an empty one and
    // the band would stay on screen.
    repaintDragRect();
    rubberBandRect = {};
    endGesture();
    if (keepHover)
        return;
    // Hover stood still during the press, so it is found again for the place of release.
    long segment = 0;
    if (PatchlineComponent *line = getPatchLineForMouseEvent(e, segment)) {
        updateMouseNearParameters(HITTEST_LINE, line, segment);
        eachListener([&](PatcherComponentListener &l) { l.mouseUpOverLine(this, line); });
    } else {
        updateMouseNearParameters(HITTEST_NONE, nullptr, 0);
    }
}
