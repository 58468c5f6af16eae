/*
 * Draws a guide as a filled rectangle spanning its two fixed end points, in the theme's colour.
 */
#include "ui/patcherview/component/alignment_guide_component.h"

#include "graphics/draw/jgraphics_juce.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>

AlignmentGuideComponent::AlignmentGuideComponent(ZoomController *zoom, double ax, double ay, double bx, double by)
    : ZoomableComponent(zoom), x1(ax), y1(ay), x2(bx), y2(by)
{
    // Neither the guide nor its children take clicks, so it can't get in the way of a drag beneath
    // it.
    setInterceptsMouseClicks(false, false);
}

juce::Rectangle<double> AlignmentGuideComponent::getTargetBoundsCanvasRelative() const
{
    // The ends may come in either order: (200, 50) and (10, 50) give a rectangle at 10, 50, 190
    // wide and 1 high.
    return {std::min(x1, x2), std::min(y1, y2), std::max(std::abs(x1 - x2), 1.0), std::max(std::abs(y1 - y2), 1.0)};
}

void AlignmentGuideComponent::paint(juce::Graphics &g, const juce::AffineTransform &)
{
    // A theme without the colour still shows its guides.
    t_jrgba colour{0.0, 0.53, 1.0, 1.0};
    jcolor_getcolor(gensym("alignmentguide"), &colour, nullptr);
    g.fillAll(juce_color_from_jrgba(&colour));
}
