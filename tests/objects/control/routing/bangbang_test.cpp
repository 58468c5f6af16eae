/*
 * Checks how many outlets bangbang makes for a given argument and that each message, whatever its
 * selector, bangs them from right to left. The class can also be created under the name b.
 */
#include "tests/objects/control/small_support.h"

namespace {

using zov_test::box_object;
using zov_test::L;
using zov_test::S;
using zov_test::strings;

class BangbangTest : public zov_test::small_object_test {};

TEST_F(BangbangTest, outlet_counts)
{
    // No argument and 0 both fall back to 2 outlets, while 100 is cut to the limit of 40.
    for (const auto &c : {std::pair{"", 2L}, std::pair{"0", 2L}, std::pair{"100", 40L}, std::pair{"3", 3L}}) {
        box_object x("bangbang", c.first);
        EXPECT_EQ(x.outlets(), c.second) << c.first;
    }
    box_object b("b", "2");
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(object_classname(b.get()), gensym("bangbang"));
}

TEST_F(BangbangTest, any_message_bangs_right_to_left)
{
    box_object x("bangbang", "3");
    x.send(0, "int", {L(1)});
    x.send(0, "foo", {S("a")});
    EXPECT_EQ(box_object::take(), (strings{"out2 bang", "out1 bang", "out0 bang", "out2 bang", "out1 bang",
                                           "out0 bang"}));
    EXPECT_EQ(zov_test::assist_of(x, 2, 2), "First bang Output");
    EXPECT_EQ(zov_test::assist_of(x, 2, 1), "bang Output After Right Outlet");
    EXPECT_EQ(zov_test::assist_of(x, 2, 0), "Last bang Output");
}

}
