/*
 * Checks which input of a switch box is open after messages, settings and connection dictionaries,
 * and what passes through it. Inlet 0 takes the control messages and the inputs are counted from
 * 1, with 0 meaning that all are closed. The connection messages count inputs from 0 instead, so
 * their input 1 is the box's input 2. open_of reads the state, box_object::take() returns and
 * clears the recorded output, and a notification counter shows which changes are announced.
 */
#include "objects/control/routing/switch.h"

#include "tests/objects/control/box_support.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"

#include <string>
#include <vector>

namespace {

using zov_test::box_object;
using zov_test::F;
using zov_test::L;
using zov_test::open_of;
using zov_test::S;
using strings = std::vector<std::string>;

class SwitchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        switch_initclass();
    }
    // Taking the output without looking at it discards what an earlier test left behind.
    void SetUp() override { box_object::take(); }
};

TEST_F(SwitchTest, sizes_and_first_input)
{
    // The inlet count is the number of inputs plus the control inlet. No arguments give two
    // inputs, a size of 1 is raised to two, and 200 is cut to 100, which also cuts the first input
    // 300 to 100. A negative first input leaves the switch closed.
    const struct {
        const char *args;
        long inlets;
        t_atom_long open;
    } cases[] = {{"", 3, 0}, {"3 2", 4, 2}, {"1", 3, 0}, {"200 300", 101, 100}, {"4 -3", 5, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        box_object x("switch", c.args);
        ASSERT_NE(x.get(), nullptr);
        EXPECT_EQ(x.inlets(), c.inlets);
        EXPECT_EQ(x.outlets(), 1);
        EXPECT_EQ(open_of(x), c.open);
    }
}

TEST_F(SwitchTest, only_the_open_input_passes)
{
    box_object x("switch", "3 2");
    x.send(1, "int", {L(1)});
    x.send(2, "int", {L(2)});
    x.send(3, "int", {L(3)});
    // This int goes to the control inlet and opens input 3. The bang at input 2 is therefore
    // dropped, although that input passed an int just before.
    x.send(0, "int", {L(3)});
    x.send(2, "bang");
    x.send(3, "float", {F(1.5)});
    EXPECT_EQ(box_object::take(), (strings{"out0 int i2", "out0 float d1.5"}));
}

// With two inputs, -2 opens input 2, and 9 is cut to 2, which is no change and so brings no
// notification. next wraps from 2 to 1, and from the closed state it opens 1.
TEST_F(SwitchTest, int_and_next_notify_only_on_change)
{
    box_object x("switch", "");
    zov_test::notification_counter n(x.get());
    const struct {
        bool next;
        t_atom_long value;
        t_atom_long open;
        long notified;
    } steps[] = {{false, -2, 2, 1}, {false, 9, 2, 0}, {true, 0, 1, 1}, {true, 0, 2, 1}, {false, 0, 0, 1},
                 {true, 0, 1, 1}, {false, 1, 1, 0}};
    for (const auto &s : steps) {
        SCOPED_TRACE(std::to_string(s.value));
        if (s.next)
            x.send(0, "next");
        else
            x.send(0, "int", {L(s.value)});
        EXPECT_EQ(n.take("connectionschanged"), s.notified);
        EXPECT_EQ(open_of(x), s.open);
    }
}

TEST_F(SwitchTest, set_and_setdictionary)
{
    box_object x("switch", "3");
    zov_test::notification_counter n(x.get());
    // The arguments are input, output and gain. The open input is the given one plus 1, so 1 opens
    // input 2 and -1 closes the switch; -4 becomes -3, whose size opens input 3.
    x.send(0, "set", {L(1), L(0), F(1.)});
    EXPECT_EQ(open_of(x), 2);
    x.send(0, "set", {L(1), L(1), F(1.)});
    EXPECT_EQ(open_of(x), 2);
    x.send(0, "set", {L(-1), L(0), F(1.)});
    EXPECT_EQ(open_of(x), 0);
    x.send(0, "set", {L(-4), L(0), F(1.)});
    EXPECT_EQ(open_of(x), 3);
    // A gain of 0 closes the switch even though the open input is 3 and the message names the
    // first.
    x.send(0, "set", {L(0), L(0), F(0.)});
    EXPECT_EQ(open_of(x), 0);

    t_dictionary *d = dictionary_new();
    t_dictionary *entry = dictionary_new();
    dictionary_appendlong(entry, gensym("in"), 1);
    dictionary_appendlong(entry, gensym("out"), 0);
    dictionary_appendfloat(entry, gensym("gain"), 1.);
    t_atom a;
    atom_setobj(&a, entry);
    // The array owns the entry through its flag and the dictionary owns the array, so freeing d
    // releases all three.
    dictionary_appendatomarray(d, gensym("connections"),
                               reinterpret_cast<t_object *>(atomarray_newflags(1, &a, ATOMARRAY_FLAG_OWNED)));
    object_method(x.get(), gensym("setdictionary"), d);
    EXPECT_EQ(open_of(x), 2);
    object_free(d);
    // The counter has been running since the start, so this covers every set above as well as
    // setdictionary: changes made by these messages are not announced.
    EXPECT_EQ(n.take("connectionschanged"), 0);

    d = dictionary_new();
    // The caller supplies the dictionary and the box fills it. numins leaves out the control
    // inlet, and the single connection reports the open input 2 as 1.
    object_method(x.get(), gensym("getconnections"), d);
    t_atom_long v = 0;
    ASSERT_EQ(dictionary_getlong(d, gensym("numins"), &v), ERR_NONE);
    EXPECT_EQ(v, 3);
    ASSERT_EQ(dictionary_getlong(d, gensym("numouts"), &v), ERR_NONE);
    EXPECT_EQ(v, 1);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("connections"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    ASSERT_EQ(dictionary_getlong(static_cast<t_dictionary *>(atom_getobj(av)), gensym("in"), &v), ERR_NONE);
    EXPECT_EQ(v, 1);
    object_free(d);
}

TEST_F(SwitchTest, assistance_names_the_open_input)
{
    box_object x("switch", "2 1");
    char text[512];
    // The first number selects the inlet side and the second the inlet, so input 1 is described by
    // index 1.
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(1), text);
    EXPECT_STREQ(text, "Switch Input 1 (Currently Open)");
    object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(2), text);
    EXPECT_STREQ(text, "Switch Input 2 (Currently Closed)");
}

// The outlet sends a named array as the array itself: a receiver without an
// "array" method gets its values, not the name.
TEST_F(SwitchTest, a_named_array_passes_as_the_array)
{
    zov_test::named_array array({L(1), L(2)});
    ASSERT_NE(array.name(), nullptr);
    box_object x("switch", "2 1");
    x.send(1, "array", {S(array.name()->s_name)});
    EXPECT_EQ(box_object::take(), (strings{"out0 list i1 i2"}));
}

}
