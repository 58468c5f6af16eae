// Midpoints of cords: storing and snapping, editing, straight ends, "lineup",
// the paste offset, and midpoints carried along when both ends move.
#include "patcher/cords/jpatchline.h"

#include "patcher/record/jpatcher.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::patcher_fixture;
using points = std::vector<double>;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Starting from a zero count and a null pointer leaves it to the attribute call to provide the
// atoms, which are then freed here. An empty result can mean an attribute with no values or a
// failed read.
points doubles_of(t_object *o, const char *attr)
{
    long ac = 0;
    t_atom *av = nullptr;
    points out;
    if (object_attr_getvalueof(o, s(attr), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    if (av)
        sysmem_freeptr(av);
    return out;
}

// An empty list is passed on as a count of zero, which is how the tests clear all midpoints.
void set_doubles(t_object *o, const char *attr, const points &values)
{
    std::vector<t_atom> av(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        atom_setfloat(&av[i], values[i]);
    object_attr_setvalueof(o, s(attr), static_cast<long>(av.size()), av.data());
}

// Indexes travel as floats too, so a message that takes an index must accept one in that form. The
// reply is dropped; tests judge a message by the midpoints it leaves.
void send(t_object *o, const char *selector, const points &values)
{
    std::vector<t_atom> av(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        atom_setfloat(&av[i], values[i]);
    t_atom rv;
    object_method_typed(o, s(selector), static_cast<long>(av.size()), av.data(), &rv);
}

t_jpatchline *line(t_object *c)
{
    return jpatchline_cast(c);
}

// One cord runs from a box near the top left down to a box far below and to the right. That leaves
// room to place midpoints clear of both ports, and the expected values are written relative to the
// measured ends, not to fixed port positions.
class jpatchline_midpoints_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::test_box_class("midbox", JBOX_DRAWFIRSTIN, 0, 1);
        a = box_at(10, 10);
        b = box_at(500, 400);
        c = cord(a, b);
        ASSERT_NE(c, nullptr);
        // The ends are measured once, here. They do not follow a box that a test moves later, so
        // such a test must add the shift itself or measure again.
        jpatchline_getstartpoint(c, &sx, &sy);
        jpatchline_getendpoint(c, &ex, &ey);
    }

    t_jbox *box_at(double x, double y) { return p.make_at("midbox", x, y); }
    t_object *cord(t_jbox *src, t_jbox *dst) { return p.cord(src, dst); }

    // Midpoints stored exactly as given, then the threshold.
    void store(const points &values, double threshold = 6)
    {
        // A zero threshold stops the snapping of one point to the next while the values go in. The
        // straight-end rule is separate and still applies: a first point at sx + 2 is stored at
        // sx.
        object_attr_setfloat(c, s("straightthresh"), 0);
        set_doubles(c, "midpoints", values);
        object_attr_setfloat(c, s("straightthresh"), threshold);
    }

    points mids() const { return doubles_of(c, "midpoints"); }

    patcher_fixture p;
    t_jbox *a = nullptr, *b = nullptr;
    t_object *c = nullptr;
    double sx = 0, sy = 0, ex = 0, ey = 0;
};

TEST_F(jpatchline_midpoints_test, a_new_cord_has_room_for_ten_and_no_midpoints)
{
    ASSERT_NE(line(c)->l_trail, nullptr);
    EXPECT_EQ(line(c)->l_trail->capacity, 10);
    EXPECT_EQ(object_attr_getlong(c, s("nummidpoints")), 0);
    EXPECT_EQ(mids(), points{});
    // With no midpoints, the whole path is just the two ends, four numbers in all.
    EXPECT_EQ(doubles_of(c, "allpoints"), (points{sx, sy, ex, ey}));
    EXPECT_EQ(doubles_of(c, "startpoint"), (points{sx, sy}));
    EXPECT_EQ(doubles_of(c, "endpoint"), (points{ex, ey}));
}

// Cords without midpoints share one empty block; each way of storing a
// first midpoint gives the cord a block of its own and leaves the shared
// one empty for the others.
TEST_F(jpatchline_midpoints_test, cords_share_the_empty_block_until_their_first_midpoint)
{
    struct row {
        const char *name;
        void (*edit)(t_object *cord);
        long count;
    } rows[] = {
        {"midpoints set", [](t_object *o) { set_doubles(o, "midpoints", {100, 100, 200, 200}); }, 2},
        {"segment inserted", [](t_object *o) { send(o, "insertsegment", {0, 120, 130}); }, 1},
        {"lineup", [](t_object *o) { object_method(o, s("lineup")); }, 4},
        {"no midpoints set", [](t_object *o) { set_doubles(o, "midpoints", {}); }, 0},
        {"segment removed, none there", [](t_object *o) { send(o, "removesegment", {0}); }, 0},
    };
    t_jbox *d = box_at(40, 300);
    t_object *other = cord(a, d);
    ASSERT_NE(other, nullptr);
    // The pointer is kept so that each row can tell whether its cord still uses the common block.
    t_jpatchline_trail *shared = line(c)->l_trail;
    ASSERT_EQ(line(other)->l_trail, shared);
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_jbox *e = box_at(60, 350);
        // Each row needs an untouched cord, because an earlier edit would already have given it a
        // block of its own. This one runs from the lower box up to a higher one, so "lineup" takes
        // its four-point route.
        t_object *fresh = cord(b, e);
        ASSERT_NE(fresh, nullptr);
        ASSERT_EQ(line(fresh)->l_trail, shared);
        r.edit(fresh);
        EXPECT_EQ(object_attr_getlong(fresh, s("nummidpoints")), r.count);
        // Only an edit that really stores a point may leave the shared block; setting an empty
        // list or removing from nothing must not. The capacity is 10 either way.
        EXPECT_EQ(line(fresh)->l_trail != shared, r.count > 0);
        EXPECT_EQ(line(fresh)->l_trail->capacity, 10);
        EXPECT_EQ(shared->count, 0);
        EXPECT_EQ(object_attr_getlong(other, s("nummidpoints")), 0);
        // The cord goes before its box, since a freed box takes its cords with it and the cord
        // would otherwise be freed twice.
        object_free(fresh);
        object_free(e);
    }
}

TEST_F(jpatchline_midpoints_test, the_setter_takes_pairs_and_drops_an_odd_value)
{
    struct row {
        points values;
        points stored;
    } rows[] = {
        {{100, 100, 200, 250, 7}, {100, 100, 200, 250}},
        {{100, 100}, {100, 100}},
        {{7}, {}},
        {{}, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.values.size());
        // Two points are stored first so that each row proves replacement, not just storing. Five
        // values give two points and drop the 7; a lone 7 gives none and so clears the cord.
        store({300, 300, 310, 320});
        set_doubles(c, "midpoints", r.values);
        EXPECT_EQ(mids(), r.stored);
        EXPECT_EQ(object_attr_getlong(c, s("nummidpoints")), static_cast<long>(r.stored.size() / 2));
    }
}

TEST_F(jpatchline_midpoints_test, a_long_list_gets_a_block_of_its_own_size)
{
    points values;
    // Thirty points, from (100, 100) to (680, 970), exceed the usual room for ten. The new block
    // is sized to the count, and a later, shorter list reuses it without shrinking it.
    for (int i = 0; i < 30; ++i) {
        values.push_back(100 + 20 * i);
        values.push_back(100 + 30 * i);
    }
    store(values);
    EXPECT_EQ(mids(), values);
    EXPECT_EQ(line(c)->l_trail->capacity, 30);
    store({100, 100});
    EXPECT_EQ(line(c)->l_trail->capacity, 30) << "a block large enough is kept";
}

TEST_F(jpatchline_midpoints_test, setmidpoint_snaps_against_the_point_before)
{
    // Midpoint 0 sits 100 to the right of the outlet, well outside the straight-end range, so only
    // the snap under test can move the points in the rows with index 1. There x0 - 4 is within 6
    // and becomes x0, while x0 - 7 is kept.
    const double x0 = sx + 100, y0 = sy + 50;
    struct row {
        double threshold;
        long index;
        double x, y;
        points stored; // midpoint 0, then 1
    } rows[] = {
        // Mostly vertical within the threshold: under the point before.
        {6, 1, x0 - 4, y0 + 40, {x0, y0, x0, y0 + 40}},
        // Mostly horizontal within the threshold: level with it.
        {6, 1, x0 + 40, y0 + 4, {x0, y0, x0 + 40, y0}},
        {6, 1, x0 - 7, y0 + 40, {x0, y0, x0 - 7, y0 + 40}},
        {0, 1, x0 - 4, y0 + 40, {x0, y0, x0 - 4, y0 + 40}},
        // Out of range: the last midpoint.
        {6, 5, x0 + 40, y0 + 4, {x0, y0, x0 + 40, y0}},
        {6, -1, x0 + 40, y0 + 4, {x0, y0, x0 + 40, y0}},
        // The first one snaps under the outlet, but is never laid flat.
        {6, 0, sx + 4, sy + 40, {sx, sy + 40, x0 + 50, y0 + 70}},
        {6, 0, sx + 40, sy + 4, {sx + 40, sy + 4, x0 + 50, y0 + 70}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.index) + " " + std::to_string(r.x) + " " + std::to_string(r.y));
        // Setting a midpoint changes the cord, so both points and the threshold are restored for
        // each row.
        store({x0, y0, x0 + 50, y0 + 70}, r.threshold);
        send(c, "setmidpoint", {static_cast<double>(r.index), r.x, r.y});
        EXPECT_EQ(mids(), r.stored);
    }
    store({});
    // An index out of range falls back to the last midpoint, but with none stored there is nothing
    // to fall back to: the call fails and creates no point.
    EXPECT_EQ(jpatchline_setmidpoint(line(c), 0, 1, 2), -1);
    EXPECT_EQ(mids(), points{});
}

TEST_F(jpatchline_midpoints_test, the_setter_snaps_each_point_against_the_one_stored_before_it)
{
    // The snaps alternate along the chain. The second point is 3 off in x and moves to sx + 100,
    // the third is 3 off in y and rises to sy + 150, and the fourth is 3 off in x and moves to sx
    // + 300.
    set_doubles(c, "midpoints", {sx + 100, sy + 50, sx + 103, sy + 150, sx + 300, sy + 153, sx + 303, sy + 250});
    EXPECT_EQ(mids(), (points{sx + 100, sy + 50, sx + 100, sy + 150, sx + 300, sy + 150, sx + 300, sy + 250}));
}

TEST_F(jpatchline_midpoints_test, insertsegment_grows_a_full_block_by_twenty_and_stores_the_point_as_given)
{
    points ten;
    for (int i = 0; i < 10; ++i) {
        ten.push_back(100 + 50 * i);
        ten.push_back(100 + 10 * i);
    }
    store(ten);
    ASSERT_EQ(line(c)->l_trail->capacity, 10);
    // Elements 18 and 19 are the tenth point, (550, 190). Index 99 is past the end, so (552, 290)
    // is appended. It lies 2 off in x, within the threshold of 6, yet must not snap. The full
    // block goes from 10 to 30.
    send(c, "insertsegment", {99, ten[18] + 2, ten[19] + 100});
    EXPECT_EQ(line(c)->l_trail->capacity, 30);
    EXPECT_EQ(object_attr_getlong(c, s("nummidpoints")), 11);
    points want = ten;
    want.push_back(ten[18] + 2);
    want.push_back(ten[19] + 100);
    EXPECT_EQ(mids(), want);

    struct row {
        double index;
        points stored;
    } rows[] = {
        {0, {1, 2, 300, 300, 400, 400}},
        {1, {300, 300, 1, 2, 400, 400}},
        {-1, {300, 300, 400, 400, 1, 2}},
        {2, {300, 300, 400, 400, 1, 2}},
    };
    // An index from 0 up to the count minus one puts the new point before the one there; -1 and 2
    // are both out of range for two points and append it.
    for (const row &r : rows) {
        SCOPED_TRACE(r.index);
        store({300, 300, 400, 400});
        send(c, "insertsegment", {r.index, 1, 2});
        EXPECT_EQ(mids(), r.stored);
    }
}

TEST_F(jpatchline_midpoints_test, removesegment_drops_the_point_or_else_the_last)
{
    struct row {
        double index;
        points stored;
    } rows[] = {
        {-1, {300, 300, 400, 400}},
        {0, {400, 400, 500, 500}},
        {1, {300, 300, 500, 500}},
        {7, {300, 300, 400, 400}},
    };
    // With three points stored, both -1 and 7 miss and so drop the last one. Removing from a cord
    // without midpoints leaves it empty.
    for (const row &r : rows) {
        SCOPED_TRACE(r.index);
        store({300, 300, 400, 400, 500, 500});
        send(c, "removesegment", {r.index});
        EXPECT_EQ(mids(), r.stored);
    }
    store({});
    send(c, "removesegment", {0});
    EXPECT_EQ(mids(), points{});
}

TEST_F(jpatchline_midpoints_test, ends_within_six_units_of_their_port_stay_straight)
{
    // The limit is exclusive: 5 units off is pulled under the port and sets the flag, 6 units off
    // is neither. Each end is judged by itself. In the level-segment rows the outer point moves
    // although it is 80 away, because it shares its y with its neighbour.
    struct row {
        points given;
        points stored;
        long straightstart, straightend;
    } rows[] = {
        {{sx + 5, sy + 30, ex - 5, ey - 30}, {sx, sy + 30, ex, ey - 30}, 1, 1},
        {{sx + 6, sy + 30, ex - 6, ey - 30}, {sx + 6, sy + 30, ex - 6, ey - 30}, 0, 0},
        {{sx - 3, sy + 30, 200, 200, ex + 20, ey - 30}, {sx, sy + 30, 200, 200, ex + 20, ey - 30}, 1, 0},
        // A level first (or last) segment puts its outer point under the port.
        {{sx + 80, sy + 30, 300, sy + 30, 300, 200}, {sx, sy + 30, 300, sy + 30, 300, 200}, 1, 0},
        {{200, 100, 200, ey - 30, ex + 80, ey - 30}, {200, 100, 200, ey - 30, ex, ey - 30}, 0, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.given[0]);
        // The threshold is 0 here, which shows that the six units do not come from
        // "straightthresh".
        store(r.given, 0);
        EXPECT_EQ(mids(), r.stored);
        EXPECT_EQ(object_attr_getlong(c, s("straightstart")), r.straightstart);
        EXPECT_EQ(object_attr_getlong(c, s("straightend")), r.straightend);
    }
}

TEST_F(jpatchline_midpoints_test, offsetmidpoints_moves_every_point_and_keeps_straight_ends_under_their_ports)
{
    store({200, 200, 300, 300});
    send(c, "offsetmidpoints", {5, -5});
    EXPECT_EQ(mids(), (points{205, 195, 305, 295}));

    // The first point is stored at sx, with the flag set. The offset of (5, -5) then changes only
    // its y, to sy + 25, since its port has not moved, while the free second point moves in both
    // directions.
    store({sx + 2, sy + 30, 300, 300});
    ASSERT_EQ(object_attr_getlong(c, s("straightstart")), 1);
    send(c, "offsetmidpoints", {5, -5});
    EXPECT_EQ(mids(), (points{sx, sy + 25, 305, 295}));

    store({});
    send(c, "offsetmidpoints", {5, 5});
    EXPECT_EQ(mids(), points{});
}

TEST_F(jpatchline_midpoints_test, moving_one_end_only_realigns_the_straight_neighbour)
{
    store({sx + 2, sy + 30, 300, 300});
    ASSERT_EQ(object_attr_getlong(c, s("straightstart")), 1);
    // This copy keeps its x between the two moves, so the second one brings the box to 60 right of
    // where it began.
    t_rect r = a->b_patching_rect;
    r.x += 30;
    jbox_set_rect_for_sym(&a->b_ob, _sym_patching_rect, &r);
    // The aligned point follows its port by 30 in x and keeps its y; the far point stays. Without
    // the flag, as in the next case, a moved port leaves every midpoint alone.
    EXPECT_EQ(mids(), (points{sx + 30, sy + 30, 300, 300}));

    store({sx + 100, sy + 30, 300, 300});
    ASSERT_EQ(object_attr_getlong(c, s("straightstart")), 0);
    r.x += 30;
    jbox_set_rect_for_sym(&a->b_ob, _sym_patching_rect, &r);
    EXPECT_EQ(mids(), (points{sx + 100, sy + 30, 300, 300}));

    // "straighten" applies the flags as they stand, with or without a notice.
    double nx = 0, ny = 0;
    // The box has moved twice since SetUp, so sx no longer gives the port. The point at sx + 100
    // is far from it, and goes under it only because the flag is set by hand.
    jpatchline_getstartpoint(c, &nx, &ny);
    object_attr_setlong(c, s("straightstart"), 1);
    send(c, "straighten", {0});
    EXPECT_EQ(mids(), (points{nx, sy + 30, 300, 300}));
}

TEST_F(jpatchline_midpoints_test, lineup_routes_down_across_and_down_or_around)
{
    object_method(c, s("lineup"));
    // The cord drops to halfway between its ends, crosses there, and drops to the inlet, so two
    // corners are enough.
    double m = (sy + ey) / 2;
    EXPECT_EQ(mids(), (points{sx, m, ex, m}));

    // An inlet above the outlet: out 10 below, across, up to 10 above.
    t_object *up = cord(b, a);
    ASSERT_NE(up, nullptr);
    double ux = 0, uy = 0, vx = 0, vy = 0;
    jpatchline_getstartpoint(up, &ux, &uy);
    jpatchline_getendpoint(up, &vx, &vy);
    object_method(up, s("lineup"));
    // The crossing between the two levels runs halfway between the ports, giving four corners:
    // below the outlet, twice at mx, and above the inlet.
    double mx = (ux + vx) / 2;
    EXPECT_EQ(doubles_of(up, "midpoints"), (points{ux, uy + 10, mx, uy + 10, mx, vy - 10, vx, vy - 10}));
}

TEST_F(jpatchline_midpoints_test, set_midpoints_take_the_paste_offset)
{
    // The offset belongs to the patcher and holds until it is changed, so it is put back to zero
    // right after the one set it is meant for.
    jpatcher_setoffset(p.patcher(), 10, 10);
    object_attr_setfloat(c, s("straightthresh"), 0);
    set_doubles(c, "midpoints", {200, 200, 300, 320});
    jpatcher_setoffset(p.patcher(), 0, 0);
    EXPECT_EQ(mids(), (points{210, 210, 310, 330}));
}

TEST_F(jpatchline_midpoints_test, a_pending_cord_has_no_end_in_allpoints)
{
    t_object *pending = cord(a, nullptr);
    ASSERT_NE(pending, nullptr);
    object_attr_setfloat(pending, s("straightthresh"), 0);
    set_doubles(pending, "midpoints", {200, 200});
    // Only the start and the one midpoint come back; a joined cord would add its end as a last
    // pair.
    EXPECT_EQ(doubles_of(pending, "allpoints"), (points{sx, sy, 200, 200}));
}

// The cords of tests/fixtures/patchers/cord_midpoints.json: obj-1 feeds obj-2
// through three midpoints and obj-3 through none.
class jpatchline_fixture_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::content_box_classes();
        p = zov_test::patcher_loaded_from_fixture("cord_midpoints.json");
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 3; ++i)
            boxes[i] = jpatcher_getboxfromid(p, s(("obj-" + std::to_string(i + 1)).c_str()));
        // Looking the cords up by their boxes and ports keeps the tests independent of the order
        // of the cord list.
        with = jpatcher_getpatchline(p, boxes[0], 0, boxes[1], 0);
        without = jpatcher_getpatchline(p, boxes[0], 0, boxes[2], 0);
        ASSERT_NE(with, nullptr);
        ASSERT_NE(without, nullptr);
    }

    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp has failed, so the patcher may still be
        // null.
        if (p)
            object_free(p);
    }

    // The move record of the box moved now, among the others.
    void move(t_object *now, std::vector<t_object *> moved, double dx, double dy)
    {
        std::vector<t_atom> av(moved.size());
        for (size_t i = 0; i < moved.size(); ++i)
            atom_setobj(&av[i], moved[i]);
        // The record only points at the atoms, so the vector has to outlive both calls. The count
        // is the length of the list with repeats, not the number of different boxes.
        t_jpatcher_linemove m{dx, dy, now, static_cast<long>(av.size()), av.data()};
        for (t_object *cord : {with, without})
            jpatcher_offsetlines(jpatchline_cast(cord), &m);
    }

    t_object *p = nullptr;
    t_object *boxes[3] = {};
    t_object *with = nullptr;
    t_object *without = nullptr;
};

TEST_F(jpatchline_fixture_test, a_read_cord_keeps_its_midpoints_with_the_last_under_the_inlet)
{
    double ex = 0, ey = 0;
    jpatchline_getendpoint(with, &ex, &ey);
    EXPECT_EQ(doubles_of(with, "midpoints"), (points{200, 100, 200, 150, ex, 150}));
    EXPECT_EQ(object_attr_getlong(with, s("straightend")), 1);
    EXPECT_EQ(doubles_of(without, "midpoints"), points{});
}

TEST_F(jpatchline_fixture_test, midpoints_move_once_for_each_time_the_destination_moves_too)
{
    const points before = doubles_of(with, "midpoints");
    auto shifted = [&](double dx, double dy) {
        points out = before;
        for (size_t i = 0; i < out.size(); i += 2) {
            out[i] += dx;
            out[i + 1] += dy;
        }
        return out;
    };
    // Points are carried only on the source's turn, once for each time the destination is listed:
    // {0, 1, 1} with a move of (5, 7) shifts them by (10, 14). On the destination's turn nothing
    // happens, or a move of both ends would shift them twice.
    struct row {
        const char *what;
        int now;
        std::vector<int> moved;
        int times;
    } rows[] = {
        {"both ends", 0, {0, 1}, 1},
        {"the destination twice", 0, {0, 1, 1}, 2},
        {"the source alone", 0, {0}, 0},
        {"the destination's turn", 1, {0, 1}, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Midpoints are put back first, so the expected shift is counted from the same start in
        // each row.
        set_doubles(with, "midpoints", before);
        // The end stays straight only while its port stays put.
        object_attr_setlong(with, s("straightend"), 0);
        std::vector<t_object *> moved;
        for (int i : r.moved)
            moved.push_back(boxes[i]);
        move(boxes[r.now], moved, 5, 7);
        EXPECT_EQ(doubles_of(with, "midpoints"), shifted(5.0 * r.times, 7.0 * r.times));
        EXPECT_EQ(doubles_of(without, "midpoints"), points{});
    }
}

TEST_F(jpatchline_fixture_test, a_pasted_cord_is_shifted_by_the_paste_offset)
{
    // One dictionary both builds the target and is pasted into it, so the target ends up with the
    // cord twice. It can be freed after the paste, as only the target is read from then on.
    t_dictionary *d = zov_test::patcher_fixture_dictionary("cord_midpoints.json");
    ASSERT_NE(d, nullptr);
    t_object *target = zov_test::patcher_from_dictionary(d);
    ASSERT_NE(target, nullptr);
    const points read = doubles_of(with, "midpoints");

    jpatcher_setoffset(target, 10, 10);
    jpatcher_pastefromdictionary(target, zov_test::dictionary_under(d, "patcher"));
    jpatcher_setoffset(target, 0, 0);
    object_free(d);

    std::vector<t_object *> cords;
    // The walk keeps only cords with midpoints: the loaded one and its pasted copy. The cord to
    // obj-3 has none and is passed over.
    for (t_object *o = object_attr_getobj(target, s("firstline")); o; o = object_attr_getobj(o, s("nextline")))
        if (!doubles_of(o, "midpoints").empty())
            cords.push_back(o);
    ASSERT_EQ(cords.size(), 2u);
    // The newest cord is the pasted one.
    points pasted = doubles_of(cords[0], "midpoints");
    ASSERT_EQ(pasted.size(), read.size());
    // The first point goes from (200, 100) to (210, 110), and the y of the second from 150 to 160.
    EXPECT_EQ(pasted[0], read[0] + 10);
    EXPECT_EQ(pasted[1], read[1] + 10);
    EXPECT_EQ(pasted[3], read[3] + 10);
    object_free(target);
}

}
