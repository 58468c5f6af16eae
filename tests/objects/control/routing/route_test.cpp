/*
 * Checks how route and routepass compare the front of a message with their arguments. Each match
 * sends from its own outlet, left to right, and unmatched input leaves by the last one. The route
 * form removes the matched item and retypes what remains, while routepass sends the message whole.
 * Further tests change arguments through the right inlets and ask for the help name and
 * assistance.
 */
#include "objects/control/routing/routing_objects.h"

#include "support/control_box.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

class RouteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        route_initclass();
    }
    void SetUp() override { g_received.clear(); }
};

// One row holds the box to build, the message for its left inlet and the exact records in the
// order they must appear.
struct route_case {
    const char *classname;
    std::vector<t_atom> args;
    const char *selector;
    std::vector<t_atom> input;
    lines expected;
};

TEST_F(RouteTest, every_matching_argument_sends_left_to_right)
{
    // A lone float 1.0 does not match the argument 1, but a list starting with 3.0 matches 3. The
    // pair 16777217 and 16777216.0 also matches, as it would after rounding to 32-bit floats. An
    // argument list takes any number list whole, ahead of a test of its first item. With no
    // arguments the box matches 0, and an empty list sends nothing.
    const route_case cases[] = {
        {"route", {L(1), L(1)}, "int", {L(1)}, {"o0 bang", "o1 bang"}},
        {"route", {L(1)}, "float", {F(1.0)}, {"o1 float d1"}},
        {"route", {L(1)}, "list", {L(1), L(5)}, {"o0 int i5"}},
        {"route", {L(1)}, "list", {L(1), L(5), L(6)}, {"o0 list i5 i6"}},
        {"route", {L(1)}, "list", {L(1), S("foo"), L(6)}, {"o0 foo i6"}},
        {"route", {L(1)}, "list", {L(1)}, {"o0 bang"}},
        {"route", {L(3)}, "list", {F(3.0), L(2)}, {"o0 int i2"}},
        {"route", {L(16777217)}, "list", {F(16777216.0), L(2)}, {"o0 int i2"}},
        {"route", {F(2.5)}, "list", {L(2), L(2)}, {"o1 list i2 i2"}},
        {"routepass", {L(1)}, "list", {L(1), L(5)}, {"o0 list i1 i5"}},
        {"routepass", {L(1)}, "int", {L(1)}, {"o0 int i1"}},
        {"route", {S("list"), L(5)}, "list", {L(1), L(2)}, {"o0 list i1 i2"}},
        {"route", {S("foo")}, "foo", {L(3)}, {"o0 int i3"}},
        {"route", {S("foo")}, "foo", {L(3), L(4)}, {"o0 list i3 i4"}},
        {"route", {S("foo")}, "foo", {S("bar"), L(4)}, {"o0 bar i4"}},
        {"route", {S("foo")}, "foo", {}, {"o0 bang"}},
        {"routepass", {S("foo")}, "foo", {L(3)}, {"o0 foo i3"}},
        {"route", {}, "int", {L(0)}, {"o0 bang"}},
        {"route", {}, "int", {L(4)}, {"o1 int i4"}},
        {"route", {S("int"), S("float")}, "int", {L(4)}, {"o0 int i4"}},
        {"route", {S("int"), S("float")}, "float", {F(0.5)}, {"o1 float d0.5"}},
        {"route", {S("bang")}, "bang", {}, {"o0 bang"}},
        {"route", {S("x")}, "bang", {}, {"o1 bang"}},
        {"route", {S("x")}, "y", {L(1)}, {"o1 y i1"}},
        {"route", {S("x")}, "list", {S("x"), L(1)}, {"o0 int i1"}},
        {"route", {S("x")}, "list", {}, {}},
    };
    for (const route_case &c : cases) {
        control_box b(c.classname, c.args);
        ASSERT_TRUE(b);
        // A fresh box is built for each row, so no argument changed by one case can reach the
        // next.
        b.send(c.selector, c.input);
        EXPECT_EQ(control_box::take(), c.expected)
            << c.classname << " " << atoms_text_of(static_cast<long>(c.args.size()), c.args.data()) << " <- "
            << c.selector << " " << atoms_text_of(static_cast<long>(c.input.size()), c.input.data());
    }
}

TEST_F(RouteTest, a_right_inlet_replaces_its_argument_silently)
{
    control_box b("route", {L(1), L(2)});
    EXPECT_EQ(inlet_count(b.get()), 3);
    // The arguments become 7 and foo, with the 1 after foo ignored. So 7 matches outlet 0, foo 9
    // leaves outlet 1 as an int, and 1, no longer an argument, falls through to outlet 2.
    b.send(1, "int", {L(7)});
    b.send(2, "foo", {L(1)});
    EXPECT_EQ(control_box::take(), lines{});
    b.send("int", {L(7)});
    b.send("foo", {L(9)});
    b.send("int", {L(1)});
    EXPECT_EQ(control_box::take(), (lines{"o0 bang", "o1 int i9", "o2 int i1"}));
}

TEST_F(RouteTest, helpname_and_assistance_follow_the_name_and_arguments)
{
    control_box pass("routepass", {S("a")});
    control_box plain("route", {S("a"), L(3)});
    char name[32] = "";
    object_method(pass.get(), gensym("helpname"), name);
    EXPECT_STREQ(name, "routepass");
    // Both names share the class route, so helpname is what tells the two forms apart. It writes
    // into the caller's buffer.
    object_method(plain.get(), gensym("helpname"), name);
    EXPECT_STREQ(name, "route");
    EXPECT_EQ(object_classname(pass.get()), gensym("route"));

    char text[512];
    auto assist = [&](long which, long index) {
        object_method(plain.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(which),
                      reinterpret_cast<void *>(index), text);
        return std::string(text);
    };
    EXPECT_EQ(assist(1, 0), "Number or list to be Routed");
    // Inlet index 2 changes the second argument but is labelled Match 3, as the text counts the
    // left inlet too.
    EXPECT_EQ(assist(1, 2), "Change Selector for Match 3");
    EXPECT_EQ(assist(2, 0), "Outputs if Input Matches a");
    EXPECT_EQ(assist(2, 2), "Input if Input Doesn't Match");
}

}
