// Cords as the editor works them: which segment lies under a rectangle,
// routing around boxes and its step costs, and completing a cord being
// drawn.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "support/console_capture.h"
#include "ui/patchcords/patchline_edit.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jbox.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace {

using zov_test::console_capture;
using zov_test::console_row;
using zov_test::view_drawing_test;

t_jpatchline *rec(t_object *cord)
{
    return reinterpret_cast<t_jpatchline *>(cord);
}

t_pt start_of(t_object *cord)
{
    t_pt p{};
    jpatchline_getstartpoint(cord, &p.x, &p.y);
    return p;
}

t_pt end_of(t_object *cord)
{
    t_pt p{};
    jpatchline_getendpoint(cord, &p.x, &p.y);
    return p;
}

std::vector<double> midpoints_of(t_object *cord)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(cord, gensym("midpoints"), &ac, &av);
    std::vector<double> out;
    for (long i = 0; i < ac; ++i)
        out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

// "hittest": its status and the segment it answered (-7 when untouched).
std::pair<long, long> hit(t_object *cord, double x, double y, double w, double h, long count = 4)
{
    t_atom av[4];
    atom_setfloat(av, x);
    atom_setfloat(av + 1, y);
    atom_setfloat(av + 2, w);
    atom_setfloat(av + 3, h);
    t_atom rv;
    atom_setlong(&rv, -7);
    const long status = jpatchline_hittest(rec(cord), gensym("hittest"), count, av, &rv);
    return {status, static_cast<long>(atom_getlong(&rv))};
}

class patchline_edit_test : public view_drawing_test {};

TEST_F(patchline_edit_test, segments_meet_as_the_toolkit_lines_do)
{
    struct line_case {
        float x1, y1, x2, y2, x3, y3, x4, y4;
        long meet;
    };
    const std::vector<line_case> cases = {
        {0, 0, 10, 10, 0, 10, 10, 0, 1},   // crossing
        {0, 0, 10, 0, 10, 0, 10, 10, 1},   // the first ends where the second starts
        {0, 0, 10, 0, 5, 0, 20, 0, 0},     // overlapping on one line: parallel
        {0, 0, 10, 0, 0, 5, 10, 5, 0},     // parallel
        {0, 0, 10, 0, 11, -5, 11, 5, 0},   // short of the other
        {0, 0, 10, 0, 10, -5, 10, 5, 1},   // touching its middle
        {0, 0, 0, 0, 0, 0, 5, 5, 1},       // a point at the other's start
    };
    for (const line_case &c : cases) {
        EXPECT_EQ(juce_lineIntersection(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.meet)
            << c.x3 << "," << c.y3 << " " << c.x4 << "," << c.y4;
        if (c.x2 != c.x3 || c.y2 != c.y3) {
            EXPECT_EQ(juce::Line<float>(c.x1, c.y1, c.x2, c.y2).intersects({c.x3, c.y3, c.x4, c.y4}), c.meet != 0);
        }
    }
}

TEST_F(patchline_edit_test, a_segment_meets_a_rectangle_only_across_its_edges)
{
    const t_rect r{10, 10, 20, 20};
    struct rect_case {
        t_pt a, b;
        long meet;
    };
    const std::vector<rect_case> cases = {
        {{0, 20}, {40, 20}, 1},  // straight through
        {{15, 15}, {25, 25}, 0}, // wholly inside
        {{0, 0}, {5, 40}, 0},    // left of it
        {{20, 0}, {20, 15}, 1},  // into it from above
        {{0, 0}, {40, 5}, 0},    // above it
        {{35, 0}, {35, 40}, 0},  // right of it
    };
    for (const rect_case &c : cases)
        EXPECT_EQ(jpatchline_lineintersectsrect(c.a, c.b, r), c.meet) << c.a.x << "," << c.a.y;
}

TEST_F(patchline_edit_test, hittest_answers_the_segment_under_the_rectangle)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "120 140 40 20");
    t_object *cord = connect(a, 0, b, 0);
    const t_pt s = start_of(cord), e = end_of(cord);
    // Down, across, down: segments 0 (to the first), 1, and 2 (to the inlet).
    const t_pt m1{s.x, 80}, m2{e.x, 80};
    object_attr_setparse(cord, gensym("midpoints"),
                         (std::to_string(m1.x) + " 80 " + std::to_string(m2.x) + " 80").c_str());
    ASSERT_NE(jpatchline_getpath(rec(cord)), nullptr);
    struct hit_case {
        double x, y;
        long segment;
    };
    const std::vector<hit_case> cases = {{s.x, 60, 0}, {80, 80, 1}, {e.x, 110, 2}, {80, 110, -1}};
    for (const hit_case &c : cases)
        EXPECT_EQ(hit(cord, c.x - 2, c.y - 2, 5, 5), std::make_pair(0L, c.segment)) << c.x << "," << c.y;
    // A rectangle inside a segment's span that misses the line.
    EXPECT_EQ(hit(cord, 60, 84, 5, 5).second, -1);
    // The cord class answers the message with it.
    t_atom av[4], rv;
    for (int i = 0; i < 4; ++i)
        atom_setfloat(av + i, i < 2 ? 78 : 5);
    ASSERT_EQ(object_method_typed(cord, gensym("hittest"), 4, av, &rv), ERR_NONE);
    EXPECT_EQ(atom_getlong(&rv), 1);

    // Too few values, or no path built: nothing answered.
    EXPECT_EQ(hit(cord, 80, 78, 5, 5, 3), std::make_pair(-1L, -7L));
    jpatchline_freepath(rec(cord));
    EXPECT_EQ(hit(cord, 80, 78, 5, 5), std::make_pair(-1L, -7L));
    EXPECT_EQ(rec(cord)->l_path, nullptr);
}

TEST_F(patchline_edit_test, a_cord_being_drawn_never_answers_its_last_segment)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *cord = dangling(a, 0, 120, 120);
    jpatchline_insertsegment(rec(cord), 0, 40, 80);
    ASSERT_NE(jpatchline_getpath(rec(cord)), nullptr);
    EXPECT_EQ(hit(cord, 78, 78, 5, 5).second, -1); // between (40, 80) and the loose end
    const t_pt s = start_of(cord);
    EXPECT_EQ(hit(cord, (s.x + 40) / 2 - 2, (s.y + 80) / 2 - 2, 5, 5).second, 0);
    object_free(cord);
}

TEST_F(patchline_edit_test, a_cord_without_midpoints_is_tested_by_its_path)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 140 40 20");
    t_object *cord = connect(a, 0, b, 0);
    ASSERT_NE(jpatchline_getpath(rec(cord)), nullptr);
    const t_pt s = start_of(cord);
    EXPECT_EQ(hit(cord, s.x - 2, 90, 5, 5), std::make_pair(0L, 0L));
    EXPECT_EQ(hit(cord, s.x + 10, 90, 5, 5), std::make_pair(0L, -1L));
    // Wholly containing the cord: no edge crosses it.
    EXPECT_EQ(hit(cord, 0, 0, 200, 200).second, -1);
}

TEST_F(patchline_edit_test, route_between_aligned_boxes_lays_two_midpoints_below_the_outlet)
{
    t_object *a = box("vdt_box", "30 20 40 20");
    t_object *b = box("vdt_box", "30 200 40 20");
    t_object *cord = connect(a, 0, b, 0);
    const t_pt s = start_of(cord), e = end_of(cord);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(cord, gensym("route"))), 0);
    const double y = (static_cast<long>(s.y) / 3 + 1) * 3;
    EXPECT_EQ(midpoints_of(cord), (std::vector<double>{s.x, y, e.x, y}));
    EXPECT_EQ(rec(cord)->l_routestate, nullptr);
}

TEST_F(patchline_edit_test, route_goes_around_a_box_in_the_way)
{
    t_object *a = box("vdt_box", "30 20 40 20");
    t_object *b = box("vdt_box", "30 200 40 20");
    box("vdt_box", "0 100 120 30");
    t_object *cord = connect(a, 0, b, 0);
    ASSERT_EQ(reinterpret_cast<t_ptr_int>(object_method(cord, gensym("route"))), 0);
    const std::vector<double> m = midpoints_of(cord);
    ASSERT_GE(m.size(), 4u);
    std::vector<t_pt> points{start_of(cord)};
    for (size_t i = 0; i + 1 < m.size(); i += 2)
        points.push_back({m[i], m[i + 1]});
    points.push_back(end_of(cord));
    const t_rect wall{0, 100, 120, 30};
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_FALSE(jpatchline_lineintersectsrect(points[i - 1], points[i], wall)) << i;
}

TEST_F(patchline_edit_test, a_route_step_costs_more_on_turns_near_boxes_and_off_the_canvas)
{
    t_object *a = box("vdt_box", "30 30 40 20");
    t_object *b = box("vdt_box", "30 200 40 20");
    box("vdt_box", "150 90 30 30");
    box("vdt_box", "400 300 300 40");
    t_object *cord = connect(a, 0, b, 0);
    t_astar *search = astar_new(cord, 1500);
    t_astarnode *node = astarnode_new(search);
    struct cost_case {
        long direction_before, x, y, direction;
        bool routed;
        long cost;
    };
    const std::vector<cost_case> cases = {
        {5, 10, 0, 5, true, 10},   // straight on open canvas
        {3, 10, 0, 5, true, 20},   // a turn
        {0, 10, 0, 5, true, 20},   // the first step from the start
        {5, -1, 0, 5, true, 100},  // off the canvas
        {5, 55, 35, 5, true, 500}, // into a box (165, 105)
        {5, 47, 35, 5, true, 20},  // within 10 of it (141, 105)
        {5, 216, 103, 5, true, 500}, // far along a wide box (648, 309)
        {5, 216, 97, 5, true, 20},   // just above it (648, 291)
        {5, 240, 103, 5, true, 10},  // past its right end (720, 309)
        {5, 55, 35, 5, false, 10}, // no route data
    };
    for (const cost_case &c : cases) {
        node->direction = c.direction_before;
        node->x = c.x;
        node->y = c.y - 1;
        if (c.routed)
            jpatchline_route_init(rec(cord));
        EXPECT_EQ(jpatchline_movementcost(search, node, c.x, c.y, c.direction), c.cost) << c.x << "," << c.y;
        jpatchline_route_uninit(rec(cord));
    }
    astar_free(search);
}

TEST_F(patchline_edit_test, a_route_step_costs_the_same_with_boxes_close_together_and_far_apart)
{
    // Edges on and off the cell lines, a box reaching left of the canvas, a
    // flat one: each cell priced with the boxes close together, then with a
    // box far away (the boxes spread too far for one grid of cells) must
    // cost the same, the far box being out of reach.
    t_object *a = box("vdt_box", "30 30 40 20");
    t_object *b = box("vdt_box", "31 200 40 20");
    box("vdt_box", "149 91 31 29");
    box("vdt_box", "-20 130 50 10");
    box("vdt_box", "100 250 1 1");
    box("vdt_box", "200 40 61 0");
    t_object *cord = connect(a, 0, b, 0);
    t_astar *search = astar_new(cord, 1500);
    t_astarnode *node = astarnode_new(search);
    node->direction = 5;
    const auto costs = [&] {
        std::vector<long> out;
        jpatchline_route_init(rec(cord));
        for (long y = 0; y < 100; ++y)
            for (long x = 0; x < 100; ++x) {
                node->x = x;
                node->y = y - 1;
                out.push_back(jpatchline_movementcost(search, node, x, y, 5));
            }
        jpatchline_route_uninit(rec(cord));
        return out;
    };
    const std::vector<long> close = costs();
    EXPECT_EQ(close[static_cast<size_t>(35 * 100 + 55)], 500);  // inside (165, 105)
    EXPECT_EQ(close[static_cast<size_t>(30 * 100 + 49)], 500);  // (147, 90) meets the box at 149, 91
    EXPECT_EQ(close[static_cast<size_t>(30 * 100 + 47)], 20);   // (141, 90): near
    EXPECT_EQ(close[static_cast<size_t>(43 * 100 + 0)], 500);   // (0, 129): in the box from -20
    EXPECT_EQ(close[static_cast<size_t>(83 * 100 + 33)], 500);  // (99, 249) meets the 1 x 1 box
    box("vdt_box", "90000 90000 40 20");
    EXPECT_EQ(costs(), close);
    astar_free(search);
}

TEST_F(patchline_edit_test, completing_fails_with_these_texts)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 140 40 20");
    t_object *done = connect(a, 0, b, 0);
    t_object *pending = dangling(a, 1, 60, 100);
    console_capture console;
    EXPECT_EQ(jpatchline_completeconnection(rec(done), b, 1), -1);
    EXPECT_EQ(jpatchline_completeconnection(rec(pending), nullptr, 0), -1);
    EXPECT_EQ(jpatchline_completeconnection(rec(pending), b, 5), -1);
    const std::vector<console_row> rows = console.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "jpatchline_completeconnection: connection already completed.");
    EXPECT_EQ(rows[0].object, nullptr);
    EXPECT_EQ(rows[1].text, "jpatchline_completeeconnection: not enough information.");
    EXPECT_EQ(rows[1].object, nullptr);
    EXPECT_EQ(rows[2].text, "patchcord inlet out of range: deleting patchcord");
    EXPECT_EQ(rows[2].object, jbox_getobject(b));
    EXPECT_EQ(rows[2].kind, 1);
    EXPECT_FALSE(rec(pending)->l_plugged);
    object_free(pending);
}

TEST_F(patchline_edit_test, a_completed_cord_wiggles_and_travels_when_dropped_far_from_its_port)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 140 40 20");
    t_pt inlet{};
    {
        t_object *probe = connect(a, 1, b, 0);
        inlet = end_of(probe);
        object_free(probe);
    }
    struct wiggle_case {
        double above; // how far above the inlet the end was dropped
        double split;
    };
    for (const wiggle_case &c : std::vector<wiggle_case>{{5, 0}, {20, 0.25}}) {
        t_object *cord = dangling(a, 0, inlet.x, inlet.y - c.above);
        const t_pt dropped = end_of(cord);
        ASSERT_EQ(jpatchline_completeconnection_animated(rec(cord), b, 0, 350), 0);
        EXPECT_TRUE(rec(cord)->l_plugged);
        const auto *anim = jpatchline_animation(rec(cord));
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(anim->split, c.split) << c.above;
        EXPECT_EQ(anim->animateend, 1);
        EXPECT_EQ(anim->animatestart, 0);
        EXPECT_EQ(anim->x, dropped.x);
        EXPECT_EQ(anim->y, dropped.y);
        EXPECT_EQ(jpatchline_get_nummidpoints(cord), 0);
        object_free(cord);
    }
}

TEST_F(patchline_edit_test, the_exported_completion_is_the_cord_class_method)
{
    // Outside the user interface no wiggle runs: a running animation stops.
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 140 40 20");
    t_object *cord = dangling(a, 0, 50, 100);
    ASSERT_NE(jpatchline_animation_start(rec(cord), 1000), nullptr);
    EXPECT_EQ(jpatchline_completeconnection(rec(cord), b, 0), 0);
    EXPECT_EQ(jpatchline_animation(rec(cord)), nullptr);
    EXPECT_TRUE(rec(cord)->l_plugged);
}

}

namespace {

TEST_F(patchline_edit_test, picture_of_a_routed_cord)
{
    t_object *a = box("vdt_box", "30 20 40 20");
    t_object *b = box("vdt_box", "60 200 40 20");
    box("vdt_box", "10 100 160 30");
    t_object *cord = connect(a, 0, b, 0);
    ASSERT_EQ(reinterpret_cast<t_ptr_int>(object_method(cord, gensym("route"))), 0);
    t_object *v = view(false, 240, 240);
    zov_test::expect_matches_golden(snapshot(v), zov_test::source_folder("tests/ui/patchcords/golden"), "routed_cord");
}

}

namespace {

long estimate_as_built_in(t_astar *search, long cx, long cy)
{
    return astar_estimate(cx, cy, search->goalx, search->goaly);
}

// Last in the file: the estimate it gives the cord class stays with it.
TEST_F(patchline_edit_test, a_route_is_the_same_when_the_cord_class_prices_it_through_its_methods)
{
    // Boxes in the way, beside the ends, off to the left of the canvas and
    // ends above their starts: each cord's route with the class's own
    // prices, then with an estimate method that answers the built-in one,
    // which makes the search ask the class's methods at every step.
    const char *rects[] = {"30 20 40 20", "30 200 40 20", "0 100 120 30", "200 60 60 20", "-30 150 50 20",
                           "160 260 80 20", "90 40 20 120", "250 180 40 40"};
    std::vector<t_object *> boxes;
    for (const char *r : rects)
        boxes.push_back(box("vdt_box", r));
    const std::pair<size_t, size_t> ends[] = {{0, 1}, {0, 5}, {3, 1}, {5, 0}, {4, 7}, {7, 4}, {1, 3}};
    std::vector<t_object *> cords;
    for (const auto &e : ends)
        cords.push_back(connect(boxes[e.first], 0, boxes[e.second], 0));
    const auto routes = [&] {
        std::vector<std::vector<double>> out;
        for (t_object *c : cords) {
            EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(c, gensym("route"))), 0);
            out.push_back(midpoints_of(c));
        }
        return out;
    };
    const std::vector<std::vector<double>> inline_prices = routes();
    class_addmethod(object_class(cords.front()), fn_cast<method>(estimate_as_built_in), "heuristiccost", ATOM_PRIVATE, 0);
    EXPECT_EQ(routes(), inline_prices);
    for (const auto &m : inline_prices)
        EXPECT_GE(m.size(), 4u);
}

}
