#include "zov/jgraphics.h"

#include <gtest/gtest.h>

namespace {

TEST(RoundedRectangle, corners_are_cut_and_the_cross_is_in)
{
    const struct {
        t_rect r;
        double corner;
        t_pt p;
        long in;
    } cases[] = {
        {{0, 0, 20, 20}, 6, {1, 1}, 0},     // outside the top-left arc
        {{0, 0, 20, 20}, 6, {3, 3}, 1},     // inside the arc
        {{0, 0, 20, 20}, 6, {19, 19}, 0},   // outside the bottom-right arc
        {{0, 0, 20, 20}, 6, {10, 0.2}, 1},  // the cross, by x
        {{0, 0, 20, 20}, 6, {0.2, 10}, 1},  // the cross, by y
        {{0, 0, 20, 20}, 6, {20, 10}, 0},   // the right border is out
        {{0, 0, 20, 20}, 6, {-1, 10}, 0},
        {{0, 0, 10, 10}, 8, {5, 0.2}, 1},   // corners wider than half: limited by the path
        {{0, 0, 10, 10}, 8, {0.5, 0.5}, 0},
        {{0, 0, 20, 20}, 0, {0, 0}, 1},     // no rounding
    };
    for (const auto &c : cases)
        EXPECT_EQ(jgraphics_ptinroundedrect(c.p, c.corner, c.corner, c.r), c.in)
            << c.r.width << " " << c.corner << " (" << c.p.x << "," << c.p.y << ")";
}

TEST(SegmentAgainstRectangle, reports_the_first_side_crossed_in_order)
{
    const t_rect r{0, 0, 10, 10};
    const struct {
        t_pt start;
        t_pt end;
        long crossed;
        double x, y;
    } cases[] = {
        {{-5, 5}, {15, 5}, 1, 0, 5},      // top missed, left tested second
        {{5, -5}, {5, 15}, 1, 5, 0},      // top first, though the bottom is crossed too
        {{5, 5}, {15, 5}, 1, 10, 5},      // from inside through the right side
        {{5, 5}, {5, 15}, 1, 5, 10},      // from inside through the bottom
        {{-5, -5}, {0, 0}, 1, 0, 0},      // ending on the top side's start
        {{20, 20}, {30, 30}, 0, 10, 10},  // a miss leaves the bottom side's point
        {{20, 12}, {30, 12}, 0, 15, 11},  // parallel to the bottom: the toolkit's midpoint
        {{2, 2}, {8, 8}, 0, 10, 10},      // wholly inside
    };
    for (const auto &c : cases) {
        double x = -99, y = -99;
        EXPECT_EQ(jgraphics_line_intersects_rect(c.start, c.end, r, &x, &y), c.crossed)
            << c.start.x << "," << c.start.y;
        EXPECT_FLOAT_EQ(x, c.x) << c.start.x << "," << c.start.y;
        EXPECT_FLOAT_EQ(y, c.y) << c.start.x << "," << c.start.y;
    }
}

}
