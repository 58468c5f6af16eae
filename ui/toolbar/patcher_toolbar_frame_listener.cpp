/*
 * Watches the mouse over the whole frame and moves an unpinned toolbar in or out after a short
 * delay. Mouse events are tested against an activation area in frame coordinates, and a single
 * timer serves both directions, with pendingShow telling which one is due. Resizing the frame
 * retracts the toolbar without waiting. The listener does nothing for a toolbar without a frame.
 */
#include "ui/toolbar/patcher_toolbar_frame_listener.h"

#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/window/patcher_frame_component.h"

PatcherToolbarPatcherComponentMouseListener::PatcherToolbarPatcherComponentMouseListener(
    PatcherToolbarComponent &toolbar)
    : toolbar(toolbar)
{
    // True also delivers the events of nested children, without which the mouse would be lost over
    // the patcher's contents.
    if (auto *frame = toolbar.getFrame()) {
        frame->addMouseListener(this, true);
        frame->addComponentListener(this);
    }
}

PatcherToolbarPatcherComponentMouseListener::~PatcherToolbarPatcherComponentMouseListener()
{
    // The frame holds plain pointers to this listener, so both registrations must end before it
    // goes.
    stopTimer();
    if (auto *frame = toolbar.getFrame()) {
        frame->removeMouseListener(this);
        frame->removeComponentListener(this);
    }
}

void PatcherToolbarPatcherComponentMouseListener::mouseMove(const juce::MouseEvent &e)
{
    activateIfMouseEventIsInRange(e);
}

void PatcherToolbarPatcherComponentMouseListener::mouseEnter(const juce::MouseEvent &e)
{
    activateIfMouseEventIsInRange(e);
    updateMouseOver(e);
}

void PatcherToolbarPatcherComponentMouseListener::mouseExit(const juce::MouseEvent &e) { updateMouseOver(e); }

void PatcherToolbarPatcherComponentMouseListener::updateMouseOver(const juce::MouseEvent &e)
{
    // The event may come from any child of the frame, so its position is converted first. Passing
    // from one entry to another thus keeps the toolbar marked as under the mouse.
    toolbar.setMouseOverToolbar(toolbar.getLocalBounds().contains(e.getEventRelativeTo(&toolbar).getPosition()));
}

bool PatcherToolbarPatcherComponentMouseListener::isScreenPositionInActivationArea(juce::Point<int> screen) const
{
    const auto *frame = toolbar.getFrame();
    if (!frame || frame->getToolbarMode() != 2 || toolbar.isPinned())
        return false;
    const int m = activationMargin;
    // Starts from the toolbar's place in the layout, not its current bounds. A strip 34 pixels
    // high grows to 42 with the margin on both sides.
    auto a = toolbar.getBoundsForDynamicLayout().expanded(m);
    a.setSize(std::max(0, a.getWidth()), std::max(0, a.getHeight()));
    switch (toolbar.getPosition()) {
    case PatcherToolbarComponent::left:
        // Bars lying between the toolbar and the patcher widen the area, so crossing them does not
        // count as leaving.
        a.setRight(a.getRight() + frame->getWidthOfLeftBarsThatCurrentlyConsumePatcherSpace());
        break;
    case PatcherToolbarComponent::top:
        a.setBottom(a.getBottom() + (toolbar.isExtended() ? frame->getHeightOfTopBarsShowing()
                                                          : frame->getFormatPaletteBarHeight()));
        break;
    default: break;
    }
    const auto b = frame->getBoundsForPatcherAndVisibleBars().expanded(m);
    const auto area = a.getIntersection(b);
    // A null source component means that the point is in screen coordinates.
    const auto p = frame->getLocalPoint(nullptr, screen);
    return p.x >= area.getX() && p.x < area.getRight() && p.y >= area.getY() && p.y < area.getBottom();
}

void PatcherToolbarPatcherComponentMouseListener::activateIfMouseEventIsInRange(const juce::MouseEvent &e)
{
    auto *frame = toolbar.getFrame();
    if (!frame || toolbar.isPinned() || frame->isWindowAnimating() ||
        juce::Desktop::getInstance().getAnimator().isAnimating(&toolbar))
        return;
    const bool in = isScreenPositionInActivationArea(e.getScreenPosition());
    if (in && toolbar.isExtended()) {
        stopTimer(); // a pending retraction is off
        return;
    }
    if (in) {
        // A drag with the left button does not pull the toolbar in. A running timer is not
        // restarted, so the 150 ms count from the first event inside the area.
        if (juce::ModifierKeys::getCurrentModifiersRealtime().isLeftButtonDown() || isTimerRunning())
            return;
        pendingShow = true;
        startTimer(150);
        return;
    }
    // Leaving before a pending show is due does not cancel it here; timerCallback looks at the
    // mouse again and drops it. Keyboard focus in the toolbar or the top bars keeps the toolbar
    // out.
    if (!toolbar.isExtended() || isTimerRunning() || toolbar.hasKeyboardFocus(true) || frame->anyTopBarsHaveFocus())
        return;
    pendingShow = false;
    startTimer(400);
}

void PatcherToolbarPatcherComponentMouseListener::retractIfLoose()
{
    const auto *frame = toolbar.getFrame();
    // Without a frame the mode counts as 1, in which this never retracts.
    const int mode = frame ? frame->getToolbarMode() : 1;
    if (toolbar.isExtended() && (mode == 0 || (mode == 2 && !toolbar.isPinned())) && !toolbar.isHeldOpen())
        toolbar.retract();
}

void PatcherToolbarPatcherComponentMouseListener::timerCallback()
{
    stopTimer();
    if (pendingShow) {
        pendingShow = false;
        // The mouse may have left without a further event, so its present position decides.
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        if (isScreenPositionInActivationArea(mouse))
            toolbar.showDynamicToolbar(true);
        return;
    }
    retractIfLoose();
}

void PatcherToolbarPatcherComponentMouseListener::componentMovedOrResized(juce::Component &, bool, bool resized)
{
    const auto *frame = toolbar.getFrame();
    if (resized && frame && frame->getToolbarMode() == 2 && !frame->isWindowAnimating() && toolbar.isExtended() &&
        !toolbar.isPinned() && !toolbar.isHeldOpen())
        toolbar.retract();
}
