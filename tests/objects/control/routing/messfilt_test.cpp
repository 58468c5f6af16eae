/*
 * Feeds messfilt single messages and checks which outlets they leave by. A message goes to each
 * outlet whose argument names its selector, from right to left, and to the extra last outlet if
 * none does. Matched messages under an ordinary selector lose it, while int, float and list keep
 * their type.
 */
#include "objects/control/routing/routing_objects.h"

#include "support/control_box.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

class MessfiltTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        route_initclass();
    }
    void SetUp() override { g_received.clear(); }
};

TEST_F(MessfiltTest, every_entry_naming_the_selector_sends_right_to_left)
{
    struct {
        std::vector<t_atom> args;
        const char *selector;
        std::vector<t_atom> input;
        // Records are compared in order, so foo foo must give outlet 1 before outlet 0. A symbol
        // left after stripping foo becomes the new selector: foo bar 2 leaves as bar 2. A numeric
        // argument names no selector, so int 3 passes a box made with 3 by the last outlet.
        lines expected;
    } cases[] = {
        {{S("foo"), S("foo")}, "foo", {L(1)}, {"o1 int i1", "o0 int i1"}},
        {{S("int"), S("bang")}, "bang", {}, {"o1 bang"}},
        {{S("int"), S("float")}, "int", {L(3)}, {"o0 int i3"}},
        {{S("int"), S("float")}, "float", {F(0.5)}, {"o1 float d0.5"}},
        {{S("list")}, "list", {L(1), L(2)}, {"o0 list i1 i2"}},
        {{S("foo")}, "foo", {}, {"o0 bang"}},
        {{S("foo")}, "foo", {S("bar")}, {"o0 bar"}},
        {{S("foo")}, "foo", {F(1.5), S("x")}, {"o0 list d1.5 s:x"}},
        {{S("foo")}, "foo", {S("bar"), L(2)}, {"o0 bar i2"}},
        {{S("foo")}, "bar", {L(2)}, {"o1 bar i2"}},
        {{S("foo")}, "int", {L(2)}, {"o1 int i2"}},
        {{L(3)}, "int", {L(3)}, {"o1 int i3"}},
    };
    for (const auto &c : cases) {
        control_box b("messfilt", c.args);
        ASSERT_TRUE(b);
        b.send(c.selector, c.input);
        EXPECT_EQ(control_box::take(), c.expected) << c.selector;
    }
}

TEST_F(MessfiltTest, uses_at_most_ten_arguments)
{
    std::vector<t_atom> args;
    // The eleventh argument, last, gets no outlet of its own. Ten entries plus the outlet for
    // unmatched input make 11, so the message last leaves by outlet 10 with its selector intact.
    for (int i = 0; i < 11; ++i)
        args.push_back(S(i == 10 ? "last" : "x"));
    control_box b("messfilt", args);
    EXPECT_EQ(outlet_count(b.get()), 11);
    b.send("last");
    EXPECT_EQ(control_box::take(), lines{"o10 last"});
}

TEST_F(MessfiltTest, assistance_names_the_selector_or_shows_a_question_mark)
{
    control_box b("messfilt", {S("foo"), L(2)});
    char text[512];
    object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2L), nullptr, text);
    EXPECT_STREQ(text, "Message Arguments if Message is foo");
    // Index 1 belongs to the argument 2, which is not a symbol, so the text shows a question mark.
    object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2L), reinterpret_cast<void *>(1L),
                  text);
    EXPECT_STREQ(text, "Message Arguments if Message is ?");
    object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2L), reinterpret_cast<void *>(2L),
                  text);
    EXPECT_STREQ(text, "Input Message if Message Doesn't Match");
}

}
