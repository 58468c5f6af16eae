/*
 * Wraps JUCE's viewport with a timed scroll and an overlay stretched over the visible area. Every
 * change of the visible area, whether from the user or from an animation tick, comes through
 * visibleAreaChanged, which passes it on to the patcher component and the view. An animation is
 * just a target, an end time and a running timer, so starting another replaces the one in
 * progress.
 */
#include "ui/patcherview/patcher_viewport.h"
#include "ui/patcherview/patcher_component.h"

#include "zov/object.h"
#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

#include <cmath>

PatcherViewport::PatcherViewport(PatcherComponent &o) : owner(o)
{
    // Clicks fall through the overlay to the content. It is added hidden.
    mappingOverlay.setInterceptsMouseClicks(false, false);
    addChildComponent(mappingOverlay);
}

PatcherViewport::~PatcherViewport()
{
    stopTimer();
}

void PatcherViewport::resized()
{
    juce::Viewport::resized();
    mappingOverlay.setBounds(getLocalBounds());
}

void PatcherViewport::visibleAreaChanged(const juce::Rectangle<int> &)
{
    owner.setBoundsQelem();
    if (owner.patcherView)
        object_method(owner.patcherView, gensym("visiblecanvasrectnotify"));
}

void PatcherViewport::startScrollAnimation(juce::Point<int> to, double milliseconds)
{
    target = to;
    endTime = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    startTimer(scrollAnimationTickMs);
}

void PatcherViewport::stopScrollAnimation()
{
    stopTimer();
}

// Each tick covers the distance left divided by the ticks left, and the
// last one lands on the target.
void PatcherViewport::timerCallback()
{
    const double left = endTime - juce::Time::getMillisecondCounterHiRes();
    if (left <= 0) {
        stopTimer();
        setViewPosition(target);
        owner.clampViewPosition();
        return;
    }
    // Working from the time left lets late ticks catch up: with 100 ms to go there are 4 ticks, so
    // a distance of 80 pixels moves by 20 now.
    const double ticks = std::max(1.0, std::ceil(left / scrollAnimationTickMs));
    const juce::Point<int> at = getViewPosition();
    setViewPosition(at.x + juce::roundToInt((target.x - at.x) / ticks), at.y + juce::roundToInt((target.y - at.y) / ticks));
}
