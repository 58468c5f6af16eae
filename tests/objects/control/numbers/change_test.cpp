/*
 * Covers a filter that passes a number only when it differs from the stored one, and that reports
 * moves from zero on out1 and to zero on out2. The order of the expected strings matters, because
 * the transition outlets fire before out0.
 */
#include "tests/objects/control/small_support.h"

namespace {

using zov_test::box_object;
using zov_test::F;
using zov_test::L;
using zov_test::S;
using zov_test::strings;

class ChangeTest : public zov_test::small_object_test {};

TEST_F(ChangeTest, passes_changes_and_transitions_right_to_left)
{
    box_object x("change", "");
    // The stored value starts at 0, so the first 0 is silent, as is the second 5.
    for (t_atom_long v : {0, 5, 5, 0})
        x.send(0, "int", {L(v)});
    EXPECT_EQ(box_object::take(), (strings{"out1 int i1", "out0 int i5", "out2 int i1", "out0 int i0"}));
}

TEST_F(ChangeTest, rising_and_falling_modes)
{
    box_object up("change", "0 +");
    up.send(0, "int", {L(1)});
    up.send(0, "int", {L(0)});
    EXPECT_EQ(box_object::take(), (strings{"out1 int i1", "out0 int i1", "out2 int i1"}));
    box_object down("change", "0 -");
    down.send(0, "int", {L(3)});
    down.send(0, "int", {L(2)});
    // An unknown mode symbol returns the box to plain change: 2 to 1 now sends the value 1, where
    // the falling mode would send -1.
    down.send(0, "mode", {S("x")});
    down.send(0, "int", {L(1)});
    EXPECT_EQ(box_object::take(), (strings{"out1 int i1", "out0 int i-1", "out0 int i1"}));
}

TEST_F(ChangeTest, floats_compare_as_doubles)
{
    box_object x("change", "1.5");
    x.send(0, "int", {L(2)});
    x.send(0, "float", {F(2.0)});
    x.send(0, "float", {F(2.5)});
    EXPECT_EQ(box_object::take(), (strings{"out0 int i2", "out0 float d2.5"}));
    box_object i("change", "");
    i.send(0, "float", {F(3.9)});
    // The stored 0.5 is not cut to 0, since the int 0 after it still counts as a fall from
    // non-zero.
    i.send(0, "set", {F(0.5)});
    i.send(0, "int", {L(0)});
    EXPECT_EQ(box_object::take(), (strings{"out1 int i1", "out0 int i3", "out2 int i1", "out0 int i0"}));
    EXPECT_EQ(zov_test::assist_of(i, 2, 2), " 1 for Logical Transition from Non-Zero to 0");
}

}
