// The base of the components that a zoom controller places: each knows its
// rectangle in canvas coordinates and follows the zoom and the world offset,
// keeping its exact fractional place beside the whole-pixel bounds.
#pragma once

#include "ui/toolbar/zoom_controller.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZoomableComponent : public juce::Component {
public:
    explicit ZoomableComponent(ZoomController *controller);
    ~ZoomableComponent() override;

    /** The component as a zoomable one, else null: a look-up in the set of
        live zoomable components, which a zoom step makes for every component
        of the canvas and which costs far less than a cross-cast. */
    static ZoomableComponent *fromComponent(juce::Component *c) noexcept;

    /** Places the component at its canvas rectangle, ending any animation of it. */
    void updateComponentBounds();
    /** The same placement, shown or hidden; animated over that many
        milliseconds once the component has been painted, else at once. */
    void updateComponentBoundsAndVisibility(bool visible, int milliseconds);
    /** The exact bounds in the parent, or the whole-pixel bounds when the
        component was moved by other means. */
    juce::Rectangle<float> getBoundsFractional() const;
    /** The current bounds mapped back to canvas coordinates. */
    juce::Rectangle<double> getBoundsCanvasRelative() const;

    /** The wanted rectangle in canvas coordinates. */
    virtual juce::Rectangle<double> getTargetBoundsCanvasRelative() const = 0;
    /** Paints in canvas units from the rectangle's top-left, through the transform. */
    virtual void paint(juce::Graphics &, const juce::AffineTransform &) {}
    virtual void paintOverChildren(juce::Graphics &, const juce::AffineTransform &) {}

    void paint(juce::Graphics &g) override;
    void paintOverChildren(juce::Graphics &g) override;

    ZoomController *getZoomController() const noexcept { return controller; }
    /** Set by the first paint: only a painted component fades. */
    bool hasBeenPainted() const noexcept { return painted; }

    /** The whole-pixel rectangle that holds a fractional one, clamped to 32 bits. */
    static juce::Rectangle<int> enclosingBounds(juce::Rectangle<float> r) noexcept;

protected:
    /** Sets the clip and the drawing transform for canvas-relative painting. */
    void prepareToPaint(juce::Graphics &g, juce::AffineTransform &t) const;

    ZoomController *controller;
    bool painted = false;
    bool unclipped = false;
    juce::Rectangle<float> fractionalBounds;

private:
    juce::Rectangle<float> targetBoundsInParent() const;
};
