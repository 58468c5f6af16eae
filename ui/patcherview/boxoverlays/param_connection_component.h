// The hint of where a box's parameter is connected: a rounded outline from
// the box to the connected object's box, labelled over the latter.
#pragma once

#include "ui/toolbar/zoomable_component.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BoxComponent;
class PatcherComponent;

class ParamConnectionComponent : public ZoomableComponent, public juce::ComponentListener {
public:
    ParamConnectionComponent(PatcherComponent *owner, BoxComponent *source, t_object *target, t_symbol *label);
    ~ParamConnectionComponent() override;

    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    void componentMovedOrResized(juce::Component &, bool, bool) override { updateComponentBounds(); }
    void componentBeingDeleted(juce::Component &c) override;

    /** Builds both paths from the source's and the target's grown
        rectangles (canvas units); no source gives the label frame alone. */
    void createPath(const juce::Rectangle<double> *source, const juce::Rectangle<double> &target) const;

    const juce::Path &getOutlinePath() const noexcept { return outlinePath; }
    const juce::Path &getLabelPath() const noexcept { return labelPath; }
    juce::Point<double> getOrigin() const noexcept { return origin; }
    BoxComponent *getSource() const noexcept { return source; }

private:
    PatcherComponent *owner;
    BoxComponent *source;
    // Rebuilt whenever the bounds are asked.
    mutable juce::Path outlinePath, labelPath;
    mutable juce::Point<double> origin;
    t_object *target;
    t_symbol *label;
    juce::Font labelFont;
};
