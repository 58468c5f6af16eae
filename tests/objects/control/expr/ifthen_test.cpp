/*
 * Drives "if" boxes, whose text holds a condition and the messages to send after "then" and
 * "else", and compares what arrives at outlets or at a named receiver. Inlets store values by slot
 * as in an expression, and the left inlet also triggers the test of the condition. The message
 * texts decide which outlets exist, and slots used there count towards the inlets too. The shared
 * record is emptied before each test.
 */
#include "objects/control/expr/ifthen.h"

#include "tests/objects/control/box_support.h"

#include <string>
#include <vector>

namespace {

using zov_test::box_object;
using zov_test::F;
using zov_test::L;
using zov_test::S;
using strings = std::vector<std::string>;

class IfthenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        ifthen_initclass();
    }
    void SetUp() override { box_object::take(); }
};

TEST_F(IfthenTest, sends_then_or_else_from_the_left_outlet)
{
    box_object x("if", "$i1 > 5 then big else small");
    ASSERT_NE(x.get(), nullptr);
    EXPECT_EQ(x.outlets(), 1);
    x.send(0, "int", {L(7)});
    x.send(0, "int", {L(3)});
    EXPECT_EQ(box_object::take(), (strings{"out0 big", "out0 small"}));
}

TEST_F(IfthenTest, out2_uses_the_right_outlet)
{
    box_object x("if", "$i1 then out2 on");
    // One message with out2 is enough to create both outlets. The right one is recorded as out1,
    // since outlets count from 0.
    ASSERT_EQ(x.outlets(), 2);
    x.send(0, "int", {L(1)});
    EXPECT_EQ(box_object::take(), (strings{"out1 on"}));
}

TEST_F(IfthenTest, send_goes_to_the_named_receiver)
{
    zov_test::named_receiver dest("ifthen_test_dest");
    box_object x("if", "$i1 then send ifthen_test_dest $i1");
    // A message that goes to a receiver needs no outlet, and with no else part the box has none at
    // all.
    EXPECT_EQ(x.outlets(), 0);
    x.send(0, "int", {L(9)});
    EXPECT_EQ(box_object::take(), (strings{"ifthen_test_dest int i9"}));
}

TEST_F(IfthenTest, slot_values_are_the_message_arguments)
{
    box_object f("if", "$f1 > 0.5 then $f1");
    f.send(0, "float", {F(0.7)});
    // The int is converted for the float slot, so 1 > 0.5 holds and the message goes out as a
    // float.
    f.send(0, "int", {L(1)});
    EXPECT_EQ(box_object::take(), (strings{"out0 float d0.7", "out0 float d1"}));

    box_object s("if", "$i1 == 1 then $s2");
    EXPECT_EQ(s.inlets(), 2);
    s.send(1, "symbol", {S("foo")});
    // A symbol at the start of a message becomes its selector, so "foo" is sent without arguments.
    s.send(0, "int", {L(1)});
    EXPECT_EQ(box_object::take(), (strings{"out0 foo"}));

    // A symbol slot that never received a symbol reads the empty symbol.
    box_object e("if", "1 then set $s2");
    e.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 set s:"}));
}

TEST_F(IfthenTest, missing_else_and_empty_messages_send_nothing)
{
    box_object x("if", "$i1 then hi");
    x.send(0, "int", {L(0)});
    EXPECT_TRUE(box_object::take().empty());

    box_object y("if", "$i1 then else");
    // Both messages are empty, so neither asks for an outlet and neither result sends anything.
    EXPECT_EQ(y.outlets(), 0);
    y.send(0, "int", {L(1)});
    y.send(0, "int", {L(0)});
    EXPECT_TRUE(box_object::take().empty());
}

TEST_F(IfthenTest, true_is_any_value_bits_other_than_zero)
{
    box_object x("if", "$f1 then yes else no");
    // A condition cut down to an int would read 0 here and choose "no".
    x.send(0, "float", {F(0.25)});
    x.send(0, "float", {F(0.0)});
    EXPECT_EQ(box_object::take(), (strings{"out0 yes", "out0 no"}));
}

TEST_F(IfthenTest, store_rule_converts_numbers_and_refuses_symbols)
{
    box_object x("if", "$i1 + $f2 > 3 then $i1 $f2");
    // Slot 1 takes 2.9 as 2 and slot 2 takes 2 as a float. As 2 + 2 > 3 the message is sent, and
    // two numbers together go out as a list.
    x.send(0, "set", {F(2.9), L(2)});
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 list i2 d2"}));
    zov_test::console_capture console;
    // Accepted without a console line, so the one text expected below comes from the symbol.
    x.send(1, "int", {L(1)});
    x.send(0, "set", {S("a")});
    EXPECT_EQ(console.texts(), (strings{"type conflict, 0, if 1, in 3"}));
    // Slot 1 kept its 2, and 2 + 1 > 3 is false. Without an else part nothing is sent.
    x.send(0, "bang");
    EXPECT_TRUE(box_object::take().empty());
}

TEST_F(IfthenTest, creation_failures_make_no_object)
{
    {
        zov_test::console_capture console;
        box_object x("if", "1");
        EXPECT_EQ(x.get(), nullptr);
        EXPECT_EQ(console.texts(), (strings{"if: missing then"}));
    }
    {
        zov_test::console_capture console;
        box_object x("if", "then 1");
        EXPECT_EQ(x.get(), nullptr);
        EXPECT_EQ(console.texts(), (strings{"bad expression "}));
    }
}

TEST_F(IfthenTest, message_dollars_add_slots_and_inlets)
{
    box_object x("if", "$i1 then $f3");
    EXPECT_EQ(x.inlets(), 3);
    // The condition does not use slot 3, but the message does, so the value must be stored before
    // the left inlet triggers.
    x.send(2, "float", {F(1.5)});
    x.send(0, "int", {L(1)});
    EXPECT_EQ(box_object::take(), (strings{"out0 float d1.5"}));
}

TEST_F(IfthenTest, assistance_texts)
{
    box_object x("if", "$i1 + $i2 then out2 a else b");
    char text[512];
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(1), text);
    EXPECT_STREQ(text, "int = $i2, float = $f2");
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(0), text);
    EXPECT_STREQ(text, " Message Following \"then\" or \"else\"");
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(1), text);
    EXPECT_STREQ(text, " Message if \"out2\" Follows then or else");
    // $i2 is unset and reads 0, so the sums are 1 and then 0: first the then part on the right
    // outlet, afterwards the else part on the left.
    x.send(0, "int", {L(1)});
    x.send(0, "int", {L(0)});
    EXPECT_EQ(box_object::take(), (strings{"out1 a", "out0 b"}));
}

}
