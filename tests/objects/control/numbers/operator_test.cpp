/*
 * Runs the arithmetic, comparison, logic and bit operator boxes through tables of operands and
 * expected output. The creation argument sets the right operand and, by its type, picks an integer
 * or a float class, which decides how later numbers are converted. A message to the right inlet
 * only replaces that operand; a number or bang on the left computes and sends. The later tests
 * cover the outlet type, the fuzzy tolerance, the assistance texts and refused input.
 */
#include "objects/control/numbers/operator.h"

#include "core/object/messages/outlet.h"
#include "support/console_capture.h"
#include "support/control_box.h"
#include "zov/attr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using namespace zov_test;

// Initialises the kernel and the operator classes once, then clears the shared g_received list
// before each test so that no earlier output is counted.
class OperatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        obj2_init();
    }
    void SetUp() override { g_received.clear(); }
};

// An outlet made without a type has a null o_type, which is returned as an empty string.
std::string outlet_type(const control_box &b)
{
    t_symbol *type = outlet_cast(outlet_nth(b.get(), 0))->o_type;
    return type ? type->s_name : "";
}

// One row of a table: the box is built from op and args, may get a new right operand, then
// receives left under selector and must send exactly expected.
struct op_case {
    const char *op;
    std::vector<t_atom> args;
    long right_inlet; // sent first when nonzero
    t_atom right;
    const char *selector;
    t_atom left;
    const char *expected;
};

TEST_F(OperatorTest, computes_each_operator_from_its_operands)
{
    // An int argument truncates floats, so 5.9 + 2 gives 7, while the float argument 2.5 turns int
    // 5 into 7.5. An integer divisor of 0 acts as 1, whether it comes as argument or through the
    // inlet: 7 / 0 is 7 and 7 % 0 is 0. Float division by 0 gives inf, but float 2.5 % 0 gives
    // 0.5, as with 1. Quotients round toward zero, and a shift by 65 moves one bit.
    const op_case cases[] = {
        {"+", {}, 0, {}, "int", L(5), "o0 int i5"},
        {"+", {F(2.5)}, 0, {}, "int", L(5), "o0 float d7.5"},
        {"+", {L(2)}, 0, {}, "float", F(5.9), "o0 int i7"},
        {"-", {L(3)}, 0, {}, "int", L(1), "o0 int i-2"},
        {"*", {L(-4)}, 0, {}, "int", L(3), "o0 int i-12"},
        {"/", {L(0)}, 0, {}, "int", L(7), "o0 int i7"},
        {"/", {L(5)}, 1, L(0), "int", L(7), "o0 int i7"},
        {"/", {L(2)}, 0, {}, "int", L(-7), "o0 int i-3"},
        {"%", {L(3)}, 0, {}, "int", L(-7), "o0 int i-1"},
        {"%", {L(0)}, 0, {}, "int", L(7), "o0 int i0"},
        {"%", {L(5)}, 1, L(0), "int", L(7), "o0 int i0"},
        {"/", {F(4.0)}, 0, {}, "float", F(1.0), "o0 float d0.25"},
        {"/", {F(4.0)}, 1, F(0.5), "float", F(3.0), "o0 float d6"},
        {"/", {F(0.0)}, 0, {}, "float", F(1.0), "o0 float dinf"},
        {"%", {F(2.5)}, 0, {}, "float", F(7.0), "o0 float d2"},
        {"%", {F(0.0)}, 0, {}, "float", F(2.5), "o0 float d0.5"},
        {">>", {L(1)}, 0, {}, "int", L(-3), "o0 int i-2"},
        {"<<", {L(65)}, 0, {}, "int", L(1), "o0 int i2"},
        {">", {L(2)}, 0, {}, "int", L(3), "o0 int i1"},
        {">", {F(2.5)}, 0, {}, "float", F(2.4), "o0 int i0"},
        {"<", {F(2.5)}, 0, {}, "int", L(2), "o0 int i1"},
        {">=", {L(3)}, 0, {}, "int", L(3), "o0 int i1"},
        {"<=", {L(3)}, 0, {}, "int", L(4), "o0 int i0"},
        {"==", {L(3)}, 0, {}, "float", F(3.7), "o0 int i1"},
        {"!=", {L(3)}, 0, {}, "int", L(3), "o0 int i0"},
        {"&&", {L(2)}, 0, {}, "int", L(5), "o0 int i1"},
        {"&&", {L(0)}, 0, {}, "int", L(5), "o0 int i0"},
        {"&", {L(6)}, 0, {}, "int", L(3), "o0 int i2"},
        {"||", {L(0)}, 0, {}, "int", L(0), "o0 int i0"},
        {"|", {L(6)}, 0, {}, "int", L(3), "o0 int i7"},
        {"+", {S("foo")}, 0, {}, "int", L(4), "o0 int i4"},
        {"+", {L(1)}, 1, F(2.9), "int", L(4), "o0 int i6"},
        {"+", {F(1.0)}, 1, L(2), "float", F(0.5), "o0 float d2.5"},
    };
    for (const op_case &c : cases) {
        control_box b(c.op, c.args);
        ASSERT_TRUE(b) << c.op;
        // The right operand must be in place before the left message, which triggers the
        // calculation. Its atom type picks the message name, so a float reaches an integer box as
        // a float.
        if (c.right_inlet)
            b.send(1, c.right.a_type == ATOM_FLOAT ? "float" : "int", {c.right});
        b.send(c.selector, {c.left});
        EXPECT_EQ(control_box::take(), lines{c.expected}) << c.op << " " << atoms_text_of(1, &c.left);
    }
}

TEST_F(OperatorTest, integer_arithmetic_wraps_and_the_one_overflowing_quotient_is_defined)
{
    // LLONG_MIN / -1 would be 2^63, which does not fit; C++ leaves that division undefined and it
    // can trap, so a defined result is required. Likewise 1e300 has no integer value and must
    // saturate at LLONG_MAX. This loop does not send the right operand, so new rows must give it
    // in args.
    const op_case cases[] = {
        {"+", {L(1)}, 0, {}, "int", L(LLONG_MAX), "o0 int i-9223372036854775808"},
        {"-", {L(1)}, 0, {}, "int", L(LLONG_MIN), "o0 int i9223372036854775807"},
        {"*", {L(2)}, 0, {}, "int", L(LLONG_MIN), "o0 int i0"},
        {"/", {L(-1)}, 0, {}, "int", L(LLONG_MIN), "o0 int i-9223372036854775808"},
        {"%", {L(-1)}, 0, {}, "int", L(LLONG_MIN), "o0 int i0"},
        {"<<", {L(63)}, 0, {}, "int", L(3), "o0 int i-9223372036854775808"},
        {"+", {L(0)}, 0, {}, "float", F(1e300), "o0 int i9223372036854775807"},
    };
    for (const op_case &c : cases) {
        control_box b(c.op, c.args);
        b.send(c.selector, {c.left});
        EXPECT_EQ(control_box::take(), lines{c.expected}) << c.op;
    }
}

// Comparisons have an int outlet even in their float class, since they send 0 or 1; arithmetic
// takes the type of its argument.
TEST_F(OperatorTest, the_outlet_type_follows_the_class_chosen_by_the_argument)
{
    struct {
        const char *op;
        t_atom arg;
        const char *type;
    } cases[] = {{"+", L(1), "int"},   {"+", F(1.5), "float"}, {"%", F(1.5), "float"},
                 {">", F(1.5), "int"}, {"==", F(1.5), "int"},  {"&", L(1), "int"}};
    for (const auto &c : cases) {
        control_box b(c.op, {c.arg});
        ASSERT_TRUE(b);
        EXPECT_EQ(outlet_type(b), c.type) << c.op;
        EXPECT_EQ(inlet_count(b.get()), 2);
    }
}

// These operators have no float version. Creation must fail with a single "int only" error instead
// of truncating 1.5 to 1.
TEST_F(OperatorTest, a_float_argument_is_refused_where_there_is_no_float_class)
{
    for (const char *op : {"&&", "&", "||", "|", ">>", "<<"}) {
        console_capture console;
        control_box b(op, {F(1.5)});
        EXPECT_FALSE(b) << op;
        ASSERT_EQ(console.texts(), std::vector<std::string>{"int only"}) << op;
        EXPECT_EQ(console.rows()[0].kind, 1);
    }
}

// Set must stay silent but still store, so the bang computes 3 + 10 = 13, and in the float class
// 1.25 * 2 = 2.5.
TEST_F(OperatorTest, set_stores_the_left_operand_without_output)
{
    control_box b("+", {L(10)});
    b.send("set", {L(3)});
    EXPECT_EQ(control_box::take(), lines{});
    b.send("bang");
    EXPECT_EQ(control_box::take(), lines{"o0 int i13"});

    control_box f("*", {F(2.0)});
    f.send("set", {F(1.25)});
    f.send("bang");
    EXPECT_EQ(control_box::take(), lines{"o0 float d2.5"});
}

TEST_F(OperatorTest, the_tolerance_applies_only_to_a_float_at_the_left_inlet)
{
    control_box b("==", {F(0.0), S("@fuzzy"), F(0.001)});
    ASSERT_TRUE(b);
    // The operands differ by 0.0005, inside the tolerance of 0.001, so the float 1.0 counts as
    // equal. The int 1 and the bang compare exactly and give 0.
    b.send(1, "float", {F(1.0005)});
    b.send("float", {F(1.0)});
    b.send("int", {L(1)});
    b.send("bang");
    EXPECT_EQ(control_box::take(), (lines{"o0 int i1", "o0 int i0", "o0 int i0"}));

    control_box ge(">=", {F(1.0)});
    ge.send("float", {F(0.9999999)});
    EXPECT_EQ(control_box::take(), lines{"o0 int i0"});
    // The named tolerance is wide enough to cover a gap of 0.0000001, which turns the same
    // comparison from 0 to 1.
    ASSERT_EQ(object_attr_setsym(ge.get(), gensym("fuzzy"), gensym("epsilon")), ERR_NONE);
    ge.send("float", {F(0.9999999)});
    EXPECT_EQ(control_box::take(), lines{"o0 int i1"});

    control_box ne("!=", {F(1.0), S("@fuzzy"), F(0.01)});
    // For != the tolerance works the other way round: 1.005 lies within 0.01 of 1 and counts as
    // equal, giving 0.
    ne.send("float", {F(1.005)});
    ne.send("float", {F(1.5)});
    EXPECT_EQ(control_box::take(), (lines{"o0 int i0", "o0 int i1"}));
}

TEST_F(OperatorTest, fuzzy_takes_a_number_or_epsilon_and_refuses_anything_else)
{
    control_box b("<=", {F(1.0)});
    t_object *x = b.get();
    t_symbol *fuzzy = gensym("fuzzy");
    EXPECT_EQ(object_attr_getfloat(x, fuzzy), 0.0);
    EXPECT_EQ(object_attr_setsym(x, fuzzy, gensym("epsilon")), ERR_NONE);
    EXPECT_EQ(object_attr_getsym(x, fuzzy), gensym("epsilon"));
    // A refused symbol must leave the previous setting in force, which the next line reads back.
    EXPECT_NE(object_attr_setsym(x, fuzzy, gensym("foo")), ERR_NONE);
    EXPECT_EQ(object_attr_getsym(x, fuzzy), gensym("epsilon"));
    // Setting the attribute with no atoms at all is an error, not a reset to 0.
    EXPECT_NE(object_attr_setvalueof(x, fuzzy, 0, nullptr), ERR_NONE);
    EXPECT_EQ(object_attr_setfloat(x, fuzzy, 0.5), ERR_NONE);
    EXPECT_EQ(object_attr_getfloat(x, fuzzy), 0.5);
    // The temporary box lives until the end of the full expression, so the pointer from get() is
    // still valid during the call.
    EXPECT_EQ(object_attr_get(control_box("<=", {L(1)}).get(), fuzzy), nullptr) << "integer classes have none";
}

TEST_F(OperatorTest, assistance_and_opname_name_the_operator)
{
    control_box b(">=", {});
    char text[512] = "";
    // Side 2 is the outlet and side 1 the inlets; the null pointer in the index place means index
    // 0.
    object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2L), nullptr, text);
    EXPECT_STREQ(text, "Result = Left >= Right");
    object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1L), nullptr, text);
    EXPECT_STREQ(text, "Set Left Operand, Trigger the Calculation");
    object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1L), reinterpret_cast<void *>(1L),
                  text);
    EXPECT_STREQ(text, "Set Right Operand");
    char name[16] = "";
    object_method(b.get(), gensym("opname"), name);
    EXPECT_STREQ(name, ">=");
}

// Only the unknown message is reported. The int 4 replaces the argument 1 without output, and the
// next left number gives 10 - 4 = 6.
TEST_F(OperatorTest, the_right_inlet_is_cold_and_refuses_other_messages)
{
    control_box b("-", {L(1)});
    console_capture console;
    b.send(1, "foo");
    b.send(1, "int", {L(4)});
    EXPECT_EQ(control_box::take(), lines{});
    EXPECT_EQ(console.size(), 1u);
    b.send("int", {L(10)});
    EXPECT_EQ(control_box::take(), lines{"o0 int i6"});
}

}
