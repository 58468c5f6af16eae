// How a patcher component shows the view's state: which boxes are shown in
// the locked, unlocked and presentation states, the order of the layers,
// the scroll bars and the background lock.
#include "ui/patcherview/component/patcher_component.h"

#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>

void PatcherComponent::placeCordLayer()
{
    if (!cordLayer || !boxLayer || !toolsLayer)
        return;
    if (getLocked() || cordsUnderBoxes)
        cordLayer->toBehind(boxLayer.get());
    else
        cordLayer->toBehind(toolsLayer.get());
}

void PatcherComponent::updateVisibilityOfContent(bool animate, bool defaultFade)
{
    if (!content)
        return;
    int fade = 0;
    if (isShowing()) {
        if (animate) {
            fade = patcher ? static_cast<int>(object_attr_getlong(patcher, gensym("boxanimatetime"))) : 0;
            if (juce::ModifierKeys::currentModifiers.isShiftDown())
                fade *= 7;
        } else if (defaultFade) {
            fade = s_boxfadetime;
        }
    }
    if (viewport) {
        viewport->repaint();
        viewport->getMappingOverlay().updateVisibility(patcherView &&
                                                       object_attr_getlong(patcherView, gensym("ismappingenabled")));
    }
    patcherviewnotify_enablescrollbars();

    if (juce::Component *focused = juce::Component::getCurrentlyFocusedComponent()) {
        juce::Component *top = getTopLevelComponent();
        if (top && (top == focused || top->isParentOf(focused)) && content->isShowing())
            content->grabKeyboardFocus();
    }

    const bool locked = getLocked();
    const bool presentation = getPresentation();
    for (auto &owned : boxComponents) {
        BoxComponent *b = owned.get();
        const bool visible = (!locked || !jbox_get_hidden(b->box)) && (!presentation || jbox_get_presentation(b->box));
        b->updateComponentBoundsAndVisibility(visible, fade);
        b->repaint();
        b->notify_locked(locked);
        const bool takes = !(locked && jbox_get_ignoreclick(b->box));
        b->setInterceptsMouseClicks(takes, takes);
    }

    notifyView("startdrag");
    // A locked view selects nothing; presentation keeps only the boxes it shows.
    boxSelection.updateSelectionForView();
    cordSelection.updateSelectionForView();
    notifyView("enddrag");

    placeCordLayer();
    cordLayer->setVisible(true);
    // Cords come and go over the boxes' fade time.
    for (auto &owned : cordComponents) {
        const bool shown = !presentation && (!locked || !jpatchline_get_hidden(owned->getObject()));
        owned->updateComponentBoundsAndVisibility(shown, fade);
    }
    patchingToolsLayer->setVisible(!presentation);
    patchernotify_bglocked();
    if (locked || presentation)
        endEditGesturesForLockOrPresentation();
    if (viewport)
        viewport->getMappingOverlay().setVisible(viewLong("ismappingenabled") != 0);
    doUpdateBounds(false, false);
    content->repaint();
}

// Locked and presentation views offer no editing: the inspector button goes
// and a move or size in progress ends as a cancel, so no box stays half moved.
void PatcherComponent::endEditGesturesForLockOrPresentation()
{
    inspectorButton.reset();
    endSizeBoxes(true);
    if (movingBoxes)
        endMoveBoxes(true);
    content->setMouseCursor(juce::MouseCursor::NormalCursor);
}

void PatcherComponent::patchernotify_bglocked()
{
    if (!backgroundLayer)
        return;
    const bool children = getLocked() || !(patcher && jpatcher_get_bglocked(patcher));
    backgroundLayer->setInterceptsMouseClicks(false, children);
}

void PatcherComponent::patcherviewnotify_enablescrollbars()
{
    if (!viewport)
        return;
    bool h = true, v = true;
    if (getLocked()) {
        h = viewLong("enablehscroll") != 0;
        v = viewLong("enablevscroll") != 0;
    }
    // A viewport free to show beyond the canvas (the magnifier's lens) has none.
    if (!viewport->clampsViewPosition)
        h = v = false;
    viewport->setScrollBarsShown(v, h);
    viewport->setScrollOnDragMode(h || v ? juce::Viewport::ScrollOnDragMode::nonHover
                                         : juce::Viewport::ScrollOnDragMode::never);
}

void PatcherComponent::setAnimatorRunning(bool running)
{
    animatorRunning = running;
    if (!running && boundsUpdatePending)
        setBoundsQelem();
}
