/*
 * Checks where a box's inlets and outlets are drawn, how they are numbered, which connections are
 * allowed, and how cords keep the right inlet number when inlets move or vanish. SetUp registers
 * box classes that differ in how many inlets and outlets they have, and the tests place boxes of
 * them by rectangle, since position decides the order in several cases. The later tests connect
 * real cords through the patcher and read the inlet number back from the cord after a change.
 */
#include "zov/jbox.h"

#include "core/object/messages/inlet.h"
#include "core/object/messages/outlet.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/nametab.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;

class jbox_io_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The third argument counts inlets beyond the first: 2 gives three inlets here, and 1
        // gives jboxiotarget two. The fourth counts outlets. With neither the flag nor extra
        // inlets, jboxionone offers nothing to connect.
        zov_test::test_box_class("jboxio3in", JBOX_DRAWFIRSTIN, 2, 1);
        zov_test::test_box_class("jboxio1in", JBOX_DRAWFIRSTIN, 0, 0);
        zov_test::test_box_class("jboxiotarget", JBOX_DRAWFIRSTIN, 1, 0);
        zov_test::test_box_class("jboxionone", 0, 0, 0);
    }
    patcher_fixture p{1};

    t_jbox *box(const char *cls, const char *rect)
    {
        return p.make(cls, box_dictionary({{"patching_rect", rect}}));
    }
};

TEST_F(jbox_io_test, placement_follows_the_patcher_metrics)
{
    t_jbox *wide = box("jboxio3in", "0 0 100 30");
    ASSERT_EQ(jbox_numinlets(wide), 3);
    t_rect r{};
    ASSERT_EQ(jbox_ioplacement(wide, nullptr, 0, &r, nullptr, 0), 0);
    // The first inlet is 7 wide from 6, so its centre is at 9.5; the last mirrors it at 100 - 9.5
    // = 90.5. With a height of 8 and a top of -4, it straddles the top edge of the box.
    EXPECT_DOUBLE_EQ(r.x, 6);
    EXPECT_DOUBLE_EQ(r.width, 7);
    EXPECT_FLOAT_EQ(static_cast<float>(r.y), -4.0f);
    EXPECT_DOUBLE_EQ(r.height, 8);
    ASSERT_EQ(jbox_ioplacement(wide, nullptr, 2, &r, nullptr, 0), 0);
    EXPECT_DOUBLE_EQ(r.x + r.width * 0.5, 100 - 9.5);
    // The box has inlets 0 to 2, so 3 is one past the end and gives -1.
    EXPECT_EQ(jbox_ioplacement(wide, nullptr, 3, &r, nullptr, 0), -1);
    double extra = 0;
    // The last argument, 1, asks for an outlet. It straddles the bottom edge: 30 - 4 = 26.
    ASSERT_EQ(jbox_ioplacement(wide, nullptr, 0, &r, &extra, 1), 0);
    EXPECT_DOUBLE_EQ(extra, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(r.y), 26.0f);

    // The inlet records keep their offsets for the views.
    auto *second = static_cast<t_inlet *>(jbox_getinlet(wide, 1));
    ASSERT_NE(second, nullptr);
    // The middle centre is (9.5 + 90.5) / 2 = 50, so the left edge is 50 - 3.5 = 46.5, stored as
    // the whole number 46. The third is 90.5 - 3.5 = 87.
    EXPECT_EQ(second->i_position, 46);
    auto *third = static_cast<t_inlet *>(jbox_getinlet(wide, 2));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->i_position, 87);

    struct {
        const char *rect;
        double x;
        // An inlet of 7 starting at 6 would end at 13, outside a box 10 wide, so small boxes get a
        // smaller offset and a narrower inlet.
        double width;
    } narrow[] = {{"0 0 10 10", 1, 6}, {"0 0 5 5", 0.5, 4}};
    zov_test::test_box_class("jboxiosmall", JBOX_DRAWFIRSTIN | JBOX_GROWBOTH, 0, 0);
    for (const auto &c : narrow) {
        t_jbox *b = box("jboxiosmall", c.rect);
        // The class minimum would widen these boxes: set the width directly.
        b->b_patching_rect.width = b->b_patching_rect.height = atof(c.rect + 4);
        // The rectangle string starts with "0 0 ", so skipping 4 characters leaves atof at the
        // width. This holds only while both origin numbers have one digit.
        ASSERT_EQ(jbox_ioplacement(b, nullptr, 0, &r, nullptr, 0), 0) << c.rect;
        EXPECT_DOUBLE_EQ(r.x, c.x) << c.rect;
        EXPECT_DOUBLE_EQ(r.width, c.width) << c.rect;
    }
}

TEST_F(jbox_io_test, inlets_and_outlets_are_numbered_from_the_hosted_object)
{
    t_jbox *b = box("jboxio3in", "0 0 100 30");
    // Inlet 0 is the object itself, not an inlet record, so the records begin at index 1.
    EXPECT_EQ(jbox_getinlet(b, 0), &b->b_ob);
    EXPECT_EQ(jbox_getinlet(b, 2), inlet_nth(b, 2));
    EXPECT_EQ(jbox_getinlet(b, 3), nullptr);
    EXPECT_EQ(jbox_numoutlets(b), 1);
    EXPECT_EQ(jbox_getoutlet(b, 1), nullptr);
    EXPECT_EQ(jbox_getinletindex(b, inlet_nth(b, 2)), 2);
    // The index of an outlet counts from 1, while outlet_nth and jbox_getoutlet count from 0.
    EXPECT_EQ(jbox_getoutletindex(b, outlet_nth(b, 0)), 1);
    EXPECT_EQ(jbox_getpendingoutletcallcount(b, 0), 0);
    jbox_pending(b, outlet_nth(b, 0), 3);
    EXPECT_EQ(jbox_getpendingoutletcallcount(b, 0), 3);
    // An outlet that does not exist gives -1, which keeps it apart from an existing one with no
    // pending calls, which gives 0.
    EXPECT_EQ(jbox_getpendingoutletcallcount(b, 1), -1);
}

TEST_F(jbox_io_test, sort_outlet_sends_to_the_rightmost_then_the_lower_first)
{
    t_jbox *src = box("jboxio3in", "0 0 100 30");
    t_jbox *at50 = box("jboxiotarget", "50 100 40 20");
    t_jbox *at200 = box("jboxiotarget", "200 100 40 20");
    t_jbox *at200low = box("jboxiotarget", "200 300 40 20");
    // The connections are added straight to the outlet, without cords, so the test has to take
    // them off itself at the end.
    void *out = outlet_nth(src, 0);
    // Newest connection first: at50, at200low, at200 before sorting.
    for (t_jbox *dst : {at200, at200low, at50})
        ASSERT_EQ(outlet_add(out, dst), 0);
    jbox_sort_outlet(src, out);
    std::vector<void *> order;
    for (t_dll *c = outlet_cast(out)->o_connections; c; c = c->d_next)
        order.push_back(c->d_x1);
    // Both boxes at x = 200 come before the one at 50, and of those two the one at y = 300 comes
    // before the one at y = 100.
    EXPECT_EQ(order, (std::vector<void *>{at200low, at200, at50}));
    for (t_jbox *dst : {at200, at200low, at50})
        outlet_rm(out, dst);
}

TEST_F(jbox_io_test, connection_tests)
{
    t_jbox *src = box("jboxio3in", "0 0 100 30");
    t_jbox *dst = box("jboxiotarget", "0 100 100 30");
    t_jbox *none = box("jboxionone", "0 200 100 30");
    // The destination comes first, then the source, the outlet and the inlet. The source has one
    // outlet and the destination two inlets, so 0 to 1 is allowed, while outlet 1 and inlet 2 do
    // not exist.
    EXPECT_EQ(jbox_outletcanconnecttoinlet(dst, src, -1, -1), 0);
    EXPECT_EQ(jbox_outletcanconnecttoinlet(dst, src, 0, 1), 1);
    EXPECT_EQ(jbox_outletcanconnecttoinlet(dst, src, 1, 0), 0);
    EXPECT_EQ(jbox_outletcanconnecttoinlet(dst, src, 0, 2), 0);
    // Outlet and inlet both exist here, but a box may not be connected to itself.
    EXPECT_EQ(jbox_outletcanconnecttoinlet(src, src, 0, 0), 0);
    EXPECT_EQ(jbox_outletcanconnect(dst, src, 0), 1);
    // The box that owns the numbered inlet or outlet is the second argument in both shorter calls,
    // so here the source comes first.
    EXPECT_EQ(jbox_inletcanconnect(src, dst, 1), 1);
    EXPECT_EQ(jbox_outletcanconnect(src, none, 0), 0);
}

}

namespace {

// The dictionary is needed only while the box is made and is freed here; the caller gets the box,
// or null if none was made.
t_jbox *made_in(t_object *patcher, std::vector<std::pair<std::string, std::string>> entries)
{
    t_dictionary *d = box_dictionary(entries);
    auto *b = reinterpret_cast<t_jbox *>(newobject_fromdictionary(patcher, d));
    object_free(d);
    return b;
}

TEST_F(jbox_io_test, inlet_objects_keep_the_enclosing_boxs_inlets_in_their_order)
{
    // The classes have to be registered before the first box is made from them.
    zov_test::content_box_classes();
    t_jbox *outer = made_in(p.patcher(), {{"zovclass", "newobj"}, {"text", "p inner"}, {"patching_rect", "0 0 100 30"}});
    ASSERT_NE(outer, nullptr);
    // For this box b_firstin is the patcher inside it, which is where the inlet objects are made.
    t_object *inner = outer->b_firstin;
    ASSERT_NE(inner, nullptr);
    auto maker = [&](const char *rect) {
        return made_in(inner, {{"zovclass", "inlet"}, {"patching_rect", rect}});
    };
    auto port = [](t_jbox *m) { return object_attr_getobj(m, gensym("inlet")); };
    // The right-hand object is made first, so an order by creation would fail the checks below: x
    // = 10 must come before x = 100.
    t_jbox *a = maker("100 10 20 20");
    t_jbox *b = maker("10 10 20 20");
    ASSERT_EQ(jbox_numinlets(outer), 2);
    EXPECT_EQ(jbox_getinlet(outer, 0), port(b));
    EXPECT_EQ(jbox_getinlet(outer, 1), port(a));
    t_jbox *source = box("jboxio3in", "0 100 60 20");
    // The cord goes to inlet 1, which at this point belongs to a.
    jpatcher_connectobj(p.patcher(), &source->b_ob, 0, &outer->b_ob, 1, 0, 0, 0);
    auto *cord = jpatchline_cast(jpatcher_getpatchline(p.patcher(), &source->b_ob, 0, &outer->b_ob, 1));
    ASSERT_NE(cord, nullptr);

    // Moving the inlet object to the far left makes its inlet the first,
    // and the cord into it is numbered by it (as it will be saved).
    jbox_setrect(a, _sym_patching_rect, 0, 10, 20, 20);
    // The cord stays with the inlet of a and not with the number 1, so its number becomes 0.
    EXPECT_EQ(jbox_getinlet(outer, 0), port(a));
    EXPECT_EQ(jbox_getinlet(outer, 1), port(b));
    EXPECT_EQ(cord->l_inlet, port(a));
    EXPECT_EQ(cord->l_inletnum, 0);
    // The cord is freed before the box it leads to.
    object_free(cord);
    object_free(outer);
}

TEST_F(jbox_io_test, inlets_changed_at_run_time_renumber_the_cords_into_them)
{
    t_jbox *source = box("jboxio3in", "0 0 60 20");
    t_jbox *dest = box("jboxio3in", "0 100 60 20");
    ASSERT_EQ(jbox_numinlets(dest), 3);
    jpatcher_connectobj(p.patcher(), &source->b_ob, 0, &dest->b_ob, 2, 0, 0, 0);
    auto *cord = jpatchline_cast(jpatcher_getpatchline(p.patcher(), &source->b_ob, 0, &dest->b_ob, 2));
    ASSERT_NE(cord, nullptr);
    // Remembered by pointer, to show later that the same inlet has moved from index 2 to 1.
    void *last = jbox_getinlet(dest, 2);

    // The deletion happens between begin and end, and the cord's number is checked once
    // jbox_dynlet_end has been given the box.
    jbox_dynlet_begin();
    inlet_delete(jbox_getinlet(dest, 1));
    jbox_dynlet_end(dest);

    ASSERT_EQ(jbox_numinlets(dest), 2);
    EXPECT_EQ(jbox_getinlet(dest, 1), last);
    EXPECT_EQ(cord->l_inletnum, 1);
    object_free(cord);
}

TEST_F(jbox_io_test, a_box_that_hosts_itself_has_no_subpatcher)
{
    t_jbox *b = box("jboxio1in", "0 0 30 30");
    long index = 0;
    // The box is its own object, so there is no patcher inside it to return, and the first query
    // already gives null.
    EXPECT_EQ(object_subpatcher(&b->b_ob, &index, nullptr), nullptr);
}

}
