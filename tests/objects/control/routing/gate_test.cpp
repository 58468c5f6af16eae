/*
 * Tests the gate from both sides: the left inlet or a dictionary picks the open outlet, and
 * messages at the right inlet come out there. The open outlet is numbered from 1 with 0 meaning
 * closed, while the connection messages count outlets from 0 and use -1 for closed. Tests read the
 * state with open_of, the recorded output or the dictionary filled by getconnections. A counter
 * attached to the box shows which ways of switching announce the change.
 */
#include "objects/control/routing/gate.h"

#include "tests/objects/control/box_support.h"
#include "zov/dictionary.h"

#include <string>
#include <vector>

namespace {

using zov_test::box_object;
using zov_test::L;
using zov_test::F;
using zov_test::S;
using strings = std::vector<std::string>;

class GateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        gate_initclass();
    }
    void SetUp() override { box_object::take(); }
};

using zov_test::open_of;

TEST_F(GateTest, sizes_and_first_path)
{
    // The second argument is clamped to the outlets that exist: 3 7 opens outlet 3 and 3 -1 starts
    // closed. A size of 150 is cut to 100, and without arguments there is one closed outlet.
    const struct {
        const char *args;
        long outlets;
        t_atom_long open;
    } cases[] = {{"", 1, 0}, {"3 1", 3, 1}, {"2", 2, 0}, {"150", 100, 0}, {"3 7", 3, 3}, {"3 -1", 3, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        box_object x("gate", c.args);
        ASSERT_NE(x.get(), nullptr);
        EXPECT_EQ(x.outlets(), c.outlets);
        EXPECT_EQ(x.inlets(), 2);
        EXPECT_EQ(open_of(x), c.open);
    }
}

TEST_F(GateTest, right_inlet_leaves_the_open_outlet_unchanged)
{
    box_object x("gate", "3 1");
    x.send(1, "foo", {L(1), S("a")});
    // Passed on, not handled by the gate.
    x.send(1, "next");
    x.send(0, "int", {L(3)});
    x.send(1, "float", {F(2.5)});
    // Closing the gate makes the bang that follows vanish, so three records are expected from four
    // messages.
    x.send(0, "int", {L(0)});
    x.send(1, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 foo i1 s:a", "out0 next", "out2 float d2.5"}));
}

TEST_F(GateTest, int_and_next_choose_the_outlet_and_always_notify)
{
    box_object x("gate", "3 1");
    zov_test::notification_counter n(x.get());
    // A negative int opens outlet 1, not 0, and 7 is clamped to 3. From 3, next wraps to 1, and
    // from closed it also goes to 1. The second int 1 changes nothing yet still notifies once.
    const struct {
        const char *selector;
        t_atom_long value;
        t_atom_long open;
    } steps[] = {{"int", -2, 1}, {"int", 7, 3}, {"next", 0, 1}, {"int", 1, 1}, {"int", 0, 0}, {"next", 0, 1},
                 {"float", 2, 2}};
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.selector) + " " + std::to_string(s.value));
        if (std::string(s.selector) == "next")
            x.send(0, "next");
        else if (std::string(s.selector) == "float")
            x.send(0, "float", {F(static_cast<double>(s.value) + 0.7)});
        else
            x.send(0, "int", {L(s.value)});
        EXPECT_EQ(n.take("connectionschanged"), 1);
        EXPECT_EQ(open_of(x), s.open);
    }
}

TEST_F(GateTest, set_and_setdictionary_route_without_notifying)
{
    box_object x("gate", "3");
    zov_test::notification_counter n(x.get());
    // The three values are input, output and gain. Output 1 opens outlet 2, and a gain of 0.5 is
    // enough to open it.
    x.send(0, "set", {L(0), L(1), F(0.5)});
    EXPECT_EQ(open_of(x), 2);
    // The gate has just input 0, so a route from input 1 leaves the path as it was.
    x.send(0, "set", {L(1), L(1), F(1.)});
    EXPECT_EQ(open_of(x), 2);
    x.send(0, "set", {L(0), L(-1), F(1.)});
    EXPECT_EQ(open_of(x), 0);
    // Only -1 closes the gate. Lower outputs are clamped to the first, so -5 opens outlet 1.
    x.send(0, "set", {L(0), L(-5), F(1.)});
    EXPECT_EQ(open_of(x), 1);
    // A gain of 0 closes the gate even though output 2 exists.
    x.send(0, "set", {L(0), L(2), F(0.)});
    EXPECT_EQ(open_of(x), 0);
    x.send(0, "set", {L(0), L(2)});
    EXPECT_EQ(open_of(x), 0);

    t_dictionary *d = dictionary_new();
    object_method(x.get(), gensym("getconnections"), d);
    // The entry has no input or gain and the dictionary has lost its input count, yet output 2
    // alone is enough to open outlet 3.
    dictionary_deleteentry(d, gensym("numins"));
    t_dictionary *entry = dictionary_new();
    dictionary_appendlong(entry, gensym("out"), 2);
    t_atom a;
    atom_setobj(&a, entry);
    dictionary_appendatoms(d, gensym("connections"), 1, &a);
    object_method(x.get(), gensym("setdictionary"), d);
    EXPECT_EQ(open_of(x), 3);
    // The entry went into d as an object atom, so d alone is freed here.
    object_free(d);
    EXPECT_EQ(n.take("connectionschanged"), 0);

    // A dictionary without connections closes the gate, which was at outlet 3.
    t_dictionary *none = dictionary_new();
    object_method(x.get(), gensym("setdictionary"), none);
    EXPECT_EQ(open_of(x), 0);
    object_free(none);
}

TEST_F(GateTest, getconnections_describes_the_path)
{
    box_object x("gate", "4");
    t_dictionary *d = dictionary_new();
    object_method(x.get(), gensym("getconnections"), d);
    t_atom_long v = -1;
    const struct {
        const char *key;
        t_atom_long value;
    } keys[] = {{"numins", 1}, {"numouts", 4}, {"exclusive", 3}, {"offset", 1}, {"enablegain", 0}};
    for (const auto &k : keys) {
        ASSERT_EQ(dictionary_getlong(d, gensym(k.key), &v), ERR_NONE) << k.key;
        EXPECT_EQ(v, k.value) << k.key;
    }
    // A closed gate leaves the connections key out altogether instead of storing an empty list.
    EXPECT_EQ(dictionary_hasentry(d, gensym("connections")), 0);
    object_free(d);

    x.send(0, "int", {L(2)});
    d = dictionary_new();
    object_method(x.get(), gensym("getconnections"), d);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("connections"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    auto *entry = static_cast<t_dictionary *>(atom_getobj(av));
    ASSERT_EQ(dictionary_getlong(entry, gensym("in"), &v), ERR_NONE);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(dictionary_getlong(entry, gensym("out"), &v), ERR_NONE);
    // Open outlet 2 is reported as output 1, because entries count from 0.
    EXPECT_EQ(v, 1);
    double g = 0;
    ASSERT_EQ(dictionary_getfloat(entry, gensym("gain"), &g), ERR_NONE);
    EXPECT_EQ(g, 1.0);
    object_free(d);
}

TEST_F(GateTest, assistance_names_the_open_outlet)
{
    box_object x("gate", "2 2");
    char text[512];
    // The first number selects the side, 2 for outlets and 1 for inlets, and the second is the
    // index on that side, counted from 0.
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(0), text);
    EXPECT_STREQ(text, "Gate Output 1 (Currently Closed)");
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(1), text);
    EXPECT_STREQ(text, "Gate Output 2 (Currently Open)");
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(1), text);
    EXPECT_STREQ(text, " Incoming Gated Messages");
    for (long index : {0L, 1L}) {
        // Starting from 7, a value that inletinfo never writes here, proves that the method set
        // the flag for both inlets.
        char cold = 7;
        object_method(x.get(), gensym("inletinfo"), nullptr, reinterpret_cast<void *>(index), &cold);
        EXPECT_EQ(cold, index == 0 ? 1 : 0) << index;
    }
}

// The gate's outlets send a named array as the array itself: a receiver
// without an "array" method gets its values, not the name.
TEST_F(GateTest, a_named_array_passes_as_the_array)
{
    zov_test::named_array array({L(1), L(2)});
    ASSERT_NE(array.name(), nullptr);
    box_object x("gate", "1 1");
    x.send(1, "array", {S(array.name()->s_name)});
    EXPECT_EQ(box_object::take(), (strings{"out0 list i1 i2"}));
}

}
