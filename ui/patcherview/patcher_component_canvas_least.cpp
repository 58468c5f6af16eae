// The least canvas handlers: a click while cords are pending finishes,
// abandons or bends them, a click on a cord (or a cord's end handle) goes to
// the cord, a plain click elsewhere deselects; drags move pending ends, cord
// segments and re-wired ends; the release finishes what a drag drew.
#include "ui/patcherview/patcher_component.h"

#include "ui/editing/hittest.h"
#include "zov/dispatch.h"
#include "zov/jinput.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

// Maps JUCE's raw modifier flags to the engine's bits, so that the handlers can test eShiftKey,
// eCommandKey and the others on a single mask.
long engine_modifiers(const juce::MouseEvent &e)
{
    return zov_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0);
}

// Casting a null component yields null, so a port hit whose component has gone counts as no port.
bool near_port_of_box(int hit, juce::Component *near)
{
    return (hit == HITTEST_INLET || hit == HITTEST_OUTLET) && dynamic_cast<BoxComponent *>(near);
}

}

void PatcherComponent::mouseDown(const juce::MouseEvent &e)
{
    // A press that arrives while one is held must not reset the state of the running gesture.
    if (mouseIsDown)
        return;
    selectionChangedDuringDrag = false;
    beginMouseDown(e, this);
    if (content && content->isShowing())
        content->grabKeyboardFocus();
    contextClickToggle = false;
    cordAddedOnMouseDown = false;
    // The event is relative to the component that received it, so the point is converted to
    // content coordinates, the ones that drags are later compared in.
    mouseDownPosition = lastMousePosition = content ? content->getLocalPoint(e.eventComponent, e.position) : e.position;
    mouseHistory.clear();
    addMousePositionToHistory(e);
    setCurrentUseBox(nullptr);
    learningFocusBox = nullptr;
    clickHit = HITTEST_NONE;
    // The lock is sampled once for the whole gesture: after a press made while locked, neither
    // mouseDrag nor the finishing of cords in mouseUp runs, even if the view is unlocked before
    // the release.
    lockedAtMouseDown = getLocked();
    if (lockedAtMouseDown)
        return;
    notifyView("startdrag");
    const long mods = engine_modifiers(e);
    // Pending cords claim the whole click: every branch ends in the return, so neither the cord
    // under the pointer nor the selection is touched.
    if (hasPendingLines()) {
        t_object *first = pendingCords.front().cord;
        const long corners = jpatchline_get_nummidpoints(first);
        if (segmentedConnecting && (mods & eAltKey)) {
            // With 4 corners, a cord drawn from its outlet removes segment 2 and one drawn from an
            // inlet removes segment 1. A single corner is left alone, since the outlet case would
            // give -1.
            if (corners > 1)
                object_method(first, gensym("removesegment"),
                              reinterpret_cast<void *>(static_cast<t_atom_long>(pendingFromOutlet ? corners - 2 : 1)));
        } else if (!(mods & eCommandKey) && near_port_of_box(nearHit, nearComponent.getComponent())) {
            finishPendingLine(e);
        } else if (!segmentedConnecting) {
            // Reached away from a port, or on one with the command key held.
            abandonPendingLine(false);
        } else {
            // Each pending cord takes a corner at the click and stays pending for the next one.
            for (t_object *cord : getPendingCords())
                insertPendingLineEndpoint(cord, mouseDownPosition.toDouble());
        }
        return;
    }
    long segment = 0;
    if (PatchlineComponent *cord = getPatchLineForMouseEvent(e, segment)) {
        handleClickOnPatchline(e, cord, segment);
        return;
    }
    const bool shift = mods & eShiftKey, popup = mods & ePopupMenu;
    if (!shift && !popup)
        deselectAll(selectionBoxes);
    if (!shift && !popup)
        deselectAll(selectionCords);
}

void PatcherComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (!isTrackedSource(e) || isCurrentlyBlockedByAnotherModalComponent() || contextClickToggle)
        return;
    if (lockedAtMouseDown || getLocked() || viewLong("ismappingenabled"))
        return;
    const juce::Point<float> at = content ? content->getLocalPoint(e.eventComponent, e.position) : e.position;
    // Moves within one rounded pixel are skipped without updating lastMousePosition, so slow
    // movement still adds up: from 10.2, a drag to 10.4 is ignored, but the next to 10.6 rounds to
    // 11 and passes.
    if (at.roundToInt() == lastMousePosition.roundToInt())
        return;
    if (hasPendingLines())
        updatePendingLinesEndpoint(at.toDouble());
    else if (draggedSegmentCord)
        handleDragPatchline(e);
    if (activeCordHandle)
        handleDragConnection(e);
    lastMousePosition = at;
    addMousePositionToHistory(e);
}

void PatcherComponent::mouseUp(const juce::MouseEvent &e)
{
    if (!isTrackedSource(e))
        return;
    const long mods = engine_modifiers(e);
    // A plain release connects the cords and one with the command key drops them. In segmented or
    // continued connecting without that key they stay pending, and the release goes on to the
    // common cleanup below.
    if (!lockedAtMouseDown && hasPendingLines()) {
        if ((segmentedConnecting || continuedConnecting) && !(mods & eCommandKey)) {
            // Still drawn: the next click ends it.
        } else {
            if (mods & eCommandKey)
                abandonPendingLine(false);
            else
                finishPendingLine(e);
            endGesture();
            return;
        }
    }
    if (transactionOpen && controller) {
        jpatchercontroller_endtransaction(controller);
        transactionOpen = false;
    }
    // Shift toggles a cord: one that was already selected is deselected on release, while
    // cordAddedOnMouseDown keeps the press that has just added a cord from undoing itself.
    if ((mods & eShiftKey) && clickHit == HITTEST_LINE && !cordAddedOnMouseDown)
        if (auto *cord = dynamic_cast<PatchlineComponent *>(mouseDownComponent.getComponent()))
            cordSelection.deselect(cord);
    if ((mods & ePopupMenu) && !hasPendingLines())
        contextClickToggle = !contextClickToggle;
    // Copied before the reset, or the last hit would be lost.
    lastClickHit = clickHit;
    clickHit = HITTEST_NONE;
    clickHitIndex = 0;
    draggedSegmentCord = nullptr;
    draggedSegment = 0;
    cordAddedOnMouseDown = false;
    endGesture();
    long segment = 0;
    // No cord is looked up while cords are pending or after a locked press; the near state is then
    // cleared.
    PatchlineComponent *cord = hasPendingLines() || lockedAtMouseDown ? nullptr : getPatchLineForMouseEvent(e, segment);
    if (cord) {
        updateMouseNearParameters(HITTEST_LINE, cord, segment);
        eachListener([&](PatcherComponentListener &l) { l.mouseUpOverLine(this, cord); });
    } else {
        updateMouseNearParameters(HITTEST_NONE, nullptr, 0);
    }
}

void PatcherComponent::mouseMove(const juce::MouseEvent &e)
{
    if (mouseIsDown)
        return;
    lastMousePosition = content ? content->getLocalPoint(e.eventComponent, e.position) : e.position;
    addMousePositionToHistory(e);
    // With no button held, loose ends follow the pointer here just as they do in a drag.
    if (hasPendingLines()) {
        updatePendingLinesEndpoint(lastMousePosition.toDouble());
        return;
    }
    long segment = 0;
    if (PatchlineComponent *cord = getPatchLineForMouseEvent(e, segment)) {
        const bool locked = getLocked();
        // A locked view records the cord under its own hit code and does not tell the listeners.
        updateMouseNearParameters(locked ? HITTEST_LINE_LOCKED : HITTEST_LINE, cord, segment);
        if (!locked)
            eachListener([&](PatcherComponentListener &l) { l.mouseMoveOverLine(this, cord); });
        return;
    }
    updateMouseNearParameters(HITTEST_NONE, nullptr, 0);
}
