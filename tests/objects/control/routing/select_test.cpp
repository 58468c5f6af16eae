/*
 * Tests select, which compares its input with a row of values and bangs the outlet of the first
 * match. Unmatched input goes out unchanged by the last outlet, apart from a bang, which leaves as
 * a symbol. How numbers compare depends on a flag and a tolerance, set as attributes, and on
 * whether a value came in through a right inlet. Several tests therefore send the same number
 * before and after such a change.
 */
#include "objects/control/routing/routing_objects.h"

#include "support/control_box.h"
#include "zov/attr.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

class SelectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        select_initclass();
    }
    void SetUp() override { g_received.clear(); }
};

TEST_F(SelectTest, the_first_matching_value_bangs_its_outlet)
{
    // Unlike route, equal arguments 2 2 give one bang, from the left outlet. By default 2.9
    // matches the int 2, but 2.5 does not match the input 2. With matchfloat on, 2.9 fails against
    // 2, while a tolerance of 0.01 lets 1.005 match 1.0. Without arguments the value is 0, so 0.5
    // matches it.
    struct {
        std::vector<t_atom> args;
        const char *selector;
        std::vector<t_atom> input;
        lines expected;
    } cases[] = {
        {{L(1), L(2)}, "int", {L(2)}, {"o1 bang"}},
        {{L(1), L(2)}, "int", {L(3)}, {"o2 int i3"}},
        {{L(2), L(2)}, "int", {L(2)}, {"o0 bang"}},
        {{F(2.5)}, "int", {L(2)}, {"o1 int i2"}},
        {{L(2)}, "float", {F(2.9)}, {"o0 bang"}},
        {{F(2.5)}, "float", {F(2.5)}, {"o0 bang"}},
        {{L(2), S("@matchfloat"), L(1)}, "float", {F(2.9)}, {"o1 float d2.9"}},
        {{L(2), S("@matchfloat"), L(1)}, "int", {L(2)}, {"o0 bang"}},
        {{F(1.0), S("@matchfloat"), L(1), S("@fuzzy"), F(0.01)}, "float", {F(1.005)}, {"o0 bang"}},
        {{S("foo"), S("@exact"), L(1)}, "int", {L(0)}, {"o0 bang"}},
        {{S("foo")}, "bang", {}, {"o1 symbol s:bang"}},
        {{S("bang")}, "bang", {}, {"o0 bang"}},
        {{S("foo")}, "symbol", {S("foo")}, {"o0 bang"}},
        {{S("foo")}, "symbol", {S("bar")}, {"o1 symbol s:bar"}},
        {{S("foo")}, "foo", {L(1)}, {"o0 bang"}},
        {{S("foo")}, "bar", {L(1)}, {"o1 bar i1"}},
        {{}, "list", {L(3), L(7)}, {"o1 int i3"}},
        {{L(5)}, "list", {L(5), L(7)}, {"o0 bang"}},
        {{S("x")}, "list", {S("x"), L(7)}, {"o0 bang"}},
        {{}, "float", {F(0.5)}, {"o0 bang"}},
    };
    for (const auto &c : cases) {
        control_box b("select", c.args);
        ASSERT_TRUE(b);
        b.send(c.selector, c.input);
        EXPECT_EQ(control_box::take(), c.expected)
            << atoms_text_of(static_cast<long>(c.args.size()), c.args.data()) << " <- " << c.selector;
    }
}

TEST_F(SelectTest, a_list_without_arguments_replaces_the_value_first)
{
    control_box b("select");
    // The 7 is stored before the 3 is tested, so 3 finds no match and the next 7 does.
    b.send("list", {L(3), L(7)});
    b.send("int", {L(7)});
    EXPECT_EQ(control_box::take(), (lines{"o1 int i3", "o0 bang"}));
}

TEST_F(SelectTest, a_number_at_a_right_inlet_turns_loose_matching_on)
{
    control_box b("select", {F(2.5)});
    b.send("int", {L(2)});
    EXPECT_EQ(control_box::take(), lines{"o1 int i2"});
    // This is the value the box already holds, so the different answer to the same int 2 comes
    // from the change in matching alone.
    b.send(1, "float", {F(2.5)});
    b.send("int", {L(2)});
    EXPECT_EQ(control_box::take(), lines{"o0 bang"});
}

TEST_F(SelectTest, right_inlets_replace_values_and_lists_there_are_ignored)
{
    control_box b("select", {L(1), L(2)});
    EXPECT_EQ(inlet_count(b.get()), 3);
    b.send(2, "symbol", {S("foo")});
    b.send(1, "bar");
    // Had this list been stored, bar would no longer match at outlet 0 below.
    b.send(1, "list", {L(9), L(9)});
    EXPECT_EQ(control_box::take(), lines{});
    b.send("foo");
    b.send("bar", {L(1)});
    EXPECT_EQ(control_box::take(), (lines{"o1 bang", "o0 bang"}));
    // Sent to the left inlet, in1 acts like input at right inlet 1 and replaces bar with 4.
    b.send("in1", {L(4)});
    b.send("int", {L(4)});
    EXPECT_EQ(control_box::take(), lines{"o0 bang"});
}

TEST_F(SelectTest, attributes_hold_the_flag_and_the_tolerance)
{
    control_box b("select", {L(1)});
    t_object *x = b.get();
    EXPECT_EQ(object_attr_getlong(x, gensym("matchfloat")), 0);
    // Setting exact reads back through matchfloat, so both names reach the same flag.
    object_attr_setlong(x, gensym("exact"), 1);
    EXPECT_EQ(object_attr_getlong(x, gensym("matchfloat")), 1);
    EXPECT_EQ(object_attr_setsym(x, gensym("fuzzy"), gensym("epsilon")), ERR_NONE);
    // An unknown word is refused and the earlier setting stays in place.
    EXPECT_NE(object_attr_setsym(x, gensym("fuzzy"), gensym("foo")), ERR_NONE);
    EXPECT_EQ(object_attr_getsym(x, gensym("fuzzy")), gensym("epsilon"));
    // The flag is on, so truncation cannot explain this match. It rests on the small tolerance
    // that epsilon selects.
    b.send("float", {F(1.0000001)});
    EXPECT_EQ(control_box::take(), lines{"o0 bang"});
}

TEST_F(SelectTest, assistance_shows_each_value)
{
    control_box b("select", {L(1), S("foo")});
    char text[512];
    auto assist = [&](long which, long index) {
        object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(which),
                      reinterpret_cast<void *>(index), text);
        return std::string(text);
    };
    EXPECT_EQ(assist(1, 0), "Value to be Tested");
    // Index 2 is the inlet of the second value, since index 0 is the one for input to be tested.
    EXPECT_EQ(assist(1, 2), "Set Value (foo) to Match");
    EXPECT_EQ(assist(2, 0), "bang if Input Matches 1");
    EXPECT_EQ(assist(2, 2), "Input if Input Doesn't Match");
}

}
