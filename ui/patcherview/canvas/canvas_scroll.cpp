// Scrolling by the pointer: by hand (the view follows the drag) and
// automatically while a drag is outside the visible area.
#include "ui/patcherview/component/patcher_component.h"
#include "ui/window/zov_top_level_window.h"

#include <algorithm>
#include <cmath>

namespace {

// One automatic step along an axis: towards the side the pointer left,
// faster the further out it is.
int auto_scroll_step(float position, int shrunk)
{
    const float d = std::clamp(position, 2.0f, static_cast<float>(shrunk)) - position;
    if (d == 0)
        return 0;
    const int step = static_cast<int>(6 + 9 * std::min(std::abs(d), 150.0f) / 150);
    return d > 0 ? -step : step;
}

}

void PatcherComponent::handleDragAutoScroll(const juce::MouseEvent &e)
{
    if (!viewport || !content)
        return;
    const juce::Point<float> p = viewport->getLocalPoint(e.eventComponent, e.position);
    const int w = viewport->getViewWidth() - 2, h = viewport->getViewHeight() - 2;
    if (p.x > 1 && p.x < w && p.y > 1 && p.y < h) {
        juce::Desktop::getInstance().beginDragAutoRepeat(0);
        return;
    }
    juce::Desktop::getInstance().beginDragAutoRepeat(20);
    const double now = canvasClock();
    if (now - autoScrollLastTime < 15)
        return;
    autoScrollLastTime = now;
    const juce::Point<int> at = viewport->getViewPosition();
    const int maxX = std::max(0, content->getWidth() - viewport->getViewWidth());
    const int maxY = std::max(0, content->getHeight() - viewport->getViewHeight());
    const juce::Point<int> to(std::clamp(at.x + auto_scroll_step(p.x, w), 0, maxX),
                              std::clamp(at.y + auto_scroll_step(p.y, h), 0, maxY));
    if (to != at)
        viewport->setViewPosition(to);
}

void PatcherComponent::handleDragScroll(const juce::MouseEvent &e)
{
    if (!viewport)
        return;
    // Screen points: the content moves under the pointer as it scrolls.
    const juce::Point<int> drag = (e.getScreenPosition() - e.getMouseDownScreenPosition()) - dragScrollOffset;
    const juce::Point<int> step(viewport->isHorizontalScrollBarShown() ? drag.x : 0,
                                viewport->isVerticalScrollBarShown() ? drag.y : 0);
    if (step.isOrigin())
        return;
    viewport->setViewPosition(viewport->getViewPosition() - step);
    dragScrollOffset += step;
}

void PatcherComponent::changeListenerCallback(juce::ChangeBroadcaster *source)
{
    juce::Desktop *d = zov_running_desktop();
    if (!d || source != &d->getAnimator() || !boundsUpdatePending || d->getAnimator().isAnimating())
        return;
    setBoundsQelem();
}
