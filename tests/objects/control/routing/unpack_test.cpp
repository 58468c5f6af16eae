/*
 * Sends messages to unpack boxes and compares what their outlets send, written as text such as "o1
 * int i2". What the boxes send is gathered outside them, so SetUp empties it before each case, and
 * the bang test takes and drops the output it does not check.
 */
#include "objects/control/routing/list_objects.h"

#include "core/object/messages/outlet.h"
#include "support/control_box.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

class UnpackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        unpack_initclass();
    }
    void SetUp() override { g_received.clear(); }
};

TEST_F(UnpackTest, splits_right_to_left_and_converts_for_each_entry)
{
    // The selector counts as the first element unless it is list, int or float: "foo 7" for two
    // outlets gives 7 to outlet 1 and foo to outlet 0. Surplus elements are dropped, and an outlet
    // with no element stays silent. A symbol reaching an int entry becomes 0.
    struct {
        std::vector<t_atom> args;
        const char *selector;
        std::vector<t_atom> input;
        lines expected;
    } cases[] = {
        {{L(0), L(0)}, "list", {L(1), L(2), L(3)}, {"o1 int i2", "o0 int i1"}},
        {{S("f"), S("s")}, "list", {L(1), L(2)}, {"o1 int i2", "o0 float d1"}},
        {{S("s"), L(0)}, "foo", {L(7)}, {"o1 int i7", "o0 foo"}},
        {{S("s"), L(0), L(0)}, "foo", {L(7), L(8), L(9)}, {"o2 int i8", "o1 int i7", "o0 foo"}},
        {{}, "list", {F(2.5), S("x")}, {"o1 int i0", "o0 int i2"}},
        {{S("i"), S("f")}, "list", {S("x")}, {"o0 int i0"}},
        {{S("f"), S("i")}, "float", {F(1.5)}, {"o0 float d1.5"}},
        {{S("s"), S("i")}, "int", {L(4)}, {"o0 int i4"}},
    };
    for (const auto &c : cases) {
        control_box b("unpack", c.args);
        ASSERT_TRUE(b);
        b.send(c.selector, c.input);
        EXPECT_EQ(control_box::take(), c.expected) << atoms_text_of(static_cast<long>(c.args.size()), c.args.data());
    }
}

TEST_F(UnpackTest, bang_sends_every_current_value_again)
{
    control_box b("unpack", {S("foo"), F(1.5), L(2)});
    b.send("bang");
    EXPECT_EQ(control_box::take(), (lines{"o2 int i2", "o1 float d1.5", "o0 foo"}));
    // Two elements for three outlets replace only the first two values, so the 2 from the
    // arguments stays. The float entry turns 6 into a float, while the symbol entry passes 5 on as
    // an int.
    b.send("list", {L(5), L(6)});
    control_box::take();
    b.send("bang");
    EXPECT_EQ(control_box::take(), (lines{"o2 int i2", "o1 float d6", "o0 int i5"}));
}

TEST_F(UnpackTest, outlets_are_declared_by_their_entries)
{
    control_box b("unpack", {S("i"), S("f"), S("s"), L(1), F(1.5)});
    const char *expected[] = {"int", "float", nullptr, "int", "float"};
    ASSERT_EQ(outlet_count(b.get()), 5);
    for (long i = 0; i < 5; ++i) {
        t_symbol *type = outlet_cast(outlet_nth(b.get(), i))->o_type;
        // EXPECT_EQ compares the addresses of two char pointers, so the expected name goes through
        // gensym, which gives one s_name for each name.
        EXPECT_EQ(type ? type->s_name : nullptr, expected[i] ? gensym(expected[i])->s_name : nullptr) << i;
    }
}

TEST_F(UnpackTest, assistance_numbers_the_elements)
{
    control_box b("unpack", {L(1), L(2)});
    char text[512];
    object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2L), reinterpret_cast<void *>(1L),
                  text);
    EXPECT_STREQ(text, "Element 2 of List");
    object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1L), nullptr, text);
    EXPECT_STREQ(text, "List to be Unpacked");
}

}
