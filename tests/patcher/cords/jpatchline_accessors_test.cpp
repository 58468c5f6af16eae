/*
 * Exercises the C accessors of a cord by comparing each answer with a second route to the same
 * state: the geometry functions, the named attributes or the fields of the cord itself. The
 * fixture supplies a patcher with two boxes, and its tests construct cords between them through
 * the object system, so each new cord also enters the patcher's cord list, newest first. Null
 * cords and null outputs are tried beside the valid ones, since the accessors report those through
 * their return values. The closing test needs no fixture: it loads a stored patcher and walks its
 * boxes and cords through the accessors alone.
 */
#include "zov/jpatchline.h"

#include "patcher/cords/jpatchline.h"
#include "support/console_capture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;

class jpatchline_accessors_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::test_box_class("accesscordbox", 0, 2, 2);
        a = box_at(10, 10);
        b = box_at(200, 120);
    }

    // The position goes in as text inside a box dictionary, as a stored patcher would give it, and
    // the size is fixed at 50 by 20.
    t_jbox *box_at(double x, double y)
    {
        std::string rect = std::to_string(x) + " " + std::to_string(y) + " 50 20";
        return p.make("accesscordbox", box_dictionary({{"patching_rect", rect}}));
    }

    // The constructor reads its arguments by position: patcher, source box, outlet, destination
    // box, inlet. Swapping the two box and port pairs would build the reverse cord.
    t_object *cord(t_jbox *src, long outlet, t_jbox *dst, long inlet)
    {
        t_atom av[5];
        atom_setobj(av, p.patcher());
        atom_setobj(av + 1, src);
        atom_setlong(av + 2, outlet);
        atom_setobj(av + 3, dst);
        atom_setlong(av + 4, inlet);
        return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatchline"), 5, av));
    }

    // The boxes are made in this patcher and held only as plain pointers, so they are to be used
    // no longer than it lives.
    patcher_fixture p;
    t_jbox *a = nullptr;
    t_jbox *b = nullptr;
};

TEST_F(jpatchline_accessors_test, end_points_are_the_cord_geometry_as_attributes)
{
    t_object *c = cord(a, 1, b, 1);
    ASSERT_NE(c, nullptr);
    // The two pairs start from different values, so a getter that returned success without writing
    // its outputs would fail the comparison.
    double x = 0, y = 0, gx = -1, gy = -1;
    EXPECT_EQ(jpatchline_get_startpoint(c, &x, &y), ERR_NONE);
    EXPECT_EQ(jpatchline_getstartpoint(c, &gx, &gy), ERR_NONE);
    EXPECT_EQ(x, gx);
    EXPECT_EQ(y, gy);
    EXPECT_EQ(jpatchline_get_endpoint(c, &x, &y), ERR_NONE);
    EXPECT_EQ(jpatchline_getendpoint(c, &gx, &gy), ERR_NONE);
    EXPECT_EQ(x, gx);
    EXPECT_EQ(y, gy);

    // One missing output fails the whole call, and the output that was given must stay untouched.
    // The 7 would show a partial write from any of the three failing calls.
    double kept = 7;
    EXPECT_EQ(jpatchline_get_startpoint(c, &kept, nullptr), -1);
    EXPECT_EQ(jpatchline_get_endpoint(c, nullptr, &kept), -1);
    EXPECT_EQ(jpatchline_get_endpoint(nullptr, &kept, &kept), -1);
    EXPECT_EQ(kept, 7);
}

TEST_F(jpatchline_accessors_test, read_only_getters_answer_the_cord_and_zero_without_one)
{
    // Made first so that it stands behind the second cord in the list; the next-line check below
    // depends on this order of creation.
    t_object *older = cord(a, 0, b, 0);
    t_object *c = cord(a, 1, b, 0);
    EXPECT_EQ(jpatchline_get_box1(c), &a->b_ob);
    EXPECT_EQ(jpatchline_get_box2(c), &b->b_ob);
    EXPECT_EQ(jpatchline_get_outletnum(c), 1);
    EXPECT_EQ(jpatchline_get_inletnum(c), 0);
    EXPECT_EQ(jpatchline_get_nummidpoints(c), 0);
    EXPECT_EQ(jpatchline_get_pending(c), 0);
    EXPECT_EQ(jpatchline_get_nextline(c), older) << "the newest cord comes first";
    EXPECT_EQ(jpatchline_get_wiretap(c), nullptr);

    // Capturing starts before the calls without a cord, because they must also post nothing to the
    // console. Getters then answer null or zero, while a setter has to return an error.
    zov_test::console_capture console;
    EXPECT_EQ(jpatchline_get_box1(nullptr), nullptr);
    EXPECT_EQ(jpatchline_get_outletnum(nullptr), 0);
    EXPECT_EQ(jpatchline_get_straightthresh(nullptr), 0);
    EXPECT_NE(jpatchline_set_hidden(nullptr, 1), ERR_NONE);
    EXPECT_TRUE(console.texts().empty());
}

TEST_F(jpatchline_accessors_test, setters_round_trip_through_their_attributes)
{
    t_object *c = cord(a, 0, b, 1);
    struct {
        const char *attr;
        t_zov_err (*set)(t_object *, char);
        char (*get)(t_object *);
    } flags[] = {
        {"hidden", jpatchline_set_hidden, jpatchline_get_hidden},
        {"straightstart", jpatchline_set_straightstart, jpatchline_get_straightstart},
        {"straightend", jpatchline_set_straightend, jpatchline_get_straightend},
    };
    // Each flag is set and then cleared, so neither a setter that ignores its value nor a getter
    // with a constant answer can pass. Reading the attribute as well shows that accessor and
    // attribute share one state.
    for (const auto &f : flags)
        for (char v : {1, 0}) {
            EXPECT_EQ(f.set(c, v), ERR_NONE) << f.attr;
            EXPECT_EQ(f.get(c), v) << f.attr;
            EXPECT_EQ(object_attr_getlong(c, gensym(f.attr)), v) << f.attr;
        }
    // 2.5 has an exact binary form, so the comparisons hold whether the value passes through a
    // float or a double.
    EXPECT_EQ(jpatchline_set_straightthresh(c, 2.5), ERR_NONE);
    EXPECT_EQ(jpatchline_get_straightthresh(c), 2.5);
    EXPECT_EQ(object_attr_getfloat(c, gensym("straightthresh")), 2.5);
}

TEST_F(jpatchline_accessors_test, setting_the_colour_is_setting_the_attribute)
{
    // Two cords, one for each route, so that the fields written by the accessor can be compared
    // with those written by the attribute. Both routes must also raise l_owncolor to 1, not just
    // store the colour.
    t_object *by_accessor = cord(a, 0, b, 0);
    t_object *by_attribute = cord(a, 1, b, 1);
    const t_jrgba red{1, 0, 0, 0.5};
    EXPECT_EQ(jpatchline_set_color(by_accessor, &red), ERR_NONE);
    EXPECT_EQ(object_attr_setcolor(by_attribute, gensym("patchlinecolor"), &red), ERR_NONE);
    auto *x = jpatchline_cast(by_accessor);
    auto *y = jpatchline_cast(by_attribute);
    EXPECT_EQ(x->l_owncolor, y->l_owncolor);
    EXPECT_EQ(x->l_owncolor, 1);
    EXPECT_EQ(jrgba_compare(&x->l_patchlinecolor, &y->l_patchlinecolor), 1);
    t_jrgba out{};
    EXPECT_EQ(jpatchline_get_color(by_accessor, &out), ERR_NONE);
    EXPECT_EQ(jrgba_compare(&out, &red), 1);
    EXPECT_EQ(jpatchline_get_color(by_accessor, nullptr), -1);
    EXPECT_EQ(jpatchline_set_color(by_accessor, nullptr), -1);
}

TEST(jpatchline_accessors_fixture, a_loaded_patcher_reads_back_through_the_accessors)
{
    zov_test::content_box_classes();
    t_object *patcher = zov_test::patcher_from_fixture("cords.json");
    ASSERT_NE(patcher, nullptr);
    std::vector<std::string> ids;
    // Boxes are walked from the front of the list, which here runs from obj-4 down to obj-1. The
    // last object is therefore obj-1, whose position is checked next.
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        ids.push_back(jbox_get_id(b)->s_name);
    EXPECT_EQ(ids, (std::vector<std::string>{"obj-4", "obj-3", "obj-2", "obj-1"}));
    t_object *first = jpatcher_get_lastobject(patcher);
    t_pt pos{};
    ASSERT_EQ(jbox_get_patching_position(first, &pos), ERR_NONE);
    EXPECT_EQ(pos.x, 100);
    EXPECT_EQ(pos.y, 10);

    std::vector<std::string> cords;
    t_object *styled = nullptr;
    for (t_object *c = jpatcher_get_firstline(patcher); c; c = jpatchline_get_nextline(c)) {
        cords.push_back(std::string(jbox_get_id(jpatchline_get_box1(c))->s_name) + " " +
                        std::to_string(jpatchline_get_outletnum(c)) + " " +
                        jbox_get_id(jpatchline_get_box2(c))->s_name + " " + std::to_string(jpatchline_get_inletnum(c)));
        // The hidden flag picks out the cord whose midpoints and colour are checked after the
        // walk.
        if (jpatchline_get_hidden(c))
            styled = c;
    }
    EXPECT_EQ(cords, (std::vector<std::string>{"obj-2 0 obj-3 0", "obj-1 1 obj-3 0", "obj-1 0 obj-4 0",
                                               "obj-1 0 obj-3 1", "obj-1 0 obj-2 0"}));
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(jbox_get_id(jpatchline_get_box2(styled)), gensym("obj-2"));
    EXPECT_EQ(jpatchline_get_nummidpoints(styled), 2);
    t_jrgba color{};
    ASSERT_EQ(jpatchline_get_color(styled, &color), ERR_NONE);
    EXPECT_EQ(color.green, 0.4);
    object_free(patcher);
}

}
