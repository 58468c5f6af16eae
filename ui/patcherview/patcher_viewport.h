// The viewport of a patcher view: scrolls the content component, keeps its
// view position inside the content while it clamps, animates a scroll in
// 33 ms steps and tells its patcher component when the visible area moves.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponent;

class PatcherViewport : public juce::Viewport, private juce::Timer {
public:
    explicit PatcherViewport(PatcherComponent &owner);
    ~PatcherViewport() override;

    /** Sets the bounds qelem of the patcher component and tells its view. */
    void visibleAreaChanged(const juce::Rectangle<int> &newVisibleArea) override;

    /** Moves to the content point over `milliseconds`, ticking every 33 ms. */
    void startScrollAnimation(juce::Point<int> target, double milliseconds);
    void stopScrollAnimation();
    bool isScrollAnimating() const noexcept { return isTimerRunning(); }
    juce::Point<int> getScrollTarget() const noexcept { return target; }

    /** While on (the default), the view position stays inside the content. */
    bool clampsViewPosition = true;
    /** The overlay of the mapping mode; shown only in a mapping mode. */
    juce::Component &getMappingOverlay() noexcept { return mappingOverlay; }

    static constexpr int scrollAnimationTickMs = 33;

private:
    void timerCallback() override;
    void resized() override;

    PatcherComponent &owner;
    juce::Point<int> target;
    double endTime = 0;
    juce::Component mappingOverlay;
};
