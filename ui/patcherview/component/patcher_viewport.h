// The viewport of a patcher view: scrolls the content component, keeps its
// view position inside the content while it clamps, animates a scroll in
// 33 ms steps, paints the margins the content leaves and tells its patcher
// component when the visible area moves.
#pragma once

#include "ui/patcherview/overlays/parameter_mapping_overlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class PatcherComponent;

class PatcherViewport : public juce::Viewport, public juce::Timer {
public:
    explicit PatcherViewport(PatcherComponent &owner);
    /** Lets go of the content without deleting it. */
    ~PatcherViewport() override;

    /** Sizes the overlay, tells the view and sets the bounds qelem of the patcher component. */
    void visibleAreaChanged(const juce::Rectangle<int> &newVisibleArea) override;
    /** The strips right of and below the widest and tallest content shown. */
    void paint(juce::Graphics &g) override;
    /** Scroll keys only with the preference "arrowkeysscrollpatcher" on. */
    bool keyPressed(const juce::KeyPress &key) override;

    /** Moves to the content point over `milliseconds`, ticking every 33 ms. */
    void startScrollAnimation(juce::Point<int> target, double milliseconds);
    void stopScrollAnimation();
    bool isScrollAnimating() const noexcept { return isTimerRunning(); }
    juce::Point<int> getScrollTarget() const noexcept { return target; }
    /** One step: the distance left over the whole ticks left, the last one on the target. */
    void timerCallback() override;

    /** While on (the default), the view position stays inside the content. */
    bool clampsViewPosition = true;
    /** The overlay of the mapping mode; shown only in a mapping mode. */
    ParameterMappingOverlay &getMappingOverlay() noexcept { return mappingOverlay; }

    static constexpr int scrollAnimationTickMs = 33;
    /** The millisecond counter the animation reads (tests set it). */
    static std::uint32_t (*clock)();

private:
    void resized() override;

    PatcherComponent &owner;
    juce::Point<int> target;
    std::uint32_t endTime = 0;
    ParameterMappingOverlay mappingOverlay;
};
