/*
 * Checks a stored integer that goes out on bang or to a named receiver. The box is created under
 * both of its names, "i" and "int". Numbers at the left inlet are stored and sent, while the right
 * inlet and set store silently.
 */
#include "tests/objects/control/small_support.h"

namespace {

using zov_test::box_object;
using zov_test::F;
using zov_test::L;
using zov_test::S;
using zov_test::strings;

class IntegerTest : public zov_test::small_object_test {};

TEST_F(IntegerTest, stores_and_sends)
{
    box_object x("i", "3");
    ASSERT_NE(x.get(), nullptr);
    x.send(0, "bang");
    // Truncation is toward zero, so -2.7 gives -2.
    x.send(0, "float", {F(-2.7)});
    x.send(1, "int", {L(8)});
    x.send(0, "bang");
    x.send(0, "set", {L(1)});
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i3", "out0 int i-2", "out0 int i8", "out0 int i1"}));
}

TEST_F(IntegerTest, send_reaches_the_named_object)
{
    box_object x("int", "4");
    zov_test::named_receiver to("integer_test_to");
    x.send(0, "send", {S("integer_test_to")});
    x.send(0, "send", {S("integer_test_to"), L(6)});
    // The int 6 before this was stored as well as sent. A float argument is ignored, so 6 goes out
    // again instead of 9.
    x.send(0, "send", {S("integer_test_to"), F(9.5)});
    EXPECT_EQ(box_object::take(), (strings{"integer_test_to int i4", "integer_test_to int i6",
                                           "integer_test_to int i6"}));
    zov_test::console_capture console;
    x.send(0, "send", {});
    EXPECT_EQ(console.texts(), (strings{"missing or incorrect arguments to send"}));
}

}
