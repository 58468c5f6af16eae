/*
 * Tests pack as a row of typed slots, one per inlet. Input at any inlet fills slots from that one
 * rightwards, and input at the left one, except for set, also sends the row. A slot keeps the type
 * it was created with, so values are converted on the way in. The remaining tests cover other ways
 * to read the row: nth, send, preset and the assistance text.
 */
#include "objects/control/routing/list_objects.h"

#include "support/console_capture.h"
#include "support/control_box.h"
#include "zov/binbuf.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

class PackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        pack_initclass();
    }
    void SetUp() override { g_received.clear(); }
};

TEST_F(PackTest, the_left_inlet_stores_and_sends_the_list)
{
    control_box b("pack", {L(0), F(0.5), S("s")});
    ASSERT_TRUE(b);
    EXPECT_EQ(inlet_count(b.get()), 3);
    b.send("int", {L(7)});
    // The first slot is an int, so 2.9 is stored as 2.
    b.send("float", {F(2.9)});
    EXPECT_EQ(control_box::take(), (lines{"o0 list i7 d0.5 s:s", "o0 list i2 d0.5 s:s"}));
}

TEST_F(PackTest, elements_keep_their_types)
{
    // The letters i, f and s declare an empty slot of a type, while sym is itself a starting
    // value. The int 3 turns into a float in slot 1, and the float 1.5 leaves the symbol slot
    // empty.
    control_box b("pack", {S("i"), S("f"), S("s"), S("sym")});
    b.send(1, "int", {L(3)});
    b.send(2, "float", {F(1.5)});
    b.send(3, "symbol", {S("x")});
    b.send("float", {F(9.9)});
    EXPECT_EQ(control_box::take(), lines{"o0 list i9 d3 s: s:x"});
    // A symbol has no numeric value, so both number slots drop to 0.
    b.send(1, "symbol", {S("y")});
    b.send("symbol", {S("z")});
    EXPECT_EQ(control_box::take(), lines{"o0 list i0 d0 s: s:x"});
}

TEST_F(PackTest, a_symbol_first_element_becomes_the_selector)
{
    // With a symbol in front, the row goes out as the message foo 0 instead of a list.
    control_box b("pack", {S("s"), L(0)});
    b.send("symbol", {S("foo")});
    EXPECT_EQ(control_box::take(), lines{"o0 foo i0"});
}

TEST_F(PackTest, lists_and_messages_fill_from_their_inlet)
{
    control_box b("list", {L(1), L(2), L(3)});
    ASSERT_TRUE(b);
    // The selector counts as an element: foo falls on an int slot and stores 0, 9 goes into the
    // last slot, and 8 has no slot left.
    b.send(1, "foo", {L(9), L(8)});
    EXPECT_EQ(control_box::take(), lines{});
    b.send("bang");
    EXPECT_EQ(control_box::take(), lines{"o0 list i1 i0 i9"});
    b.send(1, "list", {L(5), L(6), L(7)});
    // A bang at a right inlet neither sends nor stores, as the 5 in the next output shows.
    b.send(1, "bang");
    EXPECT_EQ(control_box::take(), lines{});
    b.send("list", {L(4)});
    EXPECT_EQ(control_box::take(), lines{"o0 list i4 i5 i6"});
    // The selector bar becomes 0 in slot 0 and 1 goes into slot 1, while slot 2 keeps its 6.
    b.send("bar", {L(1)});
    EXPECT_EQ(control_box::take(), lines{"o0 list i0 i1 i6"});
}

TEST_F(PackTest, set_never_sends)
{
    control_box b("pack", {L(0), L(0)});
    b.send("set", {L(3), L(4)});
    EXPECT_EQ(control_box::take(), lines{});
    b.send("bang");
    EXPECT_EQ(control_box::take(), lines{"o0 list i3 i4"});
    control_box none("pack");
    EXPECT_EQ(inlet_count(none.get()), 2);
    none.send("bang");
    EXPECT_EQ(control_box::take(), lines{"o0 list i0 i0"});
}

TEST_F(PackTest, nth_sends_one_element_in_range)
{
    control_box b("pack", {L(1), F(2.5), S("x")});
    // Elements count from 1, so 0 and 4 send nothing. The symbol goes out as a bare message.
    for (long n : {0L, 1L, 2L, 3L, 4L})
        b.send("nth", {L(n)});
    EXPECT_EQ(control_box::take(), (lines{"o0 int i1", "o0 float d2.5", "o0 x"}));
}

TEST_F(PackTest, send_addresses_the_object_bound_to_the_name)
{
    named_receiver target("pack_test_target");
    control_box b("pack", {L(1), L(2)});
    b.send("send", {S("pack_test_target")});
    // A name with nothing bound to it is ignored quietly, whereas a number or a missing name is
    // reported on the console.
    b.send("send", {S("pack_test_nobody")});
    control_box s("pack", {S("go"), L(2)});
    s.send("send", {S("pack_test_target")});
    EXPECT_EQ(control_box::take(), (lines{"pack_test_target list i1 i2", "pack_test_target go i2"}));

    console_capture console;
    b.send("send", {L(3)});
    b.send("send");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"missing or incorrect arguments to send",
                                                         "missing or incorrect arguments to send"}));
}

TEST_F(PackTest, preset_appends_one_record_while_a_preset_is_stored)
{
    control_box b("pack", {L(1), S("x")});
    t_binbuf *buf = binbuf_new();
    t_symbol *preset = gensym("_preset");
    // The buffer must be bound to the symbol during the call, since that is where the object looks
    // for it.
    preset->s_thing = buf;
    object_method(b.get(), gensym("preset"));
    preset->s_thing = nullptr;
    long type = 0, stuff = 0;
    t_atom a;
    std::vector<t_atom> got;
    while (!binbuf_getatom(buf, &type, &stuff, &a))
        got.push_back(a);
    // Two elements make six atoms: the object, its class name, the word list, both values and a
    // closing semicolon.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].a_w.w_obj, b.get());
    EXPECT_EQ(atoms_text_of(4, got.data() + 1), "s:pack s:list i1 s:x");
    EXPECT_EQ(got[5].a_type, ATOM_SEMICOLON);
    object_free(buf);
}

TEST_F(PackTest, assistance_names_each_element_type)
{
    control_box b("pack", {L(1), F(2.5), S("x")});
    char text[512];
    object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1L), nullptr, text);
    EXPECT_STREQ(text, "int to be Element 1 In List, Causes Output");
    object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(1L), reinterpret_cast<void *>(2L),
                  text);
    EXPECT_STREQ(text, "symbol to be Element 3 In List");
    object_method(b.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2L), nullptr, text);
    EXPECT_STREQ(text, "Combined list from Inputs");
}

}
