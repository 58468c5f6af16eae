// Where the mapping overlay draws for a box component's bounds, at zoom 1
// and 2: the inner rectangle, the learning target's rectangle and frame,
// the mapped marker and the dash.
#include "ui/patcherview/overlays/mapping_overlay_geometry.h"

#include <gtest/gtest.h>

namespace {

namespace geometry = mapping_overlay_geometry;
using R = juce::Rectangle<int>;

TEST(mapping_overlay_geometry, places_rectangles_and_markers_by_zoom)
{
    const struct {
        double zoom;
        R bounds, inner, target, frame, marker;
        float thickness, dash;
    } rows[] = {
        // A 50 x 20 box at (10, 10): its component is 7 wider on each side.
        {1, {3, 3, 64, 34}, {10, 10, 50, 20}, {7, 7, 56, 26}, {9, 9, 52, 22}, {54, 11, 5, 5}, 3.5f, 5},
        // At zoom 2 the component and the margin double: 14 in, 7 out, 3 for the frame.
        {2, {6, 6, 128, 68}, {20, 20, 100, 40}, {13, 13, 114, 54}, {17, 17, 106, 46}, {114, 21, 5, 5}, 7, 10},
        // Zoom 1.5: 10.5 rounds down to 10, 5.25 to 5, 2.625 to 2.
        {1.5, {0, 0, 40, 40}, {10, 10, 20, 20}, {5, 5, 30, 30}, {8, 8, 24, 24}, {24, 11, 5, 5}, 5.25f, 7.5f},
        // A component smaller than twice the margin has no inside.
        {2, {0, 0, 20, 10}, {14, 14, 0, 0}, {7, 7, 14, 14}, {11, 11, 6, 6}, {8, 15, 5, 5}, 7, 10},
    };
    for (const auto &r : rows) {
        const R in = geometry::inner(r.bounds, 7, r.zoom);
        EXPECT_EQ(in, r.inner) << r.zoom;
        EXPECT_EQ(geometry::target(in, 7, r.zoom), r.target) << r.zoom;
        EXPECT_EQ(geometry::target_frame(in, 7, r.zoom), r.frame) << r.zoom;
        EXPECT_EQ(geometry::marker(in), r.marker) << r.zoom;
        EXPECT_FLOAT_EQ(geometry::target_frame_thickness(7, r.zoom), r.thickness) << r.zoom;
        EXPECT_FLOAT_EQ(geometry::dash_length(r.zoom), r.dash) << r.zoom;
    }
}

}
