// What rides on a cord in the badge layer: the badge (a disc at the middle
// of the cord's longest piece for a watchpoint or a disabled cord), the
// temporary channel-count badge, the watchpoint display bubble and the
// message debugger's pill that travels along the cord.
#pragma once

#include "app/ui/bubble_component.h"
#include "ui/toolbar/zoomable_component.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class PatchlineComponent;

class PatchlineBadgeComponent : public ZoomableComponent, public juce::ChangeListener {
public:
    explicit PatchlineBadgeComponent(PatchlineComponent *cord);
    ~PatchlineBadgeComponent() override;

    /** The square of size + 2 about the middle of the cord's longest piece. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    void changeListenerCallback(juce::ChangeBroadcaster *) override;
    /** How far along the cord's path the badge sits; 0 without a path. */
    float getBadgePositionAlongPath() const;

    // The theme's badge colours as the last badge made read them.
    static juce::Colour monitorColour, breakColour, postColour, disabledColour;

protected:
    /** Whether the cord is hidden in a locked view: nothing is drawn then. */
    bool hiddenHere() const;

    const float size = 16;
    PatchlineComponent *cord; // not owned
    juce::DropShadowEffect shadow;
};

// The channel count of a multichannel cord while the mouse is over it.
class PatchlineInfoBadgeComponent : public PatchlineBadgeComponent {
public:
    explicit PatchlineInfoBadgeComponent(PatchlineComponent *cord) : PatchlineBadgeComponent(cord) {}
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
};

// The last message of a cord's watchpoint next to its badge.
class WatchpointDisplayComponent : public MyBubbleMessageComponent {
public:
    explicit WatchpointDisplayComponent(PatchlineComponent *cord);
    void show();

private:
    PatchlineComponent *cord;
};

// The pill with the message text on a cord that the message debugger holds.
class PatchlineMessageAnimation : public ZoomableComponent, public juce::ChangeListener, public juce::Timer {
public:
    PatchlineMessageAnimation(PatchlineComponent *cord, unsigned holdTime, unsigned tickInterval, unsigned runTime,
                              float size);
    ~PatchlineMessageAnimation() override;

    /** Swings between 45 and 55 percent of the cord. */
    void triggerPendingAnimation();
    /** Runs from the cord's start to its badge, again and again. */
    void triggerBreakpointAnimation();
    /** Runs on from the badge to the end, unless it is there already. */
    void triggerContinueAnimation();
    /** Runs on from where the pill is to the end, taking 8 ms a unit (1 to 2 s). */
    void triggerCompleteLineAnimation(bool loop);

    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    void changeListenerCallback(juce::ChangeBroadcaster *) override;
    void timerCallback() override;

    float getCurrentPosition() const noexcept { return current; }
    float getStartPosition() const noexcept { return start; }
    float getTargetPosition() const noexcept { return target; }
    unsigned getRunTime() const noexcept { return runTime; }
    bool isLooping() const noexcept { return looping; }
    bool isWaiting() const noexcept { return waiting; }
    const juce::String &getText() const noexcept { return text; }
    juce::Colour getColour() const noexcept { return colour; }

private:
    void begin(const char *colourName, float from, float to, bool loop);
    float pathLength() const;
    float badgePosition() const;
    juce::Point<float> pointAt(float distance) const;

    PatchlineComponent *cord; // not owned
    const unsigned holdTime, tickInterval;
    unsigned runTime;
    const float size;
    juce::Path path;
    float start = 0, target = 0, current = 0;
    uint32_t startTime = 0;
    bool looping = false, waiting = false;
    juce::String text;
    juce::Font font;
    juce::Colour colour;
    float textWidth = 0;
};
