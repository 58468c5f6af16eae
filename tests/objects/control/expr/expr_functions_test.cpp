/*
 * Evaluates calls of the built-in functions and accesses to tables, and compares the results in
 * the string form that eval_text gives. The numeric functions need no more than their text. The
 * table tests first bind a table of known values under a name, which the expressions then use
 * either with brackets or as a quoted argument. Writing is checked on the table itself, through
 * its values and its count of changes, and the last test checks the one error that each bad
 * argument posts.
 */
#include "objects/control/expr/expr.h"

#include "tests/objects/control/expr_support.h"
#include "zov/class.h"
#include "zov/rand.h"
#include "zov/registration.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using zov_test::eval_text;
using zov_test::L;
using zov_test::F;
using zov_test::S;
using zov_test::bound_table;

class ExprFunctionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(ExprFunctionsTest, numeric_functions)
{
    // Both zez rows give the second argument with its type. 20 is the largest number whose
    // factorial fits 64 bits, while a negative or a huge one gives 0. round takes halves away from
    // zero, and 0.49999999999999994 is the largest double below one half, which adding 0.5 and
    // cutting would wrongly turn into 1. fmod by 0 acts as fmod by 1 and leaves 0.5 of 7.5.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"min(3, 2.5)", "d2.5"},
        {"min(2, 2.)", "d2"},
        {"zez(2., 2)", "i2"},
        {"zez(1, 7)", "i7"},
        {"int(-2.7)", "i-2"},
        {"float(3)", "d3"},
        {"pow(2, 10)", "i1024"},
        {"pow(2, 0.5)", "d1.41421"},
        {"sqrt(16)", "d4"},
        {"exp(0)", "d1"},
        {"log10(1000)", "d3"},
        {"ln(1)", "d0"},
        {"log(1)", "d0"},
        {"atan2(0, 1)", "d0"},
        {"fact(0)", "i1"},
        {"fact(5)", "i120"},
        {"fact(-3)", "i0"},
        {"fact(20)", "i2432902008176640000"},
        {"fact(1000000000000)", "i0"},
        {"abs(-3)", "i3"},
        {"abs(-2.5)", "d2.5"},
        {"bitfill(3)", "i127"},
        {"bitfill(2.9)", "i0"},
        {"round(2.5)", "d3"},
        {"round(-2.5)", "d-3"},
        {"round(0.49999999999999994)", "d0"},
        {"round(4)", "d4"},
        {"ceil(1.2)", "d2"},
        {"floor(-1.2)", "d-2"},
        {"fmod(7, 3)", "d1"},
        {"fmod(7.5, 0)", "d0.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(eval_text(c.text), c.expected);
    }
}

TEST_F(ExprFunctionsTest, random_stays_in_its_range)
{
    // A fixed seed gives the same 200 numbers on each run.
    rand_setseed(7);
    for (int i = 0; i < 200; ++i) {
        const std::string r = eval_text("random(-5, 5)");
        // Drops the "i" in front of the number.
        const long v = std::stol(r.substr(1));
        EXPECT_GE(v, -5);
        // The upper bound is left out of the range. With both bounds equal, as below, the bound
        // itself is the result.
        EXPECT_LT(v, 5);
    }
    EXPECT_EQ(eval_text("random(3, 3)"), "i3");
}

TEST_F(ExprFunctionsTest, tables_read_with_wrap_and_interpolation)
{
    bound_table t("expr_test_t", {10, 20, 30});
    // With three values, index 4 wraps to 1 and gives 20. A fraction mixes two neighbours, 15 at
    // 0.5, but at 2.5 the last value stands alone. Index -1 gives the table's own symbol, which is
    // why sum can take it, while -2 counts from the end. Sum leaves out its end index: -4 to 2
    // starts at 0 and adds 10 + 20. For Sum an end of -1 means up to the last value, but Avg gives
    // 0 for it.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"expr_test_t[1]", "i20"},
        {"expr_test_t[4]", "i20"},
        {"expr_test_t[0.5]", "i15"},
        {"expr_test_t[2.5]", "i30"},
        {"expr_test_t[-1]", "s:expr_test_t"},
        {"expr_test_t[-2]", "i20"},
        {"expr_test_t[-0.5]", "i30"},
        {"expr_test_t[1.5]", "i25"},
        {"sum(\"expr_test_t\")", "i60"},
        {"sum(expr_test_t[-1])", "i60"},
        {"Sum(\"expr_test_t\", 1, -1)", "i50"},
        {"Sum(\"expr_test_t\", -4, 2)", "i30"},
        {"Sum(\"expr_test_t\", 3, 9)", "i0"},
        {"avg(\"expr_test_t\")", "i20"},
        {"Avg(\"expr_test_t\", 0, 3)", "i20"},
        {"Avg(\"expr_test_t\", 0, -1)", "i0"},
        {"size(\"expr_test_t\")", "i3"},
        {"size(\"expr_test_none\")", "i0"},
        {"sum(\"expr_test_none\")", "i0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        zov_test::console_capture console;
        EXPECT_EQ(eval_text(c.text), c.expected);
        EXPECT_TRUE(console.rows().empty());
    }
    EXPECT_EQ(eval_text("$s1[2]", {S("expr_test_t")}), "i30");
    // A quoted "$s1" stands for the symbol in that slot, so this is the sum 60 plus the size 3.
    EXPECT_EQ(eval_text("sum(\"$s1\") + size(\"$s2\")", {S("expr_test_t"), S("expr_test_t")}), "i63");
}

TEST_F(ExprFunctionsTest, store_writes_and_notifies)
{
    bound_table t("expr_test_s", {10, 20, 30});
    EXPECT_EQ(eval_text("store(\"expr_test_s\", -5, 7)"), "i7");
    EXPECT_EQ(eval_text("store(\"expr_test_s\", 4, 8)"), "i8");
    // Index -5 wrote to the first element and did not wrap as reading does; index 4 wrapped to 1.
    // Each of the two writes was notified once.
    EXPECT_EQ(t.values(), (std::vector<t_atom_long>{7, 8, 30}));
    EXPECT_EQ(t.ob()->modified, 2);
    // store gives back the value even when there is no table to write it to.
    EXPECT_EQ(eval_text("store(\"expr_test_none\", 0, 9)"), "i9");

    bound_table empty("expr_test_empty", {});
    EXPECT_EQ(eval_text("store(\"expr_test_empty\", 0, 9)"), "i9");
    // An empty table takes no value and sends no notification, and reading it gives 0 at any index
    // tried here.
    EXPECT_EQ(empty.ob()->modified, 0);
    EXPECT_EQ(eval_text("expr_test_empty[3]"), "i0");
}

TEST_F(ExprFunctionsTest, bad_table_arguments_post_their_errors)
{
    bound_table t("expr_test_b", {1, 2});
    // Errors in a bracket access end the evaluation with "fail", while a function given bad
    // arguments posts and gives 0. Index arguments must be integers by type, so even 0. is
    // refused. "inlet 0" in the third row is slot 1, counted from zero.
    const struct {
        const char *text;
        const char *expected;
        const char *error;
    } cases[] = {
        {"expr_test_none[0]", "fail", "no such table \"expr_test_none\""},
        {"expr_test_b[min(\"a\", \"a\")]", "fail", "bad argument for table \"expr_test_b\""},
        {"$s1[0]", "fail", "no string for inlet 0"},
        {"size(3)", "i0", "size: need a table name"},
        {"sum(3)", "i0", "sum: need a table name"},
        {"avg(3)", "i0", "avg: need a table name"},
        {"Sum(3, 0, 1)", "i0", "Sum: need a table name"},
        {"Sum(\"expr_test_b\", 0., 1)", "i0", "Sum: boundries have to be int values"},
        {"Avg(3, 0, 1)", "i0", "Avg: need a table name"},
        {"Avg(\"expr_test_b\", 0, 1.)", "i0", "Avg: boundries have to be int values"},
        {"store(3, 0, 1)", "i0", "store: need a table name"},
        {"store(\"expr_test_b\", 0, 1.5)", "i0", "store: arguments have to be integer"},
        {"checksum(1, 2, 3)", "i0", "checksum: no current object"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        zov_test::console_capture console;
        EXPECT_EQ(eval_text(c.text), c.expected);
        // Exactly one row is expected, so a failure must not be posted a second time further up.
        ASSERT_EQ(console.size(), 1u);
        EXPECT_EQ(console.rows()[0].kind, 1);
        EXPECT_EQ(console.texts()[0], c.error);
    }
}

}
