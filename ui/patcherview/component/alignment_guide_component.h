// A snapping guide: a line between two canvas points, placed through the
// patcher view's zoom in its tools layer.
#pragma once

#include "ui/toolbar/zoomable_component.h"

class AlignmentGuideComponent : public ZoomableComponent {
public:
    AlignmentGuideComponent(ZoomController *zoom, double x1, double y1, double x2, double y2);

    /** At least one canvas unit wide and high. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

    const double x1, y1, x2, y2;
};
