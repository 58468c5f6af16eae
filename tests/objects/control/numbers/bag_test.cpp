/*
 * Tests a collection of numbers that is filled by value and flag pairs and read back through its
 * outlet or a named receiver. Bang sends the newest value first, while cut takes out the oldest.
 * The last test connects a receiver that clears the bag from inside its own output, so the bag
 * changes while bang is still running.
 */
#include "tests/objects/control/small_support.h"

namespace {

using zov_test::box_object;
using zov_test::F;
using zov_test::L;
using zov_test::S;
using zov_test::strings;

class BagTest : public zov_test::small_object_test {};

// Delivers value and flag as one list to the left inlet; a flag of 1 adds the value.
void list(const box_object &x, t_atom_long value, t_atom_long flag)
{
    t_atom av[2] = {L(value), L(flag)};
    stdlist(x.get(), gensym("list"), 2, av);
}

TEST_F(BagTest, lists_add_and_remove_with_or_without_duplicates)
{
    box_object unique("bag", "");
    // Without an argument a repeated value is held once, so two 4s and a 7 come back as 7, 4.
    list(unique, 4, 1);
    list(unique, 4, 1);
    list(unique, 7, 1);
    unique.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i7", "out0 int i4"}));

    box_object dups("bag", "any");
    list(dups, 4, 1);
    list(dups, 4, 1);
    dups.send(0, "length");
    // A 0 at the right inlet makes the following plain numbers remove. 4.9 is truncated to 4 and
    // takes away one of the two copies; 9 is absent and changes nothing.
    dups.send(1, "int", {L(0)});
    dups.send(0, "float", {F(4.9)});
    dups.send(0, "int", {L(9)});
    dups.send(0, "length");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i2", "out0 int i1"}));
}

TEST_F(BagTest, cut_clear_and_send)
{
    box_object x("bag", "");
    for (t_atom_long v : {1, 2, 3})
        list(x, v, 1);
    x.send(0, "cut");
    x.send(0, "bang");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i1", "out0 int i3", "out0 int i2"}));

    zov_test::named_receiver to("bag_test_to");
    x.send(0, "send", {S("bag_test_to")});
    x.send(0, "send", {S("bag_test_to"), S("length")});
    // Neither an unknown word after the receiver's name nor a name without a receiver sends
    // anything, so the three recorded messages come from the first two sends.
    x.send(0, "send", {S("bag_test_to"), S("other")});
    x.send(0, "send", {S("bag_test_nobody")});
    EXPECT_EQ(box_object::take(), (strings{"bag_test_to int i3", "bag_test_to int i2", "bag_test_to int i2"}));

    zov_test::console_capture console;
    x.send(0, "send", {L(1)});
    EXPECT_EQ(console.texts(), (strings{"missing or incorrect arguments to send"}));
    x.send(0, "clear");
    // Cut and bang on an empty bag are silent.
    x.send(0, "cut");
    x.send(0, "bang");
    EXPECT_TRUE(box_object::take().empty());
}

// A receiver that empties the bag while it is being sent.
struct clearer_ob {
    t_object ob;
    void *bag;
};

// Runs inside the bag's outlet call, so the clear lands before bang has sent its remaining values.
void *clearer_int(clearer_ob *x, t_atom_long)
{
    typedmess(x->bag, gensym("clear"), 0, nullptr);
    return nullptr;
}

TEST_F(BagTest, bang_survives_a_receiver_that_changes_the_bag)
{
    // The static initialiser registers the class once, however often the test body runs.
    static t_class *c = [] {
        t_class *k = class_new("bag_test_clearer", nullptr, nullptr, sizeof(clearer_ob), nullptr, 0);
        class_addmethod(k, zov_test::as_method(clearer_int), "int", ATOM_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    box_object x("bag", "");
    for (t_atom_long v : {1, 2, 3})
        list(x, v, 1);
    auto *clearer = static_cast<clearer_ob *>(object_alloc(c));
    clearer->bag = x.get();
    outlet_add(outlet_nth(x.get(), 0), clearer);
    x.send(0, "bang");
    // All three values arrive although the bag was emptied during the first send; a bang walking
    // the live contents could stop early or touch freed entries.
    EXPECT_EQ(box_object::take(), (strings{"out0 int i3", "out0 int i2", "out0 int i1"}));
    x.send(0, "length");
    EXPECT_EQ(box_object::take(), (strings{"out0 int i0"}));
    // Disconnect before freeing, or the outlet would keep a pointer to a dead object.
    outlet_rm(outlet_nth(x.get(), 0), clearer);
    object_free(clearer);
}

}
