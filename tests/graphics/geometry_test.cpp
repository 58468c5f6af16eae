/*
 * Checks the rectangle, point and line helpers against tables of cases with exact comparisons. The
 * helpers do not agree on what true looks like: the two rectangle pair tests answer -1, while the
 * point and line tests answer 1, so the tables hold the raw return values.
 */
#include "zov/jgraphics.h"

#include <gtest/gtest.h>

namespace {

struct rect_pair_case {
    t_rect a;
    t_rect b;
    long intersects;
    long contains; // a contains b
};

TEST(Geometry, rectangle_pairs_answer_minus_one_for_true)
{
    // The order of the pair matters: an empty second rectangle inside the first counts as met and
    // contained, but a first rectangle without width or height meets nothing here.
    const rect_pair_case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, 0, 0},       // touching on a border only
        {{0, 0, 10, 10}, {9.5, 9.5, 0, 0}, -1, -1},  // an empty second rectangle inside
        {{0, 0, 0, 10}, {-5, -5, 20, 20}, 0, 0},     // the first has no width
        {{0, 0, 10, 0}, {-5, -5, 20, 20}, 0, 0},     // the first has no height
        {{-5, -5, 20, 20}, {0, 0, 10, 10}, -1, -1},  // b wholly inside
        {{0, 0, 10, 10}, {0, 0, 10, 10}, -1, -1},    // a rectangle contains itself
        {{0, 0, 10, 10}, {5, 5, 10, 10}, -1, 0},     // overlapping corners
        {{0, 0, 10, 10}, {0, 10.5, 10, 10}, 0, 0},   // apart below
        {{0, 0, 10, 10}, {-1, 0, 10, 10}, -1, 0},    // sticks out on the left
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y << "," << c.b.width << "," << c.b.height);
        EXPECT_EQ(jgraphics_rectintersectsrect(&c.a, &c.b), c.intersects);
        EXPECT_EQ(jgraphics_rectcontainsrect(&c.a, &c.b), c.contains);
    }
}

TEST(Geometry, intersection_is_the_overlap_or_all_zero)
{
    // For the third row the left edge is max(0, 2) = 2, the top max(0, -4) = 0, the right min(10,
    // 5) = 5 and the bottom min(10, 26) = 10, giving {2, 0, 3, 10}. Without an overlap x and y are
    // zeroed too, not just the size.
    const struct {
        t_rect a;
        t_rect b;
        t_rect expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {2, -4, 3, 30}, {2, 0, 3, 10}},
        {{3, 4, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {0, 10, 10, 10}, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        t_rect r = jgraphics_intersectrects(&c.a, &c.b);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

TEST(Geometry, point_in_rectangle_takes_left_and_top_borders_only)
{
    const t_rect r{0, 0, 10, 10};
    const struct {
        t_pt p;
        long in;
    } cases[] = {{{0, 0}, 1}, {{10, 5}, 0}, {{5, 10}, 0}, {{9.999, 9.999}, 1}, {{-0.001, 5}, 0}, {{5, 5}, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(jgraphics_ptinrect(c.p, r), c.in) << c.p.x << "," << c.p.y;
}

TEST(Geometry, rounding_takes_halves_away_from_zero)
{
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and taking the floor would
    // wrongly give 1.
    const struct {
        double v;
        double expected;
    } cases[] = {{2.5, 3},  {-2.5, -3}, {1.5, 2},  {-1.5, -2}, {0.49999999999999994, 0}, {-0.49999999999999994, 0},
                 {2.4, 2},  {-2.4, -2}, {0, 0},    {7, 7},     {1e15 + 0.5, 1e15 + 1},   {-0.6, -1}};
    for (const auto &c : cases) {
        t_pt p{c.v, -c.v};
        jgraphics_pt_round(&p);
        EXPECT_EQ(p.x, c.expected) << c.v;
        EXPECT_EQ(p.y, -c.expected) << c.v;
        // Width and height are rounded on their own, not from the far edge: x 2.5 and width 2.5
        // both give 3. A negative height keeps its sign.
        t_rect r{c.v, 0.5, c.v, -0.5};
        jgraphics_rectangle_round(&r);
        EXPECT_EQ(r.x, c.expected) << c.v;
        EXPECT_EQ(r.width, c.expected) << c.v;
        EXPECT_EQ(r.y, 1);
        EXPECT_EQ(r.height, -1);
    }
}

TEST(Geometry, points_on_the_same_side_of_a_line)
{
    const t_pt a{0, 0};
    const t_pt b{10, 0};
    // The line has no ends, and a point on it belongs to neither side, so even two equal points on
    // it answer 0.
    const struct {
        t_pt p;
        t_pt q;
        long same;
    } cases[] = {
        {{0, 1}, {5, 2}, 1},   {{0, 1}, {0, -1}, 0},  {{0, 0}, {0, 1}, 0},
        {{3, -1}, {-7, -9}, 1}, {{20, 0}, {20, 0}, 0}, // on the line's extension
    };
    for (const auto &c : cases)
        EXPECT_EQ(jgraphics_points_on_same_side_of_line(c.p, c.q, a, b), c.same);
    // A slanted line: y = x.
    EXPECT_EQ(jgraphics_points_on_same_side_of_line({0, 1}, {5, 9}, {0, 0}, {1, 1}), 1);
    // Here y - x is 1 for the first point and -1 for the second, so they lie on opposite sides.
    EXPECT_EQ(jgraphics_points_on_same_side_of_line({0, 1}, {5, 4}, {0, 0}, {1, 1}), 0);
}

}
