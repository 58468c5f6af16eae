/*
 * Pure arithmetic on rectangles, with no state: inner comes first, and the other rectangles are
 * derived from its result.
 */
#include "ui/patcherview/overlays/mapping_overlay_geometry.h"

#include <algorithm>

namespace mapping_overlay_geometry {

namespace {

int whole(double v)
{
    // The cast cuts towards zero: margin 5 at zoom 1.5 gives 7, not 8.
    return static_cast<int>(v);
}

}

juce::Rectangle<int> inner(juce::Rectangle<int> bounds, double margin, double zoom)
{
    const int m = whole(margin * zoom);
    // With m at 7, a width of 10 would become -4, so it is held at 0.
    return {bounds.getX() + m, bounds.getY() + m, std::max(0, bounds.getWidth() - 2 * m),
            std::max(0, bounds.getHeight() - 2 * m)};
}

juce::Rectangle<int> target(juce::Rectangle<int> in, double margin, double zoom)
{
    return in.expanded(whole(0.5 * margin * zoom));
}

juce::Rectangle<int> marker(juce::Rectangle<int> in)
{
    // Leaves one pixel free at the top and right.
    return {in.getX() + in.getWidth() - 6, in.getY() + 1, 5, 5};
}

juce::Rectangle<int> target_frame(juce::Rectangle<int> in, double margin, double zoom)
{
    return in.expanded(whole(0.25 * margin * zoom));
}

float target_frame_thickness(double margin, double zoom)
{
    return static_cast<float>(0.5 * margin * zoom);
}

float dash_length(double zoom)
{
    return static_cast<float>(5 * zoom);
}

}
