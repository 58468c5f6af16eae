// The message debugger's pill: the message's text travelling along the cord,
// from a start to a target distance in one run, waiting at the target and
// running again while it loops, deleted by its cord after a last run.
#include "ui/patchcords/patchline_badges.h"

#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/cords/jpatchline.h"
#include "ui/patcherview/listeners/overlay_clock.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/cords/patchline_component.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

// Hands back a copy, so a stored path goes stale when the cord moves and has to be fetched again.
// With no component or no path the result is empty, and its length is then 0.
juce::Path cord_path(PatchlineComponent *c)
{
    t_jpath *p = c ? jpatchline_getpath(reinterpret_cast<t_jpatchline *>(c->getObject())) : nullptr;
    juce::Path *j = p ? jgraphics_juce_path_from_path(p) : nullptr;
    return j ? *j : juce::Path();
}

}

// Text and width are taken once here, so the pill keeps the message it was built with, while the
// triggers fetch only the path anew. No timer runs until one of the trigger methods calls begin().
PatchlineMessageAnimation::PatchlineMessageAnimation(PatchlineComponent *c, unsigned hold, unsigned tick,
                                                     unsigned run, float pillSize)
    : ZoomableComponent(c && c->getOwner() ? c->getOwner()->getZoomController() : nullptr), cord(c), holdTime(hold),
      tickInterval(tick), runTime(run), size(pillSize), font("Lato Heavy", 14.0f, juce::Font::plain)
{
    setInterceptsMouseClicks(false, false);
    text = PatchlineComponent::getProbeValues(cord);
    textWidth = font.getStringWidthFloat(text);
    path = cord_path(cord);
    if (cord)
        cord->addChangeListener(this);
}

PatchlineMessageAnimation::~PatchlineMessageAnimation()
{
    if (cord)
        cord->removeChangeListener(this);
}

float PatchlineMessageAnimation::pathLength() const
{
    return path.getLength();
}

// Without a badge the middle of the path stands in: a path 200 long gives 100.
float PatchlineMessageAnimation::badgePosition() const
{
    if (PatchlineBadgeComponent *b = cord ? cord->getBadge() : nullptr)
        return b->getBadgePositionAlongPath();
    return pathLength() / 2;
}

juce::Point<float> PatchlineMessageAnimation::pointAt(float distance) const
{
    return path.getPointAlongPath(distance, juce::AffineTransform(), 0.6f);
}

// Every trigger ends here. The flag for a hold under way is not reset: if it is set, the first
// tick clears it and takes the start time anew, so the run still begins at its start.
void PatchlineMessageAnimation::begin(const char *colourName, float from, float to, bool loop)
{
    colour = theme_colour(colourName).withAlpha(0.7f);
    start = from;
    target = to;
    current = start;
    startTime = overlay_clock_ms();
    looping = loop;
    startTimer(static_cast<int>(tickInterval));
    updateComponentBounds();
}

// Loops over the middle tenth of the cord: on a path 200 long, from 90 to 110.
void PatchlineMessageAnimation::triggerPendingAnimation()
{
    path = cord_path(cord);
    begin("patchline_badge_break", 0.45f * pathLength(), 0.55f * pathLength(), true);
}

void PatchlineMessageAnimation::triggerBreakpointAnimation()
{
    path = cord_path(cord);
    begin("patchline_badge_break", 0, badgePosition(), true);
}

void PatchlineMessageAnimation::triggerContinueAnimation()
{
    // The pill already ran to the end.
    if (target >= pathLength())
        return;
    path = cord_path(cord);
    begin("patchline_badge_post", badgePosition(), pathLength(), false);
}

// Sets out from wherever the pill is now, so a pill held at the badge goes on without a jump.
void PatchlineMessageAnimation::triggerCompleteLineAnimation(bool loop)
{
    path = cord_path(cord);
    const float length = pathLength(), from = current;
    if (length != 0) {
        // 8 ms a unit of the way left, between one and two seconds.
        unsigned ms = static_cast<unsigned>(std::max(0.0f, (length - from) * 2000 / 250));
        // With 300 units left, 2400 is cut to 2000; 150 left stay at 1200; 50 left give 400,
        // raised to 1000. The max with 0 above keeps a negative float from being cast to unsigned.
        ms = std::min(ms, 2000u);
        if (ms <= 1000)
            ms = 1000;
        runTime = ms;
        if (cord && cord->getObject()) {
            t_atom a;
            atom_setfloat(&a, static_cast<double>(ms));
            object_attr_setvalueof(cord->getObject(), gensym("pulsationtime"), 1, &a);
        }
    }
    begin("patchline_badge_post", from, length, loop);
}

void PatchlineMessageAnimation::timerCallback()
{
    const uint32_t now = overlay_clock_ms();
    uint32_t elapsed;
    if (waiting) {
        current = start;
        startTime = now;
        waiting = false;
        startTimer(static_cast<int>(tickInterval));
        elapsed = 0;
    } else {
        // Unsigned subtraction gives the right difference even when the 32-bit clock wraps between
        // the two readings.
        elapsed = now - startTime;
    }
    // The strict comparison also keeps a run time of 0 from reaching the division. From 0 to 100
    // in 1000 ms, 250 ms elapsed puts the pill at 25.
    if (elapsed < runTime) {
        current = start + (target - start) * static_cast<float>(elapsed) / static_cast<float>(runTime);
        updateComponentBounds();
    } else if (looping) {
        waiting = true;
        current = target;
        // The timer's period becomes the hold, so the next callback is the end of the wait and
        // sets the short tick again.
        startTimer(static_cast<int>(holdTime));
        updateComponentBounds();
    } else if (cord) {
        stopTimer();
        cord->deleteAnimation(); // deletes this
    }
}

// The start time is kept, so a run under way bends to the new target at its next tick. A waiting
// pill is moved at once, as its next tick comes only after the hold.
void PatchlineMessageAnimation::changeListenerCallback(juce::ChangeBroadcaster *)
{
    path = cord_path(cord);
    if (!looping) {
        target = pathLength();
        return;
    }
    target = badgePosition();
    if (waiting) {
        current = target;
        updateComponentBounds();
    }
}

// Unzoomed units, centred across the point on the path: a text 40 wide with size 20 gives half =
// 30.2, a width of 60.4.
juce::Rectangle<double> PatchlineMessageAnimation::getTargetBoundsCanvasRelative() const
{
    const juce::Point<float> p = pointAt(current);
    const double half = (textWidth + size + 0.4) / 2;
    return {p.x - half, p.y - size / 2.0, 2 * half, font.getHeight() + 10.0};
}

void PatchlineMessageAnimation::paint(juce::Graphics &g, const juce::AffineTransform &)
{
    const float zoom = cord && cord->getOwner() ? static_cast<float>(cord->getOwner()->getZoomFactor()) : 1.0f;
    g.setColour(colour);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), zoom * size / 2);
    g.setColour(juce::Colours::white);
    // withHeight returns a changed copy; the member keeps its unzoomed height, which the bounds
    // above rely on.
    g.setFont(font.withHeight(font.getHeight() * zoom));
    g.drawFittedText(text, getLocalBounds(), juce::Justification::centred, 1);
}
