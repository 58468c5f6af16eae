// The badge at an outlet whose calls the message debugger holds: the count
// of waiting calls and a close button that throws them away.
#pragma once

#include "ui/toolbar/zoomable_component.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BoxComponent;

class PendingOutletCallsComponent : public ZoomableComponent, public juce::ComponentListener {
public:
    PendingOutletCallsComponent(BoxComponent *box, long outlet);
    ~PendingOutletCallsComponent() override;

    void mouseEnter(const juce::MouseEvent &) override { repaint(); }
    void mouseExit(const juce::MouseEvent &) override { repaint(); }
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    /** From the bottom-right corner of the outlet, room for three digits. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    void componentMovedOrResized(juce::Component &, bool, bool) override { updateComponentBounds(); }
    void componentBeingDeleted(juce::Component &) override;

    long getOutletIndex() const noexcept { return outletIndex; }
    bool isPressed() const noexcept { return pressed; }
    /** Whether a pixel of the badge lies on the close circle. */
    bool isOverCloseButton(juce::Point<float> pixel) const;

private:
    /** Where the close circle starts, in canvas units from the badge's corner. */
    double closeInset() const noexcept { return badgeHeight / 2.0 - 6; }
    double zoom() const noexcept;

    bool pressed = false;
    BoxComponent *box;
    juce::Font badgeFont;
    long outletIndex;
    int badgeHeight;
};
