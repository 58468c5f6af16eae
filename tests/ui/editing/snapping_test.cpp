/*
 * Checks the geometry and box-list calls that editing rests on: snapping, finding a neighbouring
 * box, drawing order, spans and filters. Tests place boxes in the fixture's patcher, pack them
 * into an atom array with atoms_of and read the outcome back with objects_of. Several calls
 * reorder or shorten that array in place, so it is built again before a further query that needs
 * all the boxes. The expected numbers rest on an edbox being 50 wide and 20 high. The view's
 * canvas and presentation fields decide which boxes some calls consider.
 */
#include "tests/ui/editing/editing_fixture.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher_traverse.h"
#include "support/console_capture.h"
#include "zov/attr.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"

#include <cmath>

namespace {

using namespace zov_test;

class snapping_test : public editing_test {
protected:
    // Keeps the order of the boxes, which matters because the searches settle ties by position in
    // the array.
    static std::vector<t_atom> atoms_of(const std::vector<t_object *> &boxes)
    {
        std::vector<t_atom> av(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            atom_setobj(&av[i], boxes[i]);
        return av;
    }
    // The count is passed in rather than taken from the array, because the filters shorten n and
    // leave old atoms behind it.
    static std::vector<t_object *> objects_of(long n, const t_atom *av)
    {
        std::vector<t_object *> out;
        for (long i = 0; i < n; ++i)
            out.push_back(static_cast<t_object *>(atom_getobj(av + i)));
        return out;
    }
    // Sets the same step for both axes, so one expected value serves x and y.
    void set_grid(double g)
    {
        t_atom av[2];
        atom_setfloat(av, g);
        atom_setfloat(av + 1, g);
        object_attr_setvalueof(patcher(), gensym("gridsize"), 2, av);
    }
};

TEST_F(snapping_test, the_grid_rounds_halves_away_from_zero_and_leaves_a_zero_grid)
{
    struct grid_case {
        double grid, in, out;
    };
    // The value is divided by the grid, rounded and multiplied again: 15 / 10 = 1.5 rounds to 2
    // and gives 20, -15 gives -20, and 10.5 / 7 = 1.5 gives 14. A grid of 0 can't be divided by,
    // so the point stays at 14.
    const std::vector<grid_case> cases = {
        {10, 14, 10}, {10, 15, 20}, {10, -15, -20}, {10, -14, -10}, {10, 0, 0}, {7, 10.5, 14}, {0, 14, 14},
    };
    for (const grid_case &c : cases) {
        set_grid(c.grid);
        double x = c.in, y = c.in;
        jpatcher_snappointtogrid(patcher(), &x, &y);
        EXPECT_EQ(x, c.out) << c.grid << " " << c.in;
        EXPECT_EQ(y, c.out) << c.grid << " " << c.in;
        // A caller may leave out one coordinate; this call only has to survive the null.
        jpatcher_snappointtogrid(patcher(), nullptr, &y);
    }
}

TEST_F(snapping_test, a_point_snaps_to_an_edge_within_the_distance_bounds_included)
{
    t_object *b = box_at(103, 40); // left 103, right 153, centre x 128, top 40
    struct snap_case {
        double x, y;
        long kind;
        bool snaps;
        double expect;
    };
    // The distance is 3 and counts as inside: 100 is exactly 3 from the left edge and snaps to
    // 103, while 99.99 is 3.01 away and stays. The rows show the kinds as 1 left, 2 top, 3 right,
    // 4 bottom, 5 vertical centre and 6 horizontal centre; 7 matches nothing.
    const std::vector<snap_case> cases = {
        {100, 0, 1, true, 103},      {99.99, 0, 1, false, 99.99}, {150, 0, 3, true, 153},
        {126, 0, 6, true, 128},      {0, 43, 2, true, 40},        {0, 57, 4, true, 60},
        {0, 48, 5, true, 50},        {100, 0, 7, false, 100},
    };
    for (const snap_case &c : cases) {
        double x = c.x, y = c.y;
        t_object *got = jpatcher_snappointtoobject(patcher(), &view->ob, &x, &y, 0, nullptr, 3, 0, nullptr, c.kind);
        EXPECT_EQ(got, c.snaps ? b : nullptr) << c.kind << " at " << c.x << "," << c.y;
        // The point is changed in place, and a kind moves it along one axis only, so the
        // coordinate to compare depends on the kind.
        EXPECT_EQ(c.kind == 1 || c.kind == 3 || c.kind == 6 || c.kind == 7 ? x : y, c.expect) << c.kind;
    }
}

TEST_F(snapping_test, dragged_and_off_canvas_boxes_are_never_targets)
{
    t_object *dragged = box_at(103, 40);
    t_object *outside = box_at(102, 500);
    // The second box lies at y 500, beyond this limit of 400, and the first is passed as excluded.
    // Both left edges are within 3 of x 100, so only these two rules can keep the point from
    // snapping.
    view->canvas[3] = 400;
    t_atom ex;
    atom_setobj(&ex, dragged);
    double x = 100, y = 0;
    EXPECT_EQ(jpatcher_snappointtoobject(patcher(), &view->ob, &x, &y, 0, nullptr, 3, 1, &ex, 1), nullptr);
    EXPECT_EQ(x, 100);
    // With a larger canvas the second box counts again and x moves to its edge at 102, while the
    // dragged box stays excluded.
    view->canvas[3] = 10000;
    EXPECT_EQ(jpatcher_snappointtoobject(patcher(), &view->ob, &x, &y, 0, nullptr, 3, 1, &ex, 1), outside);
    EXPECT_EQ(x, 102);
}

TEST_F(snapping_test, a_box_straightens_only_a_downward_cord_without_midpoints_within_the_distance)
{
    t_jbox *top = fixture->make_at("edbox", 10, 10);
    t_jbox *bottom = fixture->make_at("edbox", 14, 100);
    t_object *cord = fixture->cord(top, bottom);
    ASSERT_NE(cord, nullptr);
    // The outputs start with values the call doesn't give here, so a result that was never written
    // would be noticed.
    long io = -7, atinlet = -1;
    double ox = 0, oy = 0, tx = 0, ty = 0;
    jpatcher_snapobjecttoconnection(patcher(), &bottom->b_ob, 0, nullptr, 1, 1, 5, &io, &ox, &oy, &atinlet, &tx, &ty);
    EXPECT_EQ(io, 0);
    EXPECT_EQ(atinlet, 1);
    // The boxes have the same width and stand at x 10 and 14, so the lower one has to move by 10 -
    // 14 = -4. That fits the distance of 5 in this call but not the 3 in the next.
    EXPECT_EQ(tx - ox, -4); // the shift that makes the cord vertical
    // Too far apart, or the other end moves too: nothing.
    jpatcher_snapobjecttoconnection(patcher(), &bottom->b_ob, 0, nullptr, 1, 1, 3, &io, &ox, &oy, &atinlet, &tx, &ty);
    EXPECT_EQ(io, -1);
    // When the box at the other end is dragged along, it gives no fixed line to snap to, so
    // listing it as moving turns the same cord down.
    t_atom moving;
    atom_setobj(&moving, top);
    jpatcher_snapobjecttoconnection(patcher(), &bottom->b_ob, 1, &moving, 1, 1, 5, &io, &ox, &oy, &atinlet, &tx, &ty);
    EXPECT_EQ(io, -1);
    // A cord with a mid-point never straightens.
    t_atom mid[2];
    atom_setfloat(mid, 40);
    atom_setfloat(mid + 1, 60);
    object_attr_setvalueof(cord, gensym("midpoints"), 2, mid);
    // Makes sure the mid-point was really stored, so that the refusal below is due to it.
    ASSERT_GT(jpatchline_get_nummidpoints(cord), 0);
    jpatcher_snapobjecttoconnection(patcher(), &bottom->b_ob, 0, nullptr, 1, 1, 5, &io, &ox, &oy, &atinlet, &tx, &ty);
    EXPECT_EQ(io, -1);
    // Upward: the box above the cord's source.
    t_jbox *high = fixture->make_at("edbox", 12, 0);
    t_jbox *low = fixture->make_at("edbox", 10, 300);
    fixture->cord(low, high);
    jpatcher_snapobjecttoconnection(patcher(), &high->b_ob, 0, nullptr, 1, 1, 5, &io, &ox, &oy, &atinlet, &tx, &ty);
    EXPECT_EQ(io, -1);
}

TEST_F(snapping_test, an_outlet_cord_never_replaces_an_inlet_choice)
{
    t_jbox *above = fixture->make_at("edbox", 10, 10);
    t_jbox *middle = fixture->make_at("edbox", 12, 100);
    t_jbox *below = fixture->make_at("edbox", 13, 200);
    fixture->cord(above, middle); // at the middle box's inlet, first in list order? newest first
    fixture->cord(middle, below); // at its outlet
    long io = -7, atinlet = -1;
    double ox = 0, oy = 0, tx = 0, ty = 0;
    jpatcher_snapobjecttoconnection(patcher(), &middle->b_ob, 0, nullptr, 1, 1, 5, &io, &ox, &oy, &atinlet, &tx, &ty);
    // The cord at the outlet needs the smaller shift, 1 (12 to 13) against 2 (12 to 10) at the
    // inlet. The inlet is still chosen, so its cord wins over a nearer one at the outlet.
    EXPECT_EQ(io, 0);
    EXPECT_EQ(atinlet, 1);
}

TEST_F(snapping_test, the_nearest_box_is_the_frontmost_under_the_point_else_the_closest)
{
    t_object *back = box_at(0, 0);   // 0..50 x 0..20
    t_object *front = box_at(20, 0); // 20..70
    t_object *away = box_at(200, 0); // 200..250
    t_object *twin = box_at(0, 100); // 0..50 x 100..120
    // The first two boxes overlap from x 20 to 50. The point 30, 10 lies in both and goes to the
    // one in front; 10, 10 lies only in the other.
    jbox_bringtofront(reinterpret_cast<t_jbox *>(front));
    std::vector<t_atom> all = atoms_of({away, back, front, twin});
    t_object *got = nullptr;
    EXPECT_EQ(jpatcher_nearestbox(patcher(), &view->ob, 4, all.data(), &got, 30, 10), 0);
    EXPECT_EQ(got, front);
    EXPECT_EQ(jpatcher_nearestbox(patcher(), &view->ob, 4, all.data(), &got, 10, 10), 0);
    EXPECT_EQ(got, back);
    // Under a box even when another box's edge is nearer.
    t_object *wide = box_at(300, 0);
    const t_rect big{300, 0, 400, 200};
    jbox_set_patching_rect(wide, &big);
    std::vector<t_atom> two = atoms_of({away, wide});
    jpatcher_nearestbox(patcher(), &view->ob, 2, two.data(), &got, 301, 10);
    EXPECT_EQ(got, wide);
    // Nearest by squared distance; a tie goes to the earlier box.
    jpatcher_nearestbox(patcher(), &view->ob, 4, all.data(), &got, 60, 60);
    EXPECT_EQ(got, front);
    // From 25, 60 both boxes are 40 away, one above and one below. twin is listed first, so it is
    // taken.
    std::vector<t_atom> tie = atoms_of({twin, back});
    jpatcher_nearestbox(patcher(), &view->ob, 2, tie.data(), &got, 25, 60);
    EXPECT_EQ(got, twin);
    EXPECT_EQ(jpatcher_nearestbox(patcher(), &view->ob, 2, tie.data(), nullptr, 25, 60), -1);
    EXPECT_EQ(jpatcher_nearestbox(nullptr, &view->ob, 2, tie.data(), &got, 25, 60), -1);
}

TEST_F(snapping_test, arrow_keys_prefer_an_overlapping_box_and_give_ties_to_the_later)
{
    t_object *from = box_at(100, 100);       // 100..150 x 100..120
    t_object *below_far = box_at(120, 300);  // overlaps horizontally, 180 below
    t_object *below_near = box_at(300, 130); // closer, no overlap
    t_object *got = nullptr;
    // The starting box may be in the array itself; it is passed over as a candidate.
    std::vector<t_atom> av = atoms_of({from, below_near, below_far});
    EXPECT_EQ(jpatcher_findnextbox(patcher(), &view->ob, from, 2, 3, av.data(), &got), 0);
    // Direction 2 looks down. The other box starts only 10 below but shares no x range with the
    // starting box, so the one 180 below that does share it, 120 to 150, is preferred.
    EXPECT_EQ(got, below_far);
    // This box also overlaps the starting one and lies 180 below it, so the two are level. Listing
    // them in both orders shows that the later one wins, the reverse of jpatcher_nearestbox.
    t_object *tie = box_at(90, 300);
    av = atoms_of({from, below_far, tie});
    jpatcher_findnextbox(patcher(), &view->ob, from, 2, 3, av.data(), &got);
    EXPECT_EQ(got, tie);
    av = atoms_of({from, tie, below_far});
    jpatcher_findnextbox(patcher(), &view->ob, from, 2, 3, av.data(), &got);
    EXPECT_EQ(got, below_far);
    // got still holds a box from the call before, so the null shows that an empty array clears the
    // output.
    jpatcher_findnextbox(patcher(), &view->ob, from, 1, 0, nullptr, &got);
    EXPECT_EQ(got, nullptr);
    // Direction 4 looks right. This box is 250 away against 150 for the other, but it shares the y
    // range 105 to 120 with the starting box, and the overlap decides.
    t_object *right = box_at(400, 105);
    av = atoms_of({from, right, below_near});
    jpatcher_findnextbox(patcher(), &view->ob, from, 4, 3, av.data(), &got);
    EXPECT_EQ(got, right);
}

TEST_F(snapping_test, the_z_order_sort_follows_the_drawing_order_and_restores_the_marks)
{
    t_object *a = box_at(0, 0), *b = box_at(0, 50), *c = box_at(0, 100);
    std::vector<t_atom> av = atoms_of({c, a, b});
    jpatcher_box_pushtemp(patcher());
    // One box is marked before sorting and the marks are checked afterwards, because the sort must
    // leave the callers' temporary marks as it found them. The pop at the end matches the push
    // above.
    jpatcher_box_settemp(patcher(), a, 1);
    jbox_bringtofront(reinterpret_cast<t_jbox *>(a)); // rearmost first: c b a
    EXPECT_EQ(jpatcher_sortboxes_byzorder(patcher(), 0, 3, av.data()), 0);
    EXPECT_EQ(objects_of(3, av.data()), (std::vector<t_object *>{c, b, a}));
    // The first number turns the order round: 0 gives the rearmost box first, 1 the frontmost.
    jpatcher_sortboxes_byzorder(patcher(), 1, 3, av.data());
    EXPECT_EQ(objects_of(3, av.data()), (std::vector<t_object *>{a, b, c}));
    EXPECT_TRUE(jpatcher_box_checktemp(patcher(), a));
    EXPECT_FALSE(jpatcher_box_checktemp(patcher(), b));
    jpatcher_box_poptemp(patcher());
    EXPECT_EQ(jpatcher_sortboxes_byzorder(nullptr, 0, 3, av.data()), -1);
}

TEST_F(snapping_test, the_span_covers_boxes_and_their_cords_outside_presentation)
{
    // Starts with ones, so the zeros show that a patcher without boxes writes an empty rectangle
    // and does not leave the old one.
    t_rect r{1, 1, 1, 1};
    EXPECT_EQ(jpatcher_boxspan(patcher(), nullptr, 0, nullptr, &r), 0);
    EXPECT_EQ(r, (t_rect{0, 0, 0, 0}));
    t_jbox *a = fixture->make_at("edbox", 10, 10);
    t_jbox *b = fixture->make_at("edbox", 100, 100);
    t_object *cord = fixture->cord(a, b);
    t_atom mid[2];
    atom_setfloat(mid, 400);
    atom_setfloat(mid + 1, 50);
    object_attr_setvalueof(cord, gensym("midpoints"), 2, mid);
    jpatcher_boxspan(patcher(), nullptr, 0, nullptr, &r);
    // The cord as drawn, where the view draws cords: its bounds; else its points.
    t_rect drawn{0, 0, 0, 0};
    // How a cord is drawn depends on whether it answers getbounds, so the expected rectangle is
    // taken from there if it does. Otherwise the mid-point at x 400 gives a width of 400 - 10 =
    // 390.
    if (zgetfn(cord, gensym("getbounds")))
        object_method(cord, gensym("getbounds"), &drawn);
    else
        drawn = {10, 10, 390, 0};
    EXPECT_EQ(r.x, std::min(10.0, drawn.x));
    EXPECT_DOUBLE_EQ(r.x + r.width, std::max(150.0, drawn.x + drawn.width));
    // The boxes alone are 140 wide, so a width above 300 can come only from the cord.
    EXPECT_GT(r.width, 300);
    jpatcher_boxspan_flags(patcher(), nullptr, 0, nullptr, JPATCHER_BOXSPAN_BOXESONLY, &r);
    // From 10, 10 to the far corner of the second box: 100 + 50 - 10 = 140 and 100 + 20 - 10 =
    // 110.
    EXPECT_EQ(r, (t_rect{10, 10, 140, 110}));
    // In presentation no box is shown and no cord widens the span.
    view->presentation = 1;
    jpatcher_boxspan(patcher(), &view->ob, 0, nullptr, &r);
    EXPECT_EQ(r, (t_rect{0, 0, 0, 0}));
    view->presentation = 0;
    EXPECT_EQ(jpatcher_boxspan(patcher(), nullptr, 0, nullptr, nullptr), -1);
}

TEST_F(snapping_test, the_span_can_leave_out_inlet_and_outlet_boxes)
{
    zov_patcher_internals_init();
    box_at(10, 10);
    t_object *port = newobject_sprintf(patcher(), "@zovclass inlet @patching_rect 500 500 20 20");
    ASSERT_NE(port, nullptr);
    t_rect r{};
    jpatcher_boxspan(patcher(), nullptr, 0, nullptr, &r);
    // The inlet box ends at 520 on both axes, so the span is 520 - 10 = 510. Without it the edbox
    // alone is left, 50 by 20.
    EXPECT_EQ(r, (t_rect{10, 10, 510, 510}));
    jpatcher_boxspan_flags(patcher(), nullptr, 0, nullptr, JPATCHER_BOXSPAN_NOPORTBOXES, &r);
    EXPECT_EQ(r, (t_rect{10, 10, 50, 20}));
}

TEST_F(snapping_test, filters_compact_the_array_in_place)
{
    t_object *a = box_at(0, 0), *b = box_at(100, 0), *c = box_at(0, 100);
    std::vector<t_atom> av = atoms_of({a, b, c});
    long n = 3;
    // The rectangle runs from x 50 to 101. The boxes at x 0 end at 50, so they only share an edge
    // with it, and that does not count as intersecting.
    const t_rect touching{50, 0, 51, 200}; // touches a's right edge, overlaps b by 1
    EXPECT_EQ(jpatcher_rectintersectsboxrect(patcher(), &touching, gensym("patching_rect"), &n, av.data()), 0);
    EXPECT_EQ(objects_of(n, av.data()), (std::vector<t_object *>{b}));
    av = atoms_of({a, b, c});
    n = 3;
    // The bottoms lie at 20, 20 and 120, so the limit of 50 keeps the first two.
    jpatcher_boxverticalposition(patcher(), 1, 0, &n, av.data(), 50); // bottom above 50
    EXPECT_EQ(objects_of(n, av.data()), (std::vector<t_object *>{a, b}));
    av = atoms_of({a, b, c});
    n = 3;
    // The third box has its top at exactly 100, so this shows that the limit itself is included.
    jpatcher_boxverticalposition(patcher(), 0, 1, &n, av.data(), 100); // top at or below 100
    EXPECT_EQ(objects_of(n, av.data()), (std::vector<t_object *>{c}));
    av = atoms_of({a, b, c});
    n = 3;
    jpatcher_understands(patcher(), gensym("set"), &n, av.data());
    EXPECT_EQ(n, 3);
    // The array is not built again here, since the query before removed nothing and n is still 3.
    jpatcher_understands(patcher(), gensym("nosuchmessage"), &n, av.data());
    EXPECT_EQ(n, 0);
    EXPECT_EQ(jpatcher_understands(patcher(), gensym("set"), nullptr, av.data()), -1);
}

TEST_F(snapping_test, attribute_queries_compare_exactly_and_order_as_asked)
{
    t_object *shown = box_at(0, 0), *hidden = box_at(100, 0), *shown2 = box_at(0, 100);
    object_attr_setlong(hidden, gensym("hidden"), 1);
    // Builds a fresh array and count on each use, because the query drops the boxes that don't
    // match from the array it is given.
    auto query = [&](const char *attr, long op, long invert, t_atom value) {
        std::vector<t_atom> av = atoms_of({shown, hidden, shown2});
        long n = 3;
        EXPECT_EQ(jpatcher_queryattr(patcher(), gensym(attr), op, invert, 1, &value, &n, av.data()), 0);
        return objects_of(n, av.data());
    };
    t_atom zero, one;
    atom_setlong(&zero, 0);
    atom_setlong(&one, 1);
    EXPECT_EQ(query("hidden", 0, 0, zero), (std::vector<t_object *>{shown, shown2}));
    EXPECT_EQ(query("hidden", 0, 1, zero), (std::vector<t_object *>{hidden}));
    // -1 less than; 1 not less than.
    EXPECT_EQ(query("hidden", -1, 0, one), (std::vector<t_object *>{shown, shown2}));
    // hidden is 1 for one box and 0 for the others. 1 is not less than 1, so only that box stays;
    // the invert flag in the next line turns the choice round.
    EXPECT_EQ(query("hidden", 1, 0, one), (std::vector<t_object *>{hidden}));
    EXPECT_EQ(query("hidden", 1, 1, one), (std::vector<t_object *>{shown, shown2}));
    object_attr_setlong(shown2, gensym("presentation"), 1);
    EXPECT_EQ(query("presentation", 0, 1, zero), (std::vector<t_object *>{shown2}));
    // A float 0.0 is not the long 0, and the count must agree.
    t_atom fzero;
    atom_setfloat(&fzero, 0.0);
    EXPECT_TRUE(query("hidden", 0, 0, fzero).empty());
    std::vector<t_atom> av = atoms_of({shown});
    long n = 1;
    // Two values can't equal an attribute that has one, so the comparison fails whatever they
    // hold. Inverted, that failure keeps the box and n stays 1.
    t_atom pair[2] = {zero, zero};
    jpatcher_queryattr(patcher(), gensym("hidden"), 0, 1, 2, pair, &n, av.data());
    EXPECT_EQ(n, 1); // counts differ: the invert flag
    // Capturing starts only now, so the list at the end holds just the messages of the three bad
    // queries below, in the order they are made.
    console_capture console;
    t_atom rect[4];
    for (t_atom &a : rect)
        atom_setfloat(&a, 0);
    // The count is both input and output, so it is set back to 1 before each query.
    n = 1;
    jpatcher_queryattr(patcher(), gensym("patching_rect"), 1, 0, 4, rect, &n, av.data());
    n = 1;
    jpatcher_queryattr(patcher(), gensym("hidden"), 5, 0, 1, &zero, &n, av.data());
    t_atom s;
    atom_setsym(&s, gensym("x"));
    n = 1;
    // A symbol has no order to compare by, so asking for "not less than" on varname is reported
    // instead of answered.
    jpatcher_queryattr(patcher(), gensym("varname"), 1, 0, 1, &s, &n, av.data());
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"jpatcher_queryattr: can't test array attr in this way",
                                                         "jpatcher_queryattr: unknown attr_op",
                                                         "jpatcher_queryattr: not meaningful on this data type"}));
}

}
