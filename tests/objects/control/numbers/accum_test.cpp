/*
 * Exercises a running total in int and float mode: the left inlet replaces it and sends it, while
 * set, the middle inlet and the right inlet change it silently until a bang.
 */
#include "tests/objects/control/small_support.h"

namespace {

using zov_test::box_object;
using zov_test::F;
using zov_test::L;
using zov_test::strings;

class AccumTest : public zov_test::small_object_test {};

TEST_F(AccumTest, int_mode_rounds_half_away_from_zero)
{
    box_object x("accum", "");
    EXPECT_EQ(x.inlets(), 3);
    x.send(0, "float", {F(2.5)});
    x.send(0, "float", {F(-2.5)});
    x.send(0, "set", {L(5)});
    // The product 5 * 0.5 = 2.5 is rounded to 3; truncating the factor first would give 0.
    x.send(2, "float", {F(0.5)});
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i3", "out0 int i-3", "out0 int i3"}));
}

TEST_F(AccumTest, middle_inlet_adds_and_right_multiplies)
{
    box_object x("accum", "2");
    // (2 + 3) * 2 = 10.
    x.send(1, "int", {L(3)});
    x.send(2, "int", {L(2)});
    x.send(0, "bang");
    box_object f("accum", "1.5");
    f.send(1, "float", {F(0.25)});
    f.send(0, "bang");
    f.send(0, "set", {F(0.5)});
    f.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i10", "out0 float d1.75", "out0 float d0.5"}));
}

}
