/*
 * Feeds ints straight to the inlet, with no window involved, and checks that non-zero values,
 * negative ones included, come out as 1 and zero as 0.
 */
#include "tests/objects/control/small_support.h"

namespace {

using zov_test::box_object;
using zov_test::L;
using zov_test::strings;

class ActiveTest : public zov_test::small_object_test {};

TEST_F(ActiveTest, numbers_become_one_or_zero)
{
    box_object x("active", "");
    x.send(0, "int", {L(5)});
    x.send(0, "int", {L(0)});
    x.send(0, "int", {L(-1)});
    EXPECT_EQ(box_object::take(), (strings{"out0 int i1", "out0 int i0", "out0 int i1"}));
    EXPECT_EQ(zov_test::assist_of(x, 1, 0), " 1 When Window Active, O When Window Inactive");
}

}
