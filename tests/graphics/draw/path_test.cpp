/*
 * Checks the geometry of paths: lines, arcs, rectangles, bubbles, hit tests and path objects that
 * stand apart from a context. A context's path is kept in device coordinates, with the user
 * transform applied as shapes are added, while questions put to the context, such as its extents
 * or current point, are answered in user units. The helpers copy the path out, read the copy and
 * release it, so the context's own path stays as it was and the numbers they return are in device
 * units.
 */
#include "graphics/draw/jgraphics_juce.h"
#include "tests/graphics/draw/draw_fixture.h"

#include "zov/sysmem.h"

#include <cmath>
#include <vector>

namespace {

using zov_test::canvas;
constexpr double pi = juce::MathConstants<double>::pi;

class path_test : public zov_test::draw_test {};

// Returns the context's path as a vector. The element array is handed over to the caller, so it is
// copied first and then freed with sysmem_freeptr, apart from the path copy, which has its own
// destroy call.
std::vector<t_jgraphics_pathelem> elements(t_jgraphics *g)
{
    t_jpath *p = jgraphics_copy_path(g);
    t_jgraphics_pathelem *elems = nullptr;
    long n = jgraphics_path_getpathelems(p, &elems);
    std::vector<t_jgraphics_pathelem> out(elems, elems + n);
    sysmem_freeptr(elems);
    jgraphics_path_destroy(p);
    return out;
}

std::vector<int> types(t_jgraphics *g)
{
    std::vector<int> out;
    for (const auto &e : elements(g))
        out.push_back(e.type);
    return out;
}

// Measures the outline in device units. A scaled context would therefore report a scaled length.
double length(t_jgraphics *g)
{
    t_jpath *p = jgraphics_copy_path(g);
    double l = jgraphics_path_getlength(p);
    jgraphics_path_destroy(p);
    return l;
}

TEST_F(path_test, a_negative_rectangle_is_the_same_outline)
{
    canvas a, b;
    // From 10 with a size of -5 the rectangle spans 5 to 10, the same as the positive one below.
    // Its five elements are a move, three lines and a close.
    jgraphics_rectangle(a.g, 10, 10, -5, -5);
    jgraphics_rectangle(b.g, 5, 5, 5, 5);
    auto ea = elements(a.g);
    auto eb = elements(b.g);
    ASSERT_EQ(ea.size(), 5u);
    ASSERT_EQ(ea.size(), eb.size());
    for (size_t i = 0; i < ea.size(); ++i) {
        EXPECT_EQ(ea[i].type, eb[i].type);
        EXPECT_EQ(ea[i].x1, eb[i].x1);
        EXPECT_EQ(ea[i].y1, eb[i].y1);
    }
    EXPECT_EQ(ea[0].x1, 5);
    EXPECT_EQ(ea[1].x1, 10); // larger x first
    EXPECT_EQ(ea[1].y1, 5);
}

TEST_F(path_test, elements_of_a_move_a_line_and_a_close)
{
    canvas c;
    jgraphics_move_to(c.g, 1, 2);
    jgraphics_line_to(c.g, 3, 4);
    jgraphics_close_path(c.g);
    auto e = elements(c.g);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].type, JGRAPHICS_PATH_STARTNEWSUBPATH);
    EXPECT_EQ(e[1].type, JGRAPHICS_PATH_LINETO);
    EXPECT_EQ(e[2].type, JGRAPHICS_PATH_CLOSEPATH);
    EXPECT_EQ(e[1].x1, 3);
    EXPECT_EQ(e[1].y1, 4);
    // Coordinates an element does not use read as 0: a line has just its end in x1 and y1, and a
    // close has none.
    EXPECT_EQ(e[1].x2, 0);
    EXPECT_EQ(e[2].x1, 0);
}

TEST_F(path_test, an_arc_starts_a_sub_path_only_on_an_empty_path)
{
    canvas alone, after;
    jgraphics_arc(alone.g, 20, 20, 10, 0, pi / 2);
    EXPECT_EQ(types(alone.g).front(), JGRAPHICS_PATH_STARTNEWSUBPATH);
    auto first = elements(alone.g).front();
    EXPECT_NEAR(first.x1, 30, 1e-4); // angle 0 points along +x
    EXPECT_NEAR(first.y1, 20, 1e-4);

    jgraphics_move_to(after.g, 0, 0);
    jgraphics_arc(after.g, 20, 20, 10, 0, pi / 2);
    auto t = types(after.g);
    EXPECT_EQ(t[0], JGRAPHICS_PATH_STARTNEWSUBPATH);
    EXPECT_EQ(t[1], JGRAPHICS_PATH_LINETO); // joined from (0, 0)
    EXPECT_EQ(std::count(t.begin(), t.end(), JGRAPHICS_PATH_STARTNEWSUBPATH), 1);
}

// An arc call and the sweep expected of it. One turn at radius 10 measures 2 * pi * 10, about
// 62.8, so 0.75 turns come to 47.1.
struct sweep_case {
    const char *name;
    void (*add)(t_jgraphics *);
    double turns; // of a circle of radius 10
};

// The plain arc keeps its full 5 pi, 2.5 turns, where the oval one stops after one. The negative
// arc goes the long way round from 0 to pi / 2, and an end angle below the start gains a turn: pi
// to 2.5 pi is again 0.75.
const sweep_case sweep_cases[] = {
    {"arc_without_limit", [](t_jgraphics *g) { jgraphics_arc(g, 20, 20, 10, 0, 5 * pi); }, 2.5},
    {"ovalarc_one_turn", [](t_jgraphics *g) { jgraphics_ovalarc(g, 20, 20, 10, 10, 0, 5 * pi); }, 1},
    {"arc_negative_three_quarters", [](t_jgraphics *g) { jgraphics_arc_negative(g, 20, 20, 10, 0, pi / 2); }, 0.75},
    {"arc_wraps_angle2", [](t_jgraphics *g) { jgraphics_arc(g, 20, 20, 10, pi, pi / 2); }, 0.75},
};

TEST_F(path_test, arcs_sweep_as_their_kind_limits_them)
{
    for (const auto &k : sweep_cases) {
        SCOPED_TRACE(k.name);
        canvas c;
        k.add(c.g);
        // The tolerance is needed because arcs consist of short straight lines, which measure
        // slightly less than the true circle.
        EXPECT_NEAR(length(c.g), k.turns * 2 * pi * 10, 0.5);
    }
}

TEST_F(path_test, a_negative_arc_runs_counter_clockwise)
{
    canvas c;
    jgraphics_arc_negative(c.g, 20, 20, 10, 0, -pi / 2);
    auto e = elements(c.g);
    // Counter-clockwise on screen from +x is towards -y; JUCE adds arcs as lines.
    EXPECT_EQ(e.back().type, JGRAPHICS_PATH_LINETO);
    EXPECT_NEAR(e.back().x1, 20, 1e-3);
    EXPECT_NEAR(e.back().y1, 10, 1e-3);
    // The end point alone would not show the direction, since a clockwise sweep of three quarters
    // ends there too. The first step must already go up from the start at y 20.
    EXPECT_LT(e[1].y1, 20);
}

TEST_F(path_test, a_pie_segment_is_limited_to_two_and_a_half_turns)
{
    canvas limited, exact;
    jgraphics_piesegment(limited.g, 20, 20, 10, 0, 5 * pi, 0);
    jgraphics_piesegment(exact.g, 20, 20, 10, 0, 2.5 * pi, 0);
    EXPECT_NEAR(length(limited.g), length(exact.g), 1e-3);
    EXPECT_EQ(types(limited.g).back(), JGRAPHICS_PATH_CLOSEPATH);
}

TEST_F(path_test, arcs_follow_the_user_transform)
{
    canvas c;
    jgraphics_translate(c.g, 100, 0);
    jgraphics_move_to(c.g, 0, 0);
    jgraphics_arc(c.g, 20, 20, 10, 0, pi / 2);
    auto e = elements(c.g);
    EXPECT_NEAR(e[0].x1, 100, 1e-4); // the earlier point went back and forth unchanged
    // Element 1 is the line joining the old point to the arc's start, at 100 + 20 + 10 = 130 in
    // device units.
    EXPECT_NEAR(e[1].x1, 130, 1e-3);
}

TEST_F(path_test, rounded_rectangles)
{
    canvas square, limited;
    // One oval size of 0 is enough to give square corners, so no curve may appear and the outline
    // measures 4 * 10 = 40.
    jgraphics_rectangle_rounded(square.g, 0, 0, 10, 10, 0, 4);
    for (int t : types(square.g))
        EXPECT_NE(t, JGRAPHICS_PATH_CUBICTO);
    t_jpath *p = jgraphics_copy_path(square.g);
    EXPECT_NEAR(jgraphics_path_getlength(p), 40, 1e-3);
    jgraphics_path_destroy(p);

    // Ovals larger than the box are limited to it: the corners meet in a circle.
    jgraphics_rectangle_rounded(limited.g, 0, 0, 10, 10, 30, 30);
    // A circle 10 across measures about 31.4, clearly apart from the 40 of a square outline.
    EXPECT_NEAR(length(limited.g), pi * 10, 0.1);
    double x1, y1, x2, y2;
    jgraphics_fill_extents(limited.g, &x1, &y1, &x2, &y2);
    EXPECT_NEAR(x1, 0, 1e-3);
    EXPECT_NEAR(x2, 10, 1e-3);
}

TEST_F(path_test, oval_ignores_the_user_transform_and_ellipse_follows_it)
{
    canvas oval, ellipse;
    for (t_jgraphics *g : {oval.g, ellipse.g})
        jgraphics_translate(g, 50, 0);
    jgraphics_oval(oval.g, 0, 0, 10, 10);
    jgraphics_ellipse(ellipse.g, 0, 0, 10, 10);
    t_jpath *a = jgraphics_copy_path(oval.g);
    t_jpath *b = jgraphics_copy_path(ellipse.g);
    // The bounds are in device units, so they show directly whether the shift by 50 was applied.
    // They are read before the copies are destroyed.
    EXPECT_NEAR(jgraphics_juce_path_from_path(a)->getBounds().getX(), 0, 1e-3);
    EXPECT_NEAR(jgraphics_juce_path_from_path(b)->getBounds().getX(), 50, 1e-3);
    jgraphics_path_destroy(a);
    jgraphics_path_destroy(b);
}

TEST_F(path_test, fill_extents_are_user_coordinates)
{
    canvas c;
    double x1, y1, x2, y2;
    // The four variables are uninitialised, so the call has to write zeros into them even for an
    // empty path.
    jgraphics_fill_extents(c.g, &x1, &y1, &x2, &y2);
    EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{0, 0, 0, 0}));
    jgraphics_translate(c.g, 10, 20);
    jgraphics_rectangle(c.g, 0, 0, 5, 5);
    // The path lies at (10, 20) to (15, 25) on the device; the answer is taken back through the
    // transform.
    jgraphics_fill_extents(c.g, &x1, &y1, &x2, &y2);
    EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{0, 0, 5, 5}));
}

TEST_F(path_test, relative_moves_are_in_user_units)
{
    canvas c;
    jgraphics_scale(c.g, 2, 2);
    jgraphics_move_to(c.g, 1, 1);
    jgraphics_rel_line_to(c.g, 3, 0);
    double x, y;
    jgraphics_get_current_point(c.g, &x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 1);
    auto e = elements(c.g);
    EXPECT_EQ(e[1].x1, 8); // device
    // The three points are offsets from the current point (4, 1), not from one another. The end is
    // (4, 1) + (0, 1) = (4, 2); chained offsets would give (6, 3).
    jgraphics_rel_curve_to(c.g, 1, 0, 1, 1, 0, 1);
    jgraphics_get_current_point(c.g, &x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 2);
}

TEST_F(path_test, hit_tests)
{
    canvas c;
    jgraphics_translate(c.g, 10, 10);
    jgraphics_rectangle(c.g, 0, 0, 10, 10);
    EXPECT_EQ(jgraphics_in_fill(c.g, 5, 5), 1);
    // User (15, 5) is device (25, 15), beyond the right edge at 20. Read as device coordinates,
    // neither this point nor the one above would test the transform.
    EXPECT_EQ(jgraphics_in_fill(c.g, 15, 5), 0);
    EXPECT_EQ(jgraphics_path_intersects_line(c.g, -5, 5, 5, 5), 1);
    // A line wholly inside the shape crosses no edge, so it does not count as an intersection.
    EXPECT_EQ(jgraphics_path_intersects_line(c.g, 2, 2, 8, 8), 0);
    EXPECT_FALSE(c.g->path.isEmpty()); // the query gave the path back

    t_jpath *p = jgraphics_copy_path(c.g); // device coordinates
    // A path object knows no user transform, so its queries take device coordinates: this line
    // crosses the left edge at x 10.
    EXPECT_EQ(jgraphics_path_intersectsline(p, 0, 15, 15, 15), 1);
    double x = -1, y = -1;
    EXPECT_NEAR(jgraphics_path_getnearestpoint(p, 15, 5, &x, &y), 5, 1e-3);
    EXPECT_NEAR(x, 15, 1e-3);
    EXPECT_NEAR(y, 10, 1e-3);
    // Callers that do not need the point may pass null for both outputs.
    jgraphics_path_getnearestpoint(p, 15, 5, nullptr, nullptr);
    // The outline starts at (10, 10) and goes right first: 10 units reach the corner (20, 10), and
    // the remaining 5 lead down to (20, 15).
    jgraphics_path_getpointalongpath(p, 15, &x, &y);
    EXPECT_NEAR(x, 20, 1e-3);
    EXPECT_NEAR(y, 15, 1e-3);
    jgraphics_path_destroy(p);
    jgraphics_path_destroy(nullptr);
}

TEST_F(path_test, stroked_path_objects)
{
    canvas c;
    jgraphics_move_to(c.g, 0, 0);
    jgraphics_line_to(c.g, 10, 0);
    t_jpath *p = jgraphics_copy_path(c.g);
    t_jpath *s = jgraphics_path_createstroked(p, 4, JGRAPHICS_LINE_JOIN_MITER, JGRAPHICS_LINE_CAP_BUTT);
    auto b = jgraphics_juce_path_from_path(s)->getBounds();
    // A width of 4 puts 2 on either side of the line, y -2 to 2, and butt caps add nothing to its
    // length. The stroked path is a separate object with its own destroy.
    EXPECT_EQ(b, juce::Rectangle<float>(0, -2, 10, 4));
    jgraphics_path_destroy(s);
    jgraphics_path_destroy(p);
}

TEST_F(path_test, a_bubble_with_an_arrow_on_each_side)
{
    // A side and a tip 10 units beyond it, seen from a box 40 wide and 20 high.
    struct side_case {
        t_jgraphics_bubble_side side;
        double tx, ty;
    };
    for (auto k : {side_case{JGRAPHICS_BUBBLE_SIDE_TOP, 20, -10}, side_case{JGRAPHICS_BUBBLE_SIDE_LEFT, -10, 10},
                   side_case{JGRAPHICS_BUBBLE_SIDE_BOTTOM, 20, 30}, side_case{JGRAPHICS_BUBBLE_SIDE_RIGHT, 50, 10}}) {
        SCOPED_TRACE(k.side);
        canvas c;
        jgraphics_bubble(c.g, 0, 0, 40, 20, 4, k.tx, k.ty, k.side, 0.5, 8);
        double x1, y1, x2, y2;
        jgraphics_fill_extents(c.g, &x1, &y1, &x2, &y2);
        // The extents are the box stretched to the tip. With the tip at (20, -10), y1 becomes -10
        // and the other three stay on the box.
        EXPECT_NEAR(x1, std::min(0.0, k.tx), 1e-3);
        EXPECT_NEAR(y1, std::min(0.0, k.ty), 1e-3);
        EXPECT_NEAR(x2, std::max(40.0, k.tx), 1e-3);
        EXPECT_NEAR(y2, std::max(20.0, k.ty), 1e-3);
        // Lies nine tenths of the way from the box's centre (20, 10) to the tip. For the top side
        // that is (20, -8), outside the box, so the hit proves that the arrow is filled.
        EXPECT_EQ(jgraphics_in_fill(c.g, k.tx * 0.9 + 20 * 0.1, k.ty * 0.9 + 10 * 0.1), 1); // near the tip
    }
    canvas thin;
    // A box 1 wide has no room for corners of 4 and an arrow of 8, and the call then adds nothing
    // at all.
    jgraphics_bubble(thin.g, 0, 0, 1, 20, 4, 0, -10, JGRAPHICS_BUBBLE_SIDE_TOP, 0.5, 8);
    EXPECT_TRUE(thin.g->path.isEmpty());
}

TEST_F(path_test, round_adds_a_tiny_amount_before_rounding)
{
    struct round_case {
        double in;
        int out;
    };
    // Halves go up, not away from zero: -0.5 gives 0 and -1.5 gives -1, where std::round would
    // give -1 and -2.
    for (auto k : {round_case{2.5, 3}, round_case{-0.5, 0}, round_case{3.5, 4}, round_case{1.49, 1},
                   round_case{-1.5, -1}}) {
        SCOPED_TRACE(k.in);
        EXPECT_EQ(jgraphics_round(k.in), k.out);
    }
}

TEST_F(path_test, round_corners_replaces_the_path)
{
    canvas c;
    jgraphics_rectangle(c.g, 0, 0, 10, 10);
    jgraphics_path_roundcorners(c.g, 3);
    // The original rectangle must be gone, not merely joined by the rounded one. Were it still
    // there, the length would be at least 40 and the corner point would still hit.
    EXPECT_LT(length(c.g), 40);
    EXPECT_EQ(jgraphics_in_fill(c.g, 0.2, 0.2), 0);
}

TEST_F(path_test, append_path_goes_through_the_user_transform)
{
    canvas c;
    // Lives on the stack and is filled directly, so it must not go to jgraphics_path_destroy.
    t_jpath p;
    p.path.addRectangle(0, 0, 2, 2);
    jgraphics_scale(c.g, 3, 3);
    jgraphics_append_path(c.g, &p);
    EXPECT_EQ(c.g->path.getBounds(), juce::Rectangle<float>(0, 0, 6, 6));
    jgraphics_triangle(c.g, 0, 0, 4, 0, 0, 4);
    // The triangle's legs of 4 become 12 under the scale, and the bounds take in the earlier
    // square as well.
    EXPECT_EQ(c.g->path.getBounds(), juce::Rectangle<float>(0, 0, 12, 12));
}

}
