/*
 * Checks how trigger turns one incoming message into one message per outlet, from the last outlet
 * to the first. The creation arguments decide what an outlet does: a type letter converts the
 * input, while a number or another word sends itself whatever arrives. The tests cover the
 * conversions, the types the outlets declare, arguments that cannot be used and the help text.
 * Each reads the recorded output or asks the box directly.
 */
#include "objects/control/routing/list_objects.h"

#include "core/object/messages/outlet.h"
#include "support/control_box.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

class TriggerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        trigger_initclass();
    }
    void SetUp() override { g_received.clear(); }
};

// An outlet without a declared type has a null o_type, reported here as "any" so that the expected
// values can all be strings.
std::string type_of(const control_box &b, long n)
{
    t_symbol *type = outlet_cast(outlet_nth(b.get(), n))->o_type;
    return type ? type->s_name : "any";
}

TEST_F(TriggerTest, sends_right_to_left_converting_for_each_outlet)
{
    // Arguments b, i and f with int 3 give float 3 at outlet 2, int 3 at outlet 1 and a bang at
    // outlet 0. Without arguments there are two int outlets. An i outlet cuts -2.7 to -2, and
    // input that does not start with a number becomes 0. With #1, a list starting with the float
    // 1.5 sends that float alone.
    struct {
        std::vector<t_atom> args;
        const char *selector;
        std::vector<t_atom> input;
        lines expected;
    } cases[] = {
        {{S("b"), S("i"), S("f")}, "int", {L(3)}, {"o2 float d3", "o1 int i3", "o0 bang"}},
        {{S("l"), S("s")}, "list", {L(1), L(2), L(3)}, {"o1  i1 i2 i3", "o0 list i1 i2 i3"}},
        {{S("foo"), L(5), F(2.5)}, "bang", {}, {"o2 float d2.5", "o1 int i5", "o0 foo"}},
        {{}, "bang", {}, {"o1 int i0", "o0 int i0"}},
        {{S("i"), S("f")}, "float", {F(-2.7)}, {"o1 float d-2.7", "o0 int i-2"}},
        {{S("s"), S("l")}, "int", {L(4)}, {"o1 int i4", "o0 "}},
        {{S("i"), S("f"), S("l"), S("s"), S("#1")}, "foo", {L(1)},
         {"o4 foo i1", "o3 foo i1", "o2 foo i1", "o1 float d0", "o0 int i0"}},
        {{S("i"), S("f"), S("#1")}, "list", {S("x"), L(2)}, {"o2  s:x i2", "o1 float d0", "o0 int i0"}},
        {{S("#1")}, "list", {F(1.5), L(2)}, {"o0 float d1.5"}},
        {{S("l"), S("s")}, "bang", {}, {"o1 bang", "o0 bang"}},
        {{S("inc")}, "int", {L(9)}, {"o0 inc"}},
    };
    for (const auto &c : cases) {
        control_box b("trigger", c.args);
        ASSERT_TRUE(b);
        b.send(c.selector, c.input);
        // The arguments are printed on failure, because they are what identifies the row.
        EXPECT_EQ(control_box::take(), c.expected) << atoms_text_of(static_cast<long>(c.args.size()), c.args.data());
    }
}

TEST_F(TriggerTest, outlets_are_declared_by_their_arguments)
{
    // b, i and f declare bang, int and float, and a number declares its own type. foo becomes a
    // type of its own, but getvalue, s and #2 are left open, since what they send is not fixed.
    control_box b("t", {S("b"), S("i"), S("f"), S("foo"), S("getvalue"), S("s"), L(1), F(1.5), S("#2"), S("int")});
    ASSERT_TRUE(b);
    const std::vector<std::string> expected{"bang", "int", "float", "foo", "any", "any", "int", "float", "any", "int"};
    ASSERT_EQ(outlet_count(b.get()), static_cast<long>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(type_of(b, static_cast<long>(i)), expected[i]) << i;
    EXPECT_EQ(type_of(control_box("t"), 0), "any");
}

TEST_F(TriggerTest, an_empty_list_is_ignored_and_unusable_arguments_make_no_outlet)
{
    // The null object in the middle makes no outlet and leaves no gap: i becomes outlet 1, as the
    // two lines below show.
    control_box b("trigger", {S("b"), O(nullptr), S("i")});
    ASSERT_TRUE(b);
    EXPECT_EQ(outlet_count(b.get()), 2);
    // An empty list sends nothing at all; it is not treated as a bang.
    b.send("list");
    EXPECT_EQ(control_box::take(), lines{});
    b.send("int", {L(2)});
    EXPECT_EQ(control_box::take(), (lines{"o1 int i2", "o0 bang"}));
}

TEST_F(TriggerTest, assistance_counts_the_output_order)
{
    control_box b("trigger", {S("b"), L(7), F(0.5), S("foo")});
    char text[512];
    // The order is the outlet count minus the index: with four outlets, index 0 fires fourth and
    // index 3 first. The brackets hold the type's full name or the constant, so 0.5 is written
    // with six decimals.
    const char *expected[] = {"Output Order 4 (bang)", "Output Order 3 (7)", "Output Order 2 (0.500000)",
                              "Output Order 1 (foo)"};
    for (long i = 0; i < 4; ++i) {
        object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2L), reinterpret_cast<void *>(i),
                      text);
        EXPECT_STREQ(text, expected[i]);
    }
    object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1L), nullptr, text);
    EXPECT_STREQ(text, "Message to be Fanned to Multiple Outputs");
}

}
