/*
 * Compiles expression texts and checks which are refused, what is posted then, and how functions
 * are found. Most cases go through compiled_expr or eval_text. Those that need to see the return
 * value, the state of the object or an owner call ex_new_owner, expr_new or expr_new_owner
 * themselves and free what they made. The last test compiles on four threads at once to show that
 * compilations share no state that disturbs the results.
 */
#include "objects/control/expr/expr.h"

#include "tests/objects/control/expr_support.h"
#include "zov/class.h"
#include "zov/dispatch.h"

#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::S;

using zov_test::compiled_expr;
using zov_test::eval_text;

class ExprCompileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

// The first error row and the plain post that always follows a failure.
TEST_F(ExprCompileTest, errors_name_the_fault)
{
    // The error texts are compared to the letter, trailing spaces included. Many of them quote the
    // source from the faulty token on, as "syntax error @ 2 " does for "1 @ 2".
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"1 = 2", " ="},
        {"1; 2", "expr: ';' not implemented\n"},
        {"1 @ 2", "syntax error @ 2 "},
        {"$x1", "syntax error $x1 "},
        {"$i1.5", "syntax error $i1.5 "},
        {"$i10", "inlet out of range: $i10 "},
        {"$i0", "inlet out of range: $i0 "},
        {"$i", "inlet out of range: $i "},
        {"$i1 + $f1", "inlets can only have one type: $f1 "},
        {"1e3", "expr: syntax error 1e3 "},
        {"1.2.3", "expr: syntax error 1.2.3 "},
        {"0x1.2", "expr: syntax error 0x1.2 "},
        {"min(\"\", 1)", "empty symbol: \"\", 1) "},
        {"min(\"1\", 1)", "bad symbol name: \"1\", 1) "},
        {"min(\"a b\", 1)", "missing '\"'"},
        {"(1 + 2", "open parenthesis not matched"},
        {"t[1", "open bracket not matched"},
        {"(1]", "parenthesis or brackets not matched"},
        {"foo + 1", "bad string \"foo\""},
        {"foo(1)", "function foo not found"},
        {"Min(1, 2)", "function Min not found"},
        {"(1, 2)", "illegal comma"},
        {"min(, 2)", "illegal comma"},
        {"min(1,)", "illegal comma"},
        {"- - 3", "missing operand"},
        {"1 +", "missing operand"},
        {"+3", "not a unary operator"},
        {"1 2", "missing operation"},
        {"min(1)", "function \"min\" needs 2 arguments"},
        {"sqrt()", "missing argument"},
        {"()", "empty \"()\""},
        {"t[]", "empty \"[]\""},
        {"$s1 + 1", "tables need left bracket"},
        {"\"a\"", "symbols allowed for functions only"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        zov_test::console_capture console;
        compiled_expr e(c.text);
        EXPECT_EQ(e.get(), nullptr);
        const auto rows = console.rows();
        // front() and back() below need at least one row, so the test stops here if nothing was
        // posted.
        ASSERT_FALSE(rows.empty());
        // The error comes first with kind 1 and the plain post last with kind 0. Rows in between
        // are not looked at, since some errors also print tokens there.
        EXPECT_EQ(rows.front().kind, 1);
        EXPECT_EQ(rows.front().name, "expr");
        EXPECT_EQ(rows.front().text, c.error);
        EXPECT_EQ(rows.back().kind, 0);
        EXPECT_EQ(rows.back().text, "bad expression " + std::string(c.text) + " ");
    }
}

TEST_F(ExprCompileTest, over_long_numbers_are_refused)
{
    zov_test::console_capture console;
    const std::string digits(1100, '7');
    auto *x = static_cast<t_expr *>(object_alloc(expr_class()));
    // Calling ex_new_owner directly leaves the object with the test, which can then see that a
    // failure returns 1 and leaves no stack behind. It also shows a single row, because the "bad
    // expression" post is not made at this level.
    EXPECT_EQ(ex_new_owner(x, nullptr, digits.c_str()), 1);
    EXPECT_EQ(x->exp_stack, nullptr);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.texts()[0], "expr: syntax error " + digits);
    object_free(x);
}

TEST_F(ExprCompileTest, deep_nesting_is_refused)
{
    // Two texts reach the limit in different ways: 300 nested parentheses, and a flat chain of 301
    // ones joined by "+", which has no parentheses at all. Both must be refused with one error
    // that quotes the whole text.
    for (const std::string &text : {std::string(300, '(') + "1" + std::string(300, ')'), [] {
             std::string chain = "1";
             for (int i = 0; i < 300; ++i)
                 chain += "+1";
             return chain;
         }()}) {
        zov_test::console_capture console;
        auto *x = static_cast<t_expr *>(object_alloc(expr_class()));
        EXPECT_EQ(ex_new_owner(x, nullptr, text.c_str()), 1);
        EXPECT_EQ(console.texts(), (std::vector<std::string>{"expr: syntax error " + text}));
        object_free(x);
    }
    // Ten levels are within the limit and still give the value.
    EXPECT_EQ(eval_text("((((((((((1))))))))))"), "i1");
}

TEST_F(ExprCompileTest, empty_text_fails_silently_but_for_the_plain_post)
{
    zov_test::console_capture console;
    // One entry for each of the slots 1 to 9 that an expression can have.
    t_atom types[9];
    EXPECT_EQ(expr_new(0, nullptr, types), nullptr);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.texts()[0], "bad expression ");
}

TEST_F(ExprCompileTest, parse_errors_print_the_tokens_concerned)
{
    zov_test::console_capture console;
    compiled_expr e("1 2");
    // After the error each token concerned gets a row of its own, then an empty row closes the
    // list before the plain post.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"missing operation", "1 ", "2 ", "", "bad expression 1 2 "}));
}

// A minus is a sign at the start, after an opening parenthesis, a comma or an operator, and a
// subtraction after a value or a closing parenthesis. So "-3 - -2" is -3 + 2 = -1, and "(4) - 1"
// is 3.
TEST_F(ExprCompileTest, negate_stands_at_starts_and_after_operators)
{
    EXPECT_EQ(eval_text("-3 - -2"), "i-1");
    EXPECT_EQ(eval_text("(-3)"), "i-3");
    EXPECT_EQ(eval_text("min(-1, -2)"), "i-2");
    EXPECT_EQ(eval_text("(4) - 1"), "i3");
}

// An owner that supplies "twice".
struct owner_ob {
    t_object ob;
};

// Reads the argument as an integer without looking at its type, and has to set both the type and
// the value of the result.
void twice(t_object *, long, t_ex_ex *argv, t_ex_ex *r, t_expr *)
{
    r->ex_type = ET_INT;
    r->ex_cont.v_int = argv[0].ex_cont.v_int * 2;
}

// The 1 is the number of arguments. The entry cannot be const, as its f_owner is set when an
// expression that uses it is compiled with an owner.
t_ex_func s_twice = {"twice", reinterpret_cast<void (*)(void)>(twice), 1, nullptr};

// Called by the compiler through the owner's "expr_find_func" method with the name it looks for;
// null means that the owner has no such function.
t_ex_func *owner_find(t_object *, const char *name)
{
    return std::string(name) == "twice" ? &s_twice : nullptr;
}

TEST_F(ExprCompileTest, owners_supply_functions)
{
    // The class is made and registered once, on the first pass through here, and then kept.
    static t_class *c = [] {
        t_class *k = class_new("expr_test_owner", nullptr, nullptr, sizeof(owner_ob), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(owner_find), "expr_find_func", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *owner = static_cast<t_object *>(object_alloc(c));
    t_atom text = S("twice(21) + 1");
    t_atom types[9];
    void *e = expr_new_owner(1, &text, types, owner);
    ASSERT_NE(e, nullptr);
    t_atom r;
    // expr_eval gives 1 on success. The value is 21 * 2 + 1 = 43.
    ASSERT_EQ(expr_eval(e, 0, nullptr, &r), 1);
    EXPECT_EQ(atom_getlong(&r), 43);
    EXPECT_EQ(s_twice.f_owner, owner);
    // The expression goes first, so that the owner it was compiled with outlives it.
    object_free(e);
    object_free(owner);

    zov_test::console_capture console;
    // The same name without an owner is unknown, so the function is not left behind for other
    // expressions.
    compiled_expr without("twice(1)");
    EXPECT_EQ(without.get(), nullptr);
}

TEST_F(ExprCompileTest, compilations_on_several_threads_do_not_meet)
{
    std::vector<std::thread> threads;
    std::vector<std::string> results(4);
    for (int t = 0; t < 4; ++t) {
        // Each thread writes one element of its own in a vector that was sized beforehand, so no
        // lock is needed. Only the last of its 200 results is kept.
        threads.emplace_back([t, &results] {
            std::string all;
            for (int i = 0; i < 200; ++i)
                all = eval_text(t % 2 ? "(1 + 2) * 3 - 4" : "min(10, 20) + 0x10");
            results[t] = all;
        });
    }
    // All threads must have ended before the results are read. Even ones give 10 + 16 = 26, odd
    // ones 3 * 3 - 4 = 5.
    for (auto &th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(results[t], t % 2 ? "i5" : "i26");
}

}
