/*
 * Sends messages to print boxes and checks the console rows, error messages and popups that come
 * out. Most tests build a box first and a console capture after it, so the captured rows stem from
 * the messages sent and not from creating the box. Rows are compared by name, text and kind, and
 * in places by their flags. Time prefixes are checked against a scheduler driver that moves
 * logical time by hand. Other tests put their own console or core interface in place, and declare
 * it before the boxes so that it is destroyed after them.
 */
#include "objects/control/system/print.h"

#include "objects/control/system/error_listener.h"
#include "zov/dataobj.h"
#include "support/console_capture.h"
#include "support/control_box.h"
#include "support/listening_console.h"
#include "support/sched_driver.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/post.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace zov_test;

class PrintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        print_initclass();
        error_initclass();
    }
    void SetUp() override { g_received.clear(); }

    // The rows as "name: text (kind)".
    static std::vector<std::string> shown(const console_capture &console)
    {
        // A row named "print" with text "3" and kind 0 becomes "print: 3 (0)", so one string
        // comparison covers all three.
        std::vector<std::string> out;
        for (const console_row &r : console.rows())
            out.push_back(r.name + ": " + r.text + " (" + std::to_string(r.kind) + ")");
        return out;
    }
};

TEST_F(PrintTest, posts_each_message_as_one_row_under_its_name)
{
    // Some pairs show a rule only together. The float 3.0 prints as "3." and so differs from the
    // int 3. The selector "12" is quoted only with bettersymquotes on, while "a b" is quoted
    // anyway for its space. Levels do not equal row kinds: 1 gives kind 2, 2 gives kind 1, 3 gives
    // 3, and the out-of-range 7 falls back to 0.
    struct {
        std::vector<t_atom> args;
        const char *selector;
        std::vector<t_atom> input;
        const char *expected;
    } cases[] = {
        {{}, "int", {L(3)}, "print: 3 (0)"},
        {{}, "bang", {}, "print: bang (0)"},
        {{}, "float", {F(0.5)}, "print: 0.5 (0)"},
        {{}, "float", {F(3.0)}, "print: 3. (0)"},
        {{}, "list", {L(1), F(2.5), S("x")}, "print: 1 2.5 x (0)"},
        {{}, "foo", {L(1), S("a b")}, "print: foo 1 \"a b\" (0)"},
        {{}, "a b", {L(1)}, "print: \"a b\" 1 (0)"},
        {{}, "12", {}, "print: 12 (0)"},
        {{S("@bettersymquotes"), L(1)}, "12", {}, "print: \"12\" (0)"},
        {{S("@floatprecision"), L(1)}, "float", {F(1.2345)}, "print: 1.23 (0)"},
        {{S("@floatprecision"), L(2)}, "float", {F(1.0 / 3)}, "print: 0.333333333333 (0)"},
        {{S("here")}, "int", {L(1)}, "here: 1 (0)"},
        {{L(5)}, "int", {L(1)}, "5: 1 (0)"},
        {{S("@level"), L(1)}, "int", {L(1)}, "print: 1 (2)"},
        {{S("@level"), L(2)}, "int", {L(1)}, "print: 1 (1)"},
        {{S("@level"), L(3)}, "int", {L(1)}, "print: 1 (3)"},
        {{S("@level"), L(7)}, "int", {L(1)}, "print: 1 (0)"},
        {{}, "dictionary", {S("print_test_none")}, "print: dictionary print_test_none (0)"},
        {{}, "dictionary", {}, "print: dictionary (0)"},
        {{}, "string", {S("obj:nobox:x"), L(2)}, "print: obj:nobox:x 2 (0)"},
    };
    for (const auto &c : cases) {
        // A fresh box for each case keeps the attributes of one case from affecting the next.
        control_box b("print", c.args);
        ASSERT_TRUE(b);
        console_capture console;
        b.send(c.selector, c.input);
        EXPECT_EQ(shown(console), std::vector<std::string>{c.expected}) << c.selector;
        ASSERT_EQ(console.rows().size(), 1u);
        // Plain messages carry flags 7; rows that show the content of a registered object carry
        // 23, as a later test checks.
        EXPECT_EQ(console.rows()[0].flags, 7);
    }
}

TEST_F(PrintTest, a_selector_longer_than_the_text_block_is_cut)
{
    control_box b("print");
    console_capture console;
    const std::string selector(40000, 'x');
    b.send(selector.c_str(), {L(1)});
    ASSERT_EQ(console.size(), 1u);
    const std::string row = console.texts()[0];
    // The 40000 characters are cut to 32759, and the argument adds a space and the digit 1, which
    // makes 32761 in all.
    EXPECT_EQ(row.size(), 32759u + 2u);
    EXPECT_EQ(row.find_first_not_of('x'), 32759u) << "the selector is cut, the arguments stay";
}

TEST_F(PrintTest, a_message_at_a_right_inlet_is_posted_under_that_name)
{
    // Each name argument makes one inlet, so "b" belongs to inlet 1. The right inlet is sent to
    // first, and the rows keep that order.
    control_box b("print", {S("a"), S("b")});
    EXPECT_EQ(inlet_count(b.get()), 2);
    console_capture console;
    b.send(1, "int", {L(2)});
    b.send("int", {L(1)});
    EXPECT_EQ(shown(console), (std::vector<std::string>{"b: 2 (0)", "a: 1 (0)"}));
    // The object answers postname by writing through the pointer it is given. After the message at
    // the left inlet the answer is that inlet's name.
    t_symbol *name = nullptr;
    object_method(b.get(), gensym("postname"), &name);
    EXPECT_EQ(name, gensym("a"));
}

TEST_F(PrintTest, time_and_deltatime_prefix_the_logical_time)
{
    sched_driver driver;
    control_box b("print", {S("@time"), L(1), S("@deltatime"), L(1)});
    driver.advance(0);
    console_capture console;
    b.send("bang");
    driver.advance(250);
    b.send("bang");
    ASSERT_EQ(console.size(), 2u);
    char second[128];
    // The starting time is known only at run time, so the expected text is built from it: first
    // the absolute time, then the 250 ms since the first bang.
    std::snprintf(second, sizeof second, "%.1f ms 250.0 ms - bang", driver.t0() + 250);
    EXPECT_EQ(console.texts()[1], second);

    // This box has only the delta. Its first bang at 250 just sets the reference and its row is
    // cleared. The driver then moves to 300, a position and not a step, so the second bang shows
    // 300 - 250 = 50.0 ms.
    control_box delta("print", {S("@deltatime"), L(1)});
    delta.send("bang");
    console.clear();
    driver.advance(300);
    delta.send("bang");
    EXPECT_EQ(console.texts(), std::vector<std::string>{"50.0 ms - bang"});
}

TEST_F(PrintTest, registered_objects_are_posted_with_their_content)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("k"), 1);
    t_symbol *dname = gensym("print_test_dict");
    // Getting the same object back shows that the name now refers to it; otherwise the lookups by
    // name below would test something else.
    ASSERT_EQ(dictobj_register(d, &dname), d);
    t_atom items[2] = {L(1), L(2)};
    t_atomarray *a = atomarray_new(2, items);
    t_symbol *aname = gensym("print_test_array");
    ASSERT_EQ(arrayobj_register(reinterpret_cast<t_object *>(a), &aname), reinterpret_cast<t_object *>(a));
    t_string *s = string_new("hello");
    t_symbol *sname = gensym("print_test_string");
    ASSERT_EQ(stringobj_register(reinterpret_cast<t_object *>(s), &sname), reinterpret_cast<t_object *>(s));

    control_box b("print");
    console_capture console;
    b.send("dictionary", {S("print_test_dict")});
    b.send("array", {S("print_test_array")});
    b.send("string", {S("print_test_string")});
    b.send("string", {S("print_test_string"), L(2)});
    const std::vector<console_row> rows = console.rows();
    // Guards the indexing that follows.
    ASSERT_EQ(rows.size(), 4u);
    // Only the key is looked for, so the test does not depend on how a dictionary is laid out as
    // text.
    EXPECT_NE(rows[0].text.find("k"), std::string::npos) << rows[0].text;
    EXPECT_EQ(rows[0].flags, 23);
    EXPECT_EQ(rows[1].text, "array print_test_array = [ 1, 2 ]");
    EXPECT_EQ(rows[2].text, "string print_test_string = \"hello\"");
    // With a second argument the message is no longer a bare reference to a registered string: it
    // is posted as sent, with the flags of a plain message and without "hello".
    EXPECT_EQ(rows[3].text, "string print_test_string 2");
    EXPECT_EQ(rows[3].flags, 7);
    EXPECT_EQ(rows[1].flags, 23);

    // Registering did not take the objects off the test's hands, so it frees them itself.
    object_free(d);
    object_free(a);
    object_free(s);
}

TEST_F(PrintTest, an_error_level_row_reaches_the_listening_error_objects)
{
    listening_console table;
    control_box listener("error", {L(1)});
    control_box b("print", {S("foo"), S("@level"), L(2)});
    b.send("list", {L(3), S("x")});
    // The print name arrives as one symbol with its colon, "foo:", followed by the original atoms
    // with their types kept: 3 is still an int and x still a symbol.
    EXPECT_EQ(control_box::take(), lines{"o0 error s:foo: i3 s:x"});
}

// Builds a feedback loop: the error object hears an error and sends it to the print box, which
// posts it as a new error that the error object hears again. The test ends at all only because the
// outlet guard breaks the loop.
TEST_F(PrintTest, an_error_object_printing_errors_is_stopped_by_the_outlet_guard)
{
    listening_console table;
    console_capture console;
    control_box b("print", {S("loop"), S("@level"), L(2)});
    {
        control_box listener("error", {L(1)}, "l");
        // The cord is added by hand and removed before the block ends, so the listener is freed
        // with no connection left and the print box outlives it.
        outlet_add(outlet_nth(listener.get(), 0), b.get());
        error("start");
        outlet_rm(outlet_nth(listener.get(), 0), b.get());
    }
    const std::vector<std::string> texts = console.texts();
    // More than two rows prove that the loop really went round before it was stopped.
    ASSERT_GT(texts.size(), 2u);
    EXPECT_EQ(texts[0], "start");
    EXPECT_EQ(texts[1], "error start");
    // Called only to discard what the loop left collected; the result is not used.
    control_box::take();
    b.send("int", {L(1)});
    EXPECT_EQ(console.texts().back(), "1") << "outlets work again once the loop is over";
}

// Popups as an application would make them: each one a plain object.
class popup_recorder : public forwarding_core_interface {
public:
    t_object *popup_new() override
    {
        ++made;
        return static_cast<t_object *>(object_alloc(receiver_class(true)));
    }
    void popup_free(t_object *popup) override
    {
        ++freed;
        object_free(popup);
    }
    // Asks the printing object for its name during the call, so the entry shows which inlet's name
    // is current at that moment. "?" stands in if no name is written.
    void popup_show(t_object *, t_object *x, const char *text) override
    {
        t_symbol *name = nullptr;
        object_method(x, gensym("postname"), &name);
        shown.push_back(std::string(name ? name->s_name : "?") + " | " + text);
    }
    int made = 0;
    int freed = 0;
    std::vector<std::string> shown;
};

TEST_F(PrintTest, popups_show_the_text_without_the_time_and_with_the_name_of_a_second_inlet)
{
    // Declared outside the block so that it is still there to count the popups released when the
    // box is destroyed.
    popup_recorder table;
    {
        control_box b("print", {S("a"), S("b"), S("@popup"), L(1), S("@time"), L(1)});
        EXPECT_EQ(table.made, 2);
        console_capture console;
        b.send("int", {L(1)});
        b.send(1, "foo", {L(2)});
        // With two inlets the text itself starts with the inlet's name, hence "a | a: 1". The box
        // with a single inlet further down shows the bare text, "print | 5". The time attribute is
        // on but leaves no trace in either.
        EXPECT_EQ(table.shown, (std::vector<std::string>{"a | a: 1", "b | b: foo 2"}));
        object_attr_setlong(b.get(), gensym("popup"), 1);
        EXPECT_EQ(table.made, 2) << "setting the value again does nothing";
        object_attr_setlong(b.get(), gensym("popup"), 0);
        EXPECT_EQ(table.freed, 2);
        b.send("int", {L(3)});
        // The count stays at 2 because the message with 3 was sent while popups were off.
        EXPECT_EQ(table.shown.size(), 2u);
        // Makes two new popups after the first two were freed, so destroying the box has to bring
        // the total to 4.
        object_attr_setlong(b.get(), gensym("popup"), 1);
    }
    EXPECT_EQ(table.freed, 4) << "freed with the object";

    control_box one("print", {S("@popup"), L(1)});
    console_capture console;
    one.send("int", {L(5)});
    EXPECT_EQ(table.shown.back(), "print | 5");
}

TEST_F(PrintTest, assistance_names_symbol_inlets_other_than_print)
{
    control_box b("print", {S("a"), L(5), S("print")});
    char text[512];
    // Returns a copy, because each call overwrites the shared buffer.
    auto assist = [&](long index) {
        object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1L),
                      reinterpret_cast<void *>(index), text);
        return std::string(text);
    };
    // Only "a" is added in brackets: 5 is a number and "print" is the default name, so both get
    // the plain text.
    EXPECT_EQ(assist(0), " Anything to be Printed in Zov Window (a)");
    EXPECT_EQ(assist(1), " Anything to be Printed in Zov Window");
    EXPECT_EQ(assist(2), " Anything to be Printed in Zov Window");
}

}
