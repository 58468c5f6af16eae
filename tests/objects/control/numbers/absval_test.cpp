/*
 * Checks that the box gives absolute values as ints by default and as floats when its argument is
 * a float. Messages go in at the left inlet, and take() returns what came out since the previous
 * call.
 */
#include "tests/objects/control/small_support.h"

namespace {

using zov_test::box_object;
using zov_test::F;
using zov_test::L;
using zov_test::strings;

class AbsvalTest : public zov_test::small_object_test {};

TEST_F(AbsvalTest, int_and_float_modes)
{
    box_object i("abs", "");
    // Int mode drops the fraction, so -3.7 gives 3 rather than 4.
    i.send(0, "float", {F(-3.7)});
    i.send(0, "int", {L(-4)});
    EXPECT_EQ(box_object::take(), (strings{"out0 int i3", "out0 int i4"}));

    box_object f("abs", "0.");
    f.send(0, "float", {F(-0.0)});
    f.send(0, "int", {L(-5)});
    f.send(0, "float", {F(-2.25)});
    const strings got = box_object::take();
    EXPECT_EQ(got, (strings{"out0 float d0", "out0 float d5", "out0 float d2.25"}));
    EXPECT_EQ(zov_test::assist_of(f, 1, 0), " Input for Absolute Value");
    EXPECT_EQ(zov_test::assist_of(f, 2, 0), " Absolute Value of Input");
}

}
