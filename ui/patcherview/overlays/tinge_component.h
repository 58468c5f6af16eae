// Brief marks over the canvas in the patcher component's tools layer: a
// translucent rounded rectangle that fades away (a tinge), and the pulsing
// target where a palette item will land.
#pragma once

#include "ui/toolbar/zoomable_component.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TingeComponent : public ZoomableComponent, private juce::Timer {
public:
    /** Over the canvas rectangle, which it does not grow itself. */
    TingeComponent(ZoomController *zoom, juce::Rectangle<double> canvasRect, juce::Colour colour);

    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override { return rect; }
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

    /** Waits that long at full opacity, then fades and deletes itself. */
    void startTimed(int milliseconds);
    /** Fades from now on and then deletes itself. */
    void startFading();
    /** Opacity 0 and repainted, for a removal at once. */
    void clear();

    float getOpacity() const noexcept { return opacity; }
    bool isFading() const noexcept { return fading; }
    juce::Colour getColour() const noexcept { return colour; }

private:
    void timerCallback() override;

    juce::Rectangle<double> rect;
    juce::Colour colour;
    float opacity = 0.5f;
    bool fading = false;
};

class PaletteTargetComponent : public ZoomableComponent, private juce::Timer {
public:
    PaletteTargetComponent(ZoomController *zoom, int x, int y);

    /** 20 by 20 canvas units from the point. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override { return {double(x), double(y), 20, 20}; }
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

    float getOpacity() const noexcept { return opacity; }
    /** One pulse step, as the timer takes it. */
    void step();

private:
    void timerCallback() override { step(); }

    const int x, y;
    float opacity = 0.2f;
    float increment = 0.1f;
};
