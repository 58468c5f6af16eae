/*
 * Makes float, swap and fswap boxes from their typed arguments, sends them messages by inlet and
 * compares all they send, including the order of the outlets. Most behaviour is held in tables of
 * legacy_case that run() plays on a new box each time. The float object's send message is checked
 * separately with a small receiver bound to a symbol, since that path bypasses the outlets.
 */
#include "objects/control/common/internals.h"
#include "tests/objects/control/box_support.h"

#include "zov/outlet.h"

#include <string>
#include <vector>

namespace {

using zov_test::box_object;
using zov_test::F;
using zov_test::L;
using zov_test::S;
using strings = std::vector<std::string>;
using road = box_object::road;

class LegacyObjectsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    // Drops rows left by an earlier test, which would otherwise be compared with this test's
    // output.
    void SetUp() override { box_object::take(); }
};

struct message {
    long inlet;
    const char *selector;
    std::vector<t_atom> atoms;
};

// The args text is what would be typed after the name in the box. All messages of input are sent
// before the output is read, so expected holds the rows of the whole sequence.
struct legacy_case {
    const char *name;
    const char *args;
    std::vector<message> input;
    strings expected;
};

// Each case gets its own box, so no stored value carries over. A failed ASSERT_NE leaves only this
// function, and the caller's loop goes on to the next case.
void run(const legacy_case &c)
{
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    box_object x(c.name, c.args, road::legacy);
    ASSERT_NE(x.get(), nullptr);
    for (const message &m : c.input)
        x.send(m.inlet, m.selector, m.atoms);
    EXPECT_EQ(box_object::take(), c.expected);
}

TEST_F(LegacyObjectsTest, float_object_stores_and_sends_floats)
{
    // In the third case the int 7 replaces 1.5 and is sent at once as a float; the bang then
    // repeats the stored 7.
    const legacy_case cases[] = {
        {"f", "", {{0, "bang", {}}}, {"out0 float d0"}},
        {"f", "3", {{0, "bang", {}}}, {"out0 float d3"}},
        {"float", "1.5", {{0, "int", {L(7)}}, {0, "bang", {}}}, {"out0 float d7", "out0 float d7"}},
        {"f", "", {{0, "float", {F(-0.25)}}}, {"out0 float d-0.25"}},
        // The right inlet and "set" store without output; ints arrive as floats.
        {"f", "", {{1, "int", {L(4)}}, {0, "bang", {}}}, {"out0 float d4"}},
        {"f", "", {{0, "set", {F(2.5)}}, {0, "bang", {}}}, {"out0 float d2.5"}},
    };
    for (const legacy_case &c : cases)
        run(c);
}

TEST_F(LegacyObjectsTest, swap_sends_right_outlet_first_with_each_side_typed)
{
    // Floats turned into ints are cut toward zero: 3.9 gives 3 and -3.9 gives -3. In the last case
    // 9 is stored as a float without output, then the 2 sends itself from outlet 1 and the stored
    // 9 from outlet 0, and the bang sends the same pair again. In the case before it 4.7 replaces
    // 9 and is kept as 4, while the left value is still its initial 0.
    const legacy_case cases[] = {
        // The float argument types both outlets float; int input stays int.
        {"swap", "2.5", {{0, "int", {L(3)}}}, {"out1 int i3", "out0 float d2.5"}},
        {"swap", "", {{0, "float", {F(3.9)}}}, {"out1 int i3", "out0 int i0"}},
        {"swap", "", {{0, "float", {F(-3.9)}}}, {"out1 int i-3", "out0 int i0"}},
        {"fswap", "", {{0, "int", {L(3)}}}, {"out1 float d3", "out0 int i0"}},
        {"fswap", "1", {{0, "float", {F(0.5)}}}, {"out1 float d0.5", "out0 int i1"}},
        // A symbol argument gives an int right value of 0.
        {"swap", "foo", {{0, "int", {L(1)}}}, {"out1 int i1", "out0 int i0"}},
        // The right inlet stores, typed by the argument; bang repeats.
        {"swap", "", {{1, "int", {L(9)}}, {1, "float", {F(4.7)}}, {0, "bang", {}}}, {"out1 int i0", "out0 int i4"}},
        {"swap", "0.", {{1, "int", {L(9)}}, {0, "int", {L(2)}}, {0, "bang", {}}},
         {"out1 int i2", "out0 float d9", "out1 int i2", "out0 float d9"}},
    };
    for (const legacy_case &c : cases)
        run(c);
}

TEST_F(LegacyObjectsTest, swap_with_extra_arguments_warns_and_is_made_from_the_first)
{
    // Must exist before the box, since the warning is posted while the box is being made.
    zov_test::console_capture console;
    box_object x("swap", "1.5 7", road::legacy);
    ASSERT_NE(x.get(), nullptr);
    EXPECT_EQ(console.texts(), (strings{"swap: too many arguments"}));
    EXPECT_EQ(console.rows()[0].kind, 2);
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out1 int i0", "out0 float d1.5"}));
}

// Keeps the last float it was sent, exactly.
struct float_target {
    // A double, so the exact comparisons below can tell 0.1 at full precision from 0.1 rounded to
    // single.
    t_object ob;
    double value;
    long count;
};

void *float_target_float(float_target *x, double f)
{
    x->value = f;
    ++x->count;
    return nullptr;
}

TEST_F(LegacyObjectsTest, float_send_rounds_an_int_to_single_precision_and_keeps_it)
{
    static t_class *c = [] {
        t_class *k = class_new("legacy_float_target", nullptr, nullptr, sizeof(float_target), nullptr, 0);
        class_addmethod(k, zov_test::as_method(float_target_float), "float", ATOM_FLOAT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *to = static_cast<float_target *>(object_alloc(c));
    // The send message finds its receiver through this binding of the symbol.
    gensym("legacy_float_to")->s_thing = &to->ob;

    box_object x("f", "1.5", road::legacy);
    // 16777217 is 2^24 + 1, which single precision cannot hold, so it arrives as 16777216. A float
    // atom is not rounded: 0.1 arrives exactly.
    x.send(0, "send", {S("legacy_float_to"), L(16777217)});
    EXPECT_EQ(to->value, 16777216.0);
    x.send(0, "send", {S("legacy_float_to"), F(0.1)});
    EXPECT_EQ(to->value, 0.1);
    // The receiver is still called, with the stored 0.1, which is why the count reaches 3 below.
    x.send(0, "send", {S("legacy_float_to"), S("other")}); // leaves the value
    EXPECT_EQ(to->value, 0.1);
    EXPECT_EQ(to->count, 3);
    box_object::take();
    // Shows that send also stores what it sent: the bang gives 0.1, not the 1.5 from the argument.
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 float d0.1"}));

    x.send(0, "send", {S("legacy_float_nobody"), L(5)}); // nothing bound: nothing changes
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 float d0.1"}));

    zov_test::console_capture console;
    // A first atom that is not a symbol and an empty list each post one error, and the receiver's
    // count stays at 3.
    x.send(0, "send", {L(3)});
    x.send(0, "send", {});
    EXPECT_EQ(console.texts(), (strings{"missing or incorrect arguments to send", "missing or incorrect arguments to send"}));
    EXPECT_EQ(to->count, 3);

    // Unbound before the object is freed, so the symbol is not left pointing at freed memory.
    gensym("legacy_float_to")->s_thing = nullptr;
    object_free(to);
}

TEST_F(LegacyObjectsTest, classes_are_built_once_with_their_ports_and_assistance)
{
    box_object a("f", "", road::legacy);
    box_object b("float", "2", road::legacy);
    ASSERT_NE(a.get(), nullptr);
    // "f" and "float" are two names for one class, and so are "fswap" and "swap" below; the class
    // answers to the longer name in the first pair and to "swap" in the second.
    EXPECT_EQ(object_class(a.get()), object_class(b.get()));
    EXPECT_EQ(object_classname(a.get()), gensym("float"));
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("float")), object_class(a.get()));
    EXPECT_EQ(a.inlets(), 2);
    EXPECT_EQ(a.outlets(), 1);

    box_object s("swap", "", road::legacy);
    box_object fs("fswap", "", road::legacy);
    EXPECT_EQ(object_class(s.get()), object_class(fs.get()));
    EXPECT_EQ(object_classname(s.get()), gensym("swap"));
    EXPECT_EQ(s.inlets(), 2);
    EXPECT_EQ(s.outlets(), 2);

    // A kind of 1 asks about an inlet and 2 about an outlet. The text is copied into a string
    // because the buffer ends with the call.
    auto assist = [](const box_object &x, long kind, long index) {
        char text[512] = "";
        object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(kind),
                      reinterpret_cast<void *>(index), text);
        return std::string(text);
    };
    EXPECT_EQ(assist(a, 1, 0), " bang Outputs Value, int Sets and Outputs Value");
    EXPECT_EQ(assist(a, 1, 1), " Set Value Without Output");
    EXPECT_EQ(assist(a, 2, 0), " Value");
    EXPECT_EQ(assist(s, 1, 0), " Sets Value for Right Outlet, Causes Output");
    EXPECT_EQ(assist(s, 1, 1), " Sets Value for Left Outlet");
    // The sides cross: outlet 0 is described by the right inlet and outlet 1 by the left.
    EXPECT_EQ(assist(s, 2, 0), " Value From Right Inlet");
    EXPECT_EQ(assist(s, 2, 1), " Value From Left Inlet");
}

}
