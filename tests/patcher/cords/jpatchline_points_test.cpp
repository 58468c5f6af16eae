/*
 * Checks the coordinates that the start and end point getters report for a connected cord, for a
 * pending one and for an object that is no cord. The fixture places boxes at chosen positions and
 * runs cords between them. point() calls either getter through a function pointer and returns both
 * coordinates as a pair, so two results can be compared whole.
 */
#include "zov/jpatchline.h"

#include "patcher/cords/jpatchline.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using zov_test::patcher_fixture;

class jpatchline_points_test : public ::testing::Test {
protected:
    void SetUp() override { zov_test::test_box_class("pointbox", JBOX_DRAWFIRSTIN, 1, 1); }

    t_jbox *box_at(double x, double y) { return p.make_at("pointbox", x, y); }
    t_object *cord(t_jbox *src, t_jbox *dst) { return p.cord(src, dst); }

    static std::pair<double, double> point(t_zov_err (*fn)(t_object *, double *, double *), t_object *c,
                                           t_zov_err *err = nullptr)
    {
        // The outputs start at -1, a place no cord here reaches, so a getter that refuses its
        // object shows as an untouched pair.
        double x = -1, y = -1;
        t_zov_err e = fn(c, &x, &y);
        if (err)
            *err = e;
        return {x, y};
    }

    patcher_fixture p;
};

TEST_F(jpatchline_points_test, a_cord_runs_from_the_centre_of_its_outlet_to_the_centre_of_its_inlet)
{
    t_jbox *a = box_at(10, 10), *b = box_at(200, 100);
    t_object *c = cord(a, b);
    ASSERT_NE(c, nullptr);
    auto [sx, sy] = point(jpatchline_getstartpoint, c);
    auto [ex, ey] = point(jpatchline_getendpoint, c);
    // Both ports are the leftmost of their boxes: near the left edge, the
    // outlet at the bottom and the inlet at the top.
    EXPECT_GT(sx, 10);
    EXPECT_LT(sx, 35);
    EXPECT_NEAR(sy, 30, 5);
    EXPECT_GT(ex, 200);
    EXPECT_LT(ex, 225);
    EXPECT_NEAR(ey, 100, 5);
    EXPECT_EQ(ex - 200, sx - 10) << "the same port place in boxes of one size";
}

TEST_F(jpatchline_points_test, a_pending_cord_ends_at_its_last_midpoint_else_where_it_starts)
{
    t_jbox *a = box_at(10, 10);
    // A null destination leaves the cord pending, so there is no inlet to give it an end.
    t_object *c = cord(a, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(point(jpatchline_getendpoint, c), point(jpatchline_getstartpoint, c));
    t_atom mid[4];
    // Fills in 40, 50, 60, 70, which read as the points (40, 50) and (60, 70); the second is the
    // end expected below.
    for (int i = 0; i < 4; ++i)
        atom_setfloat(mid + i, 40.0 + 10 * i);
    object_attr_setvalueof(c, gensym("midpoints"), 4, mid);
    EXPECT_EQ(point(jpatchline_getendpoint, c), std::make_pair(60.0, 70.0));

    t_zov_err err = ERR_NONE;
    EXPECT_EQ(point(jpatchline_getendpoint, &a->b_ob, &err), std::make_pair(-1.0, -1.0));
    EXPECT_EQ(err, ERR_BAD_POINTER) << "a box is no cord";
}

}
