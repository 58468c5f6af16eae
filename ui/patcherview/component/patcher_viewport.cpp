/*
 * Keeps the mapping overlay over the whole viewport, reports visible-area changes to the view and
 * its patcher component, and runs the timed scroll. startScrollAnimation stores a target and an
 * end time; each timer tick then works out its step afresh from the current position and the time
 * left, so no speed is stored. The last tick lands on the target, stops the timer and has the
 * patcher component clamp the position.
 */
#include "ui/patcherview/component/patcher_viewport.h"
#include "ui/patcherview/component/patcher_component.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

std::uint32_t toolkit_clock()
{
    return juce::Time::getMillisecondCounter();
}

}

std::uint32_t (*PatcherViewport::clock)() = toolkit_clock;

PatcherViewport::PatcherViewport(PatcherComponent &o) : owner(o), mappingOverlay(o)
{
    setWantsKeyboardFocus(false);
    addChildComponent(mappingOverlay);
}

PatcherViewport::~PatcherViewport()
{
    stopTimer();
    setViewedComponent(nullptr, false);
}

void PatcherViewport::resized()
{
    juce::Viewport::resized();
    mappingOverlay.setBounds(getLocalBounds());
    mappingOverlay.toFront(false);
}

void PatcherViewport::visibleAreaChanged(const juce::Rectangle<int> &)
{
    mappingOverlay.setBounds(getLocalBounds());
    if (owner.patcherView)
        object_method(owner.patcherView, gensym("visiblecanvasrectnotify"));
    owner.setBoundsQelem();
}

void PatcherViewport::paint(juce::Graphics &g)
{
    // The strips under the scroll bars.
    const int w = getMaximumVisibleWidth(), h = getMaximumVisibleHeight();
    // A scroll bar takes its thickness out of the visible maximum: a viewport 400 wide with a bar
    // of 15 has w = 385, and the strip runs from 385 to 400.
    const bool right = getWidth() > w, below = getHeight() > h;
    if (!right && !below)
        return;
    t_jrgba c{1, 1, 1, 1};
    if (t_object *patcher = owner.patcher) {
        if (owner.getLocked())
            jpatcher_get_bgcolor(patcher, &c);
        else
            jpatcher_get_editing_bgcolor(patcher, &c);
    }
    juce::Colour colour = juce_color_from_jrgba(&c);
    if (const juce::Component *top = getTopLevelComponent(); top && top->isOpaque())
        colour = colour.withAlpha(1.0f);
    g.setColour(colour);
    if (right)
        g.fillRect(w, 0, getWidth() - w, getHeight());
    if (below)
        g.fillRect(0, h, getWidth(), getHeight() - h);
}

bool PatcherViewport::keyPressed(const juce::KeyPress &key)
{
    if (preferences_getlong("arrowkeysscrollpatcher"))
        return juce::Viewport::keyPressed(key);
    return false;
}

void PatcherViewport::startScrollAnimation(juce::Point<int> to, double milliseconds)
{
    stopTimer();
    target = to;
    // The sum may wrap with the 32-bit counter; the signed difference in timerCallback still comes
    // out right.
    endTime = clock() + static_cast<std::uint32_t>(milliseconds);
    startTimer(scrollAnimationTickMs);
}

void PatcherViewport::stopScrollAnimation()
{
    stopTimer();
    endTime = 0;
}

void PatcherViewport::timerCallback()
{
    // Signed: a tick late past the end time has none left.
    const auto left = static_cast<std::int32_t>(endTime - clock());
    // With 100 ms left there are 3 steps, so a distance of 90 moves by 30 now. Under 33 ms there
    // are 0, and the position goes straight to the target.
    const int steps = left / scrollAnimationTickMs;
    if (steps > 0) {
        const juce::Point<int> at = getViewPosition();
        const int dx = static_cast<int>(std::lround(static_cast<double>(target.x - at.x) / steps));
        const int dy = static_cast<int>(std::lround(static_cast<double>(target.y - at.y) / steps));
        // A distance of 1 over 3 steps rounds to 0; rather than tick without moving, the scroll
        // then ends early on the target.
        if (dx != 0 || dy != 0) {
            setViewPosition(at.x + dx, at.y + dy);
            return;
        }
    }
    setViewPosition(target);
    stopTimer();
    endTime = 0;
    owner.clampViewPosition();
}
