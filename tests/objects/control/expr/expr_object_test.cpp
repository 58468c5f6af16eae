/*
 * Drives "expr" boxes by sending messages to their inlets and comparing what the outlets recorded,
 * spelled as outlet, selector and atoms, such as "out0 int i12". A message to the left inlet
 * stores its value and evaluates, while the other inlets store silently, so the tests fill the
 * right-hand slots first. Taking the record also empties it, so each comparison covers what was
 * sent since the previous take. Error texts are read from a console capture that must exist before
 * the call that posts them.
 */
#include "objects/control/expr/expr_object.h"

#include "tests/objects/control/box_support.h"
#include "tests/objects/control/expr_support.h"

#include <string>
#include <vector>

namespace {

using zov_test::box_object;
using zov_test::F;
using zov_test::L;
using zov_test::S;
using strings = std::vector<std::string>;

class ExprObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        expr_initclass();
    }
    // The record is shared by all boxes, so leftovers from an earlier test would appear in this
    // test's first comparison.
    void SetUp() override { box_object::take(); }
};

TEST_F(ExprObjectTest, left_inlet_evaluates_and_others_store)
{
    box_object x("expr", "$i1 + $f2");
    ASSERT_NE(x.get(), nullptr);
    EXPECT_EQ(x.inlets(), 2);
    EXPECT_EQ(x.outlets(), 1);
    // Stored without output. The int 3 then gives 3 + 2.5 = 5.5, and after 4 is stored the bang
    // reuses the 3 and gives 7, still a float because slot 2 is one.
    x.send(1, "float", {F(2.5)});
    EXPECT_TRUE(box_object::take().empty());
    x.send(0, "int", {L(3)});
    x.send(1, "int", {L(4)});
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 float d5.5", "out0 float d7"}));
}

TEST_F(ExprObjectTest, box_text_with_commas_and_parentheses)
{
    box_object x("expr", "min($i1, 10) * ($i2 + 1)");
    ASSERT_NE(x.get(), nullptr);
    x.send(1, "int", {L(2)});
    x.send(0, "int", {L(4)});
    // The comma and parentheses must survive the box text: min(40, 10) * (2 + 1) = 30, where the 4
    // before it gave 12.
    x.send(0, "int", {L(40)});
    EXPECT_EQ(box_object::take(), (strings{"out0 int i12", "out0 int i30"}));
}

TEST_F(ExprObjectTest, left_inlet_converts_to_the_slot_kind)
{
    box_object x("expr", "$i1 * 2");
    // The float is truncated to 2 before the multiplication, so the result is 4 and not 5.8. The
    // bang shows that the converted value was stored.
    x.send(0, "float", {F(2.9)});
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i4", "out0 int i4"}));
}

TEST_F(ExprObjectTest, unused_slots_get_inlets_only_below_used_ones)
{
    box_object a("expr", "$i1 + $i3");
    EXPECT_EQ(a.inlets(), 3);
    box_object b("expr", "$i3");
    // The highest slot number sets the inlet count, so $i3 alone still gives three inlets.
    EXPECT_EQ(b.inlets(), 3);
    b.send(2, "int", {L(8)});
    b.send(1, "int", {L(5)});
    // The left inlet evaluates even though the expression has no $i1. The 5 and the 1 do not enter
    // the result, which is the 8 stored for $i3.
    b.send(0, "int", {L(1)});
    EXPECT_EQ(box_object::take(), (strings{"out0 int i8"}));
    box_object c("expr", "$i2 + 1");
    EXPECT_EQ(c.inlets(), 2);
    box_object d("expr", "1 + 2");
    // An expression without slots keeps one inlet, which is needed to trigger it.
    EXPECT_EQ(d.inlets(), 1);
}

TEST_F(ExprObjectTest, symbol_slot_names_a_table)
{
    zov_test::bound_table t("expr_object_t", {10, 20, 30});
    box_object x("expr", "$s1[2] + $s2[0]");
    EXPECT_EQ(x.inlets(), 2);
    x.send(1, "symbol", {S("expr_object_t")});
    // Both slots name the same table, so this gives entry 2 plus entry 0, 30 + 10 = 40.
    x.send(0, "symbol", {S("expr_object_t")});
    EXPECT_EQ(box_object::take(), (strings{"out0 int i40"}));
}

TEST_F(ExprObjectTest, symbol_results_and_wrong_inputs_post_errors)
{
    zov_test::bound_table t("expr_object_u", {1});
    // Inlets here count from 0 while the posted texts count from 1. The number in "in9", "ft9" and
    // "sm9" also counts from 0, so it means a tenth slot, one past the nine an expression can
    // have.
    const struct {
        const char *text;
        long inlet;
        const char *selector;
        std::vector<t_atom> atoms;
        const char *error;
    } cases[] = {
        {"expr_object_u[-1]", 0, "bang", {}, "bang: unrecognized result 7"},
        {"$i1 + $s2[0]", 1, "int", {L(1)}, "inlet: int: wrong message or type symbol"},
        {"$s1[0] + $i2", 0, "symbol", {L(3)}, "list: inlet 1 expects a symbol"},
        {"$s1[0] + $i2", 0, "symbol", {}, "list: inlet 1 expects a symbol"},
        {"$i1 + $i2", 0, "symbol", {S("a")}, "set: bad type for inlet 1"},
        {"$i1 + $i9", 0, "in9", {L(1)}, "expr_integer: inlet out of range 10"},
        {"$i1 + $i9", 0, "ft9", {F(1)}, "expr_flt: inlet out of range 10"},
        {"$i1 + $i9", 0, "sm9", {S("a")}, "list: inlet out of range 10"},
        {"$i1 + $s2[0]", 0, "in1", {L(1)}, "expr_integer: bad type for inlet 2"},
        {"$i1 + $s2[0]", 0, "ft1", {F(1)}, "expr_flt: bad type for inlet 2"},
        {"$i1 + $i2", 0, "sm1", {S("a")}, "list: bad type for inlet 2"},
        {"$i1 + $s2[0]", 0, "sm1", {L(1)}, "list: inlet 2 expects a symbol"},
        {"$i1 + $s2[0]", 0, "set", {L(1), F(2.)}, "expr_flt: bad type for inlet 2"},
        {"$i1 + $s2[0]", 0, "set", {L(1), L(2)}, "expr_integer: bad type for inlet 2"},
        {"$i1", 0, "set", {L(1), L(2), L(3), L(4), L(5), L(6), L(7), L(8), L(9), L(10)},
         "expr_integer: inlet out of range 10"},
    };
    // A new box for each row keeps stored values from carrying over. The capture starts after
    // creation, so the first captured text comes from the message itself.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.selector);
        box_object x("expr", c.text);
        ASSERT_NE(x.get(), nullptr);
        zov_test::console_capture console;
        x.send(c.inlet, c.selector, c.atoms);
        ASSERT_FALSE(console.rows().empty());
        EXPECT_EQ(console.texts()[0], c.error);
        // Drops whatever the row sent out, so that it cannot reach a later comparison.
        box_object::take();
    }
}

TEST_F(ExprObjectTest, set_stores_without_output)
{
    box_object x("expr", "$i1 + $i2 + $i3");
    x.send(0, "set", {L(1), L(2), L(3)});
    EXPECT_TRUE(box_object::take().empty());
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i6"}));
    // A float for an int slot is truncated; one for slot 1 that does not fit is dropped.
    x.send(0, "set", {S("a"), F(5.9)});
    // The refused symbol leaves slot 1 at 1, slot 2 becomes 5, and the shorter list leaves slot 3
    // at 3, giving 9.
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i9"}));
}

TEST_F(ExprObjectTest, creation_failures_make_no_object)
{
    {
        zov_test::console_capture console;
        box_object x("expr", "");
        EXPECT_EQ(x.get(), nullptr);
        ASSERT_FALSE(console.rows().empty());
        EXPECT_EQ(console.texts()[0], "missing an expression");
    }
    {
        // A second capture in its own scope, so its first text belongs to this box and not to the
        // empty one above.
        zov_test::console_capture console;
        box_object x("expr", "1 +");
        EXPECT_EQ(x.get(), nullptr);
        ASSERT_FALSE(console.rows().empty());
        EXPECT_EQ(console.texts()[0], "missing operand");
    }
}

TEST_F(ExprObjectTest, signal_slots_get_no_inlet)
{
    zov_test::console_capture console;
    box_object x("expr", "$i1 + $~2");
    ASSERT_NE(x.get(), nullptr);
    // $~2 would call for a second inlet if it were an int or float slot.
    EXPECT_EQ(x.inlets(), 1);
    ASSERT_FALSE(console.rows().empty());
    EXPECT_EQ(console.texts()[0], "bad type (14) inlet = 1\n");
    // Removes the creation message, so the exact comparison below sees what the evaluation posts.
    console.clear();
    x.send(0, "int", {L(1)});
    EXPECT_TRUE(box_object::take().empty());
    EXPECT_EQ(console.texts(), (strings{"ex_eval: unexpected type 20"}));
}

TEST_F(ExprObjectTest, divide_by_zero_is_named_by_the_object)
{
    box_object x("expr", "$i1 / $i2");
    zov_test::console_capture console;
    // $i2 has received nothing and reads 0. The division still produces output, the dividend 7,
    // along with one error row.
    x.send(0, "int", {L(7)});
    EXPECT_EQ(box_object::take(), (strings{"out0 int i7"}));
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.rows()[0].name, "expr");
    EXPECT_EQ(console.rows()[0].text, "divide by zero detected");
}

TEST_F(ExprObjectTest, assistance_texts)
{
    box_object x("expr", "$i1 + $i2");
    char text[512];
    // The two numbers travel as pointers: first 1 for an inlet or 2 for an outlet, then the
    // position counted from 0.
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(0), text);
    EXPECT_STREQ(text, " Evaluate Expression, int $i1, float $f1, table $s1");
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(1), text);
    EXPECT_STREQ(text, "int $i2, float $f2, table $s2");
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(0), text);
    EXPECT_STREQ(text, " Expression Result");
}

}
