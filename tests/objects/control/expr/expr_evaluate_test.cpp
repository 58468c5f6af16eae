/*
 * Evaluates expression texts and compares the results as strings: "i" before an integer, "d"
 * before a float, "nocompile" when the text is refused and "fail" when evaluation breaks off. The
 * tables cover precedence, type rules, division by zero and saturation. Further tests deal with
 * the input slots, symbols as operands and the refusal of a null expression. Where posts matter, a
 * console capture must be alive before the evaluation starts.
 */
#include "objects/control/expr/expr.h"

#include "tests/objects/control/expr_support.h"

#include <climits>

namespace {

using zov_test::eval_text;
using zov_test::L;
using zov_test::F;
using zov_test::S;

class ExprEvaluateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(ExprEvaluateTest, operators_follow_precedence_and_kinds)
{
    // The type is part of what is checked: "3 < 4" gives an integer, "3 < 4.5" a float. "&&" and
    // "||" cut their operands to integers, so 0.5 counts as 0 there, while "!0.5" treats it as not
    // zero. The bit operators bind as in C: 6 & 3 is 2, 8 ^ 1 is 9, and 2 | 9 is 11. A shift by 65
    // acts as one by 1, and integer overflow wraps around.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"2 - 3 - 4", "i-5"},
        {"2 * 3 + 4 * 5", "i26"},
        {"1 + 2 << 1", "i6"},
        {"5 > 3 == 1", "i1"},
        {"7 / 2", "i3"},
        {"7 / 2.", "d3.5"},
        {"-7 / 2", "i-3"},
        {"7 % 2.9", "i1"},
        {"-7 % 3", "i-1"},
        {"0.5 && 1", "i0"},
        {"0.5 || 0", "i0"},
        {"!0.5", "i0"},
        {"!0.", "i1"},
        {"!0", "i1"},
        {"3 < 4.5", "d1"},
        {"3 < 4", "i1"},
        {"3 >= 4.5", "d0"},
        {"2 * -3", "i-6"},
        {"-(-3)", "i3"},
        {"-2.5", "d-2.5"},
        {"~0", "i-1"},
        {"~1.9", "i-2"},
        {"6 & 3 | 8 ^ 1", "i11"},
        {"-16 >> 2", "i-4"},
        {"1 << 65", "i2"},
        {"0x1F", "i31"},
        {"0xff + 1", "i256"},
        {"3.", "d3"},
        {".5", "d0.5"},
        {".", "d0"},
        {"9223372036854775807 + 1", "i-9223372036854775808"},
        {"(1 + 2) * 3", "i9"},
        {"1.5e", "nocompile"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        zov_test::console_capture console;
        EXPECT_EQ(eval_text(c.text), c.expected);
    }
}

TEST_F(ExprEvaluateTest, division_by_zero_posts_and_divides_by_one)
{
    // A zero divisor is replaced by 1, so 1 / 0 gives 1. "%" cuts its operands to integers first,
    // which turns 0.5 into 0 and then 1. A float divided by the integer 0 gives the same value but
    // posts nothing. The smallest integer is written as a difference, and dividing it by -1 wraps
    // to itself instead of trapping.
    const struct {
        const char *text;
        const char *expected;
        bool posts;
    } cases[] = {
        {"1 / 0", "i1", true},
        {"1 / 0.", "d1", true},
        {"1. / 0", "d1", false},
        {"5 % 0.5", "i0", true},
        {"5.5 % 0", "i0", true},
        {"(0 - 9223372036854775807 - 1) / -1", "i-9223372036854775808", false},
        {"(0 - 9223372036854775807 - 1) % -1", "i0", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        zov_test::console_capture console;
        EXPECT_EQ(eval_text(c.text), c.expected);
        const auto rows = console.rows();
        if (c.posts) {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].kind, 1);
            EXPECT_EQ(rows[0].name, "expr");
            EXPECT_EQ(rows[0].text, "divide by zero detected");
        } else {
            EXPECT_TRUE(rows.empty());
        }
    }
}

TEST_F(ExprEvaluateTest, both_operands_are_always_evaluated)
{
    // Both sides divide by zero: two posts, no short circuit.
    zov_test::console_capture console;
    // With the divisors replaced by 1 this is 0 && 1, which is 0, and 1 % 1, which is 0 too, so
    // the whole gives 0.
    EXPECT_EQ(eval_text("0 && 1 / 0 || 1 % 0"), "i0");
    EXPECT_EQ(console.size(), 2u);
}

TEST_F(ExprEvaluateTest, float_to_integer_saturates)
{
    zov_test::console_capture console;
    EXPECT_EQ(eval_text("int(1e300)"), "nocompile"); // no exponents in literals
    // Floats beyond the integer range stop at its nearest end, and the square root of -1, which is
    // not a number, becomes 0.
    EXPECT_EQ(eval_text("int(pow(10., 300))"), "i" + std::to_string(LLONG_MAX));
    EXPECT_EQ(eval_text("int(-pow(10., 300))"), "i" + std::to_string(LLONG_MIN));
    EXPECT_EQ(eval_text("int(sqrt(-1))"), "i0");
    // With two integer arguments pow gives an integer, so the result saturates without a call to
    // int.
    EXPECT_EQ(eval_text("pow(10, 30)"), "i" + std::to_string(LLONG_MAX));
    // The left side is cut to an integer before the operator, so both lines work on the largest
    // integer.
    EXPECT_EQ(eval_text("pow(10., 300) % 7"), "i" + std::to_string(LLONG_MAX % 7));
    EXPECT_EQ(eval_text("pow(10., 300) & 1"), "i1");
}

TEST_F(ExprEvaluateTest, slots_take_atoms_of_their_kind)
{
    EXPECT_EQ(eval_text("$i1 + $f2", {L(3), F(2.5)}), "d5.5");
    // A float for an int slot leaves it as it was (0).
    EXPECT_EQ(eval_text("$i1 * 2", {F(2.9)}), "i0");
    // Capital type letters name the same kinds as small ones.
    EXPECT_EQ(eval_text("$I1 + $F2", {L(1), F(1.5)}), "d2.5");
    // Missing atoms reset the slot to the integer 0.
    EXPECT_EQ(eval_text("$i1 + $i2", {L(4)}), "i4");
    EXPECT_EQ(eval_text("$i1 == $i1", {L(4)}), "i1");
}

TEST_F(ExprEvaluateTest, slot_kinds_are_reported)
{
    zov_test::compiled_expr e("$i1 + $f3 + $s4[0] + $~5");
    ASSERT_NE(e.get(), nullptr);
    // One number for each slot: 1 for "$i", 2 for "$f", 3 for "$s", 4 for "$~", and 0 for a slot
    // that the text does not use, such as the second.
    const long expected[9] = {1, 0, 2, 3, 4, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(e.slot_type(i), expected[i]) << "slot " << i + 1;
}

TEST_F(ExprEvaluateTest, signal_slots_never_evaluate)
{
    zov_test::console_capture console;
    // The text compiles, as "fail" and not "nocompile" shows; the slot is refused only when it is
    // evaluated.
    EXPECT_EQ(eval_text("$~1 + 1"), "fail");
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.texts()[0], "ex_eval: unexpected type 20");
}

TEST_F(ExprEvaluateTest, symbols_compare_by_identity_only)
{
    zov_test::console_capture console;
    // min of two symbols ties and gives the second.
    EXPECT_EQ(eval_text("min(\"a\", \"b\") == min(\"b\", \"b\")"), "i1");
    EXPECT_EQ(eval_text("min(\"a\", \"b\") != min(\"b\", \"a\")"), "i1");
    EXPECT_EQ(eval_text("min(\"a\", \"b\") == 0"), "i0");
    EXPECT_TRUE(console.rows().empty());
    EXPECT_EQ(eval_text("min(\"a\", \"b\") + 1"), "fail");
    EXPECT_EQ(console.texts().back(), "ex_eval(17): bad left type 7");
}

TEST_F(ExprEvaluateTest, expr_eval_refuses_other_objects)
{
    zov_test::console_capture console;
    t_atom r;
    EXPECT_EQ(expr_eval(nullptr, 0, nullptr, &r), 0);
    const auto rows = console.rows();
    ASSERT_EQ(rows.size(), 1u);
    // Kind 0 makes this a plain post and not an error row.
    EXPECT_EQ(rows[0].kind, 0);
    EXPECT_EQ(rows[0].text, "invalid object for expr_eval");
}

TEST_F(ExprEvaluateTest, argstostr_writes_atoms_and_cuts_long_texts)
{
    zov_test::console_capture console;
    t_atom av[6];
    atom_setlong(av, 3);
    atom_setfloat(av + 1, 2.5);
    atom_setsym(av + 2, gensym("+"));
    // The separators have no setter here, so their types are written directly.
    av[3].a_type = ATOM_SEMICOLON;
    av[4].a_type = ATOM_COMMA;
    av[5].a_type = ATOM_DOLLAR;
    av[5].a_w.w_long = 1;
    char text[256];
    ASSERT_EQ(argstostr(6, av, text, sizeof text), 0);
    // A space follows every atom, floats get six decimals, and the dollar atom is written without
    // its number 1.
    EXPECT_STREQ(text, "3 2.500000 + ; , $ ");
    EXPECT_EQ(console.size(), 0u);

    char small[8];
    argstostr(6, av, small, sizeof small);
    // Eight bytes hold seven characters and the terminator, so the text is cut in the middle of
    // the float and the cut is posted.
    EXPECT_STREQ(small, "3 2.500");
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.texts()[0], "expr: args truncated");
}

}
