/*
 * Drives patch cords through the patcher's connect and fasten messages and through cord
 * dictionaries, then checks the cord list, the order in which an outlet sends and what reaches the
 * boxes. The fixture registers two box classes, and its helpers pack ports into atoms, look cords
 * up by list index and send numbers from an outlet. The test boxes record messages and connection
 * updates, which is how a test tells a cord that carries messages from one that is merely listed.
 * Refusals show in the return value, the console texts and the number of cords left.
 */
#include "patcher/cords/jpatchline.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/outlet.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/boxcolor.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/json.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::console_capture;
using zov_test::patcher_fixture;
using zov_test::test_box;

t_symbol *s(const char *text)
{
    return gensym(text);
}

class jpatchline_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two inlets (the first is the box itself) and two outlets.
        zov_test::test_box_class("cordbox", JBOX_DRAWFIRSTIN, 1, 2);
        // The type int of this outlet is what the test of outlet types reads back.
        zov_test::test_box_class("typedcordbox", JBOX_DRAWFIRSTIN, 1, 1, "int");
    }

    // An id is passed where a cord dictionary has to name the box; without one the dictionary
    // holds the rectangle alone.
    test_box *box_at(double x, double y, const char *id = nullptr, const char *cls = "cordbox")
    {
        std::string rect = std::to_string(x) + " " + std::to_string(y) + " 50 20";
        std::vector<std::pair<std::string, std::string>> entries{{"patching_rect", rect}};
        if (id)
            entries.push_back({"id", id});
        return reinterpret_cast<test_box *>(p.make(cls, box_dictionary(entries)));
    }

    // Sends connect as a typed message and turns the result back into a number: 0 when a cord was
    // made, -1 when it was refused.
    long connect(std::vector<t_atom> args)
    {
        return reinterpret_cast<t_atom_long>(
            object_method_typed_imp(p.patcher(), "connect", static_cast<long>(args.size()), args.data()));
    }

    // Looks the method up by name and calls it with the typed signature, so the caller gets the
    // method's own return value, widened to a pointer.
    static void *object_method_typed_imp(t_object *x, const char *sel, long ac, t_atom *av)
    {
        method m = zgetfn(x, gensym(sel));
        return reinterpret_cast<void *>(
            fn_cast<long (*)(t_object *, t_symbol *, long, t_atom *)>(m)(x, gensym(sel), ac, av));
    }

    // Packs source box, outlet, destination box and inlet in the order connect reads them, with
    // ports counted from 0.
    static std::vector<t_atom> args(t_object *src, long out, t_object *dst, long in)
    {
        std::vector<t_atom> a(4);
        atom_setobj(&a[0], src);
        atom_setlong(&a[1], out);
        atom_setobj(&a[2], dst);
        atom_setlong(&a[3], in);
        return a;
    }

    long lines() const { return static_cast<long>(linklist_getsize(p.record()->p_lines)); }

    // A new cord goes in at the front of p_lines, so cord(0) is the one made last.
    t_jpatchline *cord(long index) const
    {
        return jpatchline_cast(static_cast<t_object *>(linklist_getindex(p.record()->p_lines, index)));
    }

    static void send(test_box *b, long outlet, t_atom_long n) { outlet_int(outlet_nth(b, outlet), n); }

    // Makes a cord from the patcher and a dictionary naming its ends, and returns null when the
    // cord is refused. The dictionary is freed here in either case, so a caller must not use it
    // afterwards.
    t_object *dictionary_cord(t_dictionary *line)
    {
        t_atom av[2];
        atom_setobj(av, p.patcher());
        atom_setobj(av + 1, line);
        auto *c = static_cast<t_object *>(object_new_typed(_sym_nobox, s("jpatchline"), 2, av));
        object_free(line);
        return c;
    }

    patcher_fixture p{1};
};

TEST_F(jpatchline_test, connect_carries_messages_and_refuses_a_duplicate_silently)
{
    test_box *a = box_at(10, 10), *b = box_at(10, 100);
    ASSERT_EQ(connect(args(&a->box.b_ob, 0, &b->box.b_ob, 1)), 0);
    console_capture console;
    // The same ports again. The update lists checked below still hold one entry each, so the
    // refused duplicate told neither box anything.
    EXPECT_EQ(connect(args(&a->box.b_ob, 0, &b->box.b_ob, 1)), -1);
    EXPECT_TRUE(console.texts().empty());
    EXPECT_EQ(lines(), 1);
    send(a, 0, 5);
    EXPECT_EQ(*b->received, std::vector<std::string>{"int i5"});
    // Both ends record the same words: 1 for connected, then outlet 0 and inlet 1. A connection
    // that is cut records a leading 0 instead.
    EXPECT_EQ(*a->updates, std::vector<std::string>{"1 0 1"});
    EXPECT_EQ(*b->updates, std::vector<std::string>{"1 0 1"});
    EXPECT_EQ(p.record()->p_lastline, &cord(0)->l_ob);
}

TEST_F(jpatchline_test, connect_reads_positions_in_the_box_list_and_the_fifth_argument)
{
    test_box *a = box_at(10, 10);
    test_box *b = box_at(10, 100);
    // 0 is the newest box (b), 1 the one before it (a).
    std::vector<t_atom> av(5);
    atom_setlong(&av[0], 1);
    atom_setlong(&av[1], 0);
    atom_setlong(&av[2], 0);
    atom_setlong(&av[3], 0);
    // A fifth argument of -1 makes the cord hidden.
    atom_setlong(&av[4], -1);
    ASSERT_EQ(connect(av), 0);
    EXPECT_EQ(cord(0)->l_box1, &a->box.b_ob);
    EXPECT_EQ(cord(0)->l_box2, &b->box.b_ob);
    EXPECT_EQ(cord(0)->l_hidden, 1);
    // Outlet 1 in place of 0 keeps this from being a duplicate of the first cord.
    atom_setlong(&av[1], 1);
    // A positive fifth argument picks a box colour, counted from one: 3 gives colour index 2, and
    // the cord stays visible.
    atom_setlong(&av[4], 3);
    ASSERT_EQ(connect(av), 0);
    t_jrgba expected;
    set_jrgba_from_boxcolor_index(2, &expected);
    t_jrgba c;
    jpatchline_getcolor(cord(0), &c);
    EXPECT_EQ(c.red, expected.red);
    EXPECT_EQ(cord(0)->l_hidden, 0);

    console_capture console;
    // Three atoms are one short of naming both ends. Unlike a duplicate, this refusal posts a
    // text.
    std::vector<t_atom> bad(3);
    atom_setlong(&bad[0], 0);
    atom_setlong(&bad[1], 0);
    atom_setlong(&bad[2], 0);
    EXPECT_EQ(connect(bad), -1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"patcher: connect: invalid arguments"});
}

TEST_F(jpatchline_test, refused_cords_post_the_failure_table_texts)
{
    test_box *a = box_at(10, 10, "obj-10"), *b = box_at(10, 100, "obj-20");
    // The ends of one refused cord and the console line it must cause; a null text means that it
    // is refused without a word.
    struct row {
        const char *source;
        const char *destination;
        const char *text;
    } rows[] = {
        {"obj-10 5", "obj-20 0", "patchcord outlet out of range: deleting patchcord"},
        {"obj-10 0", "obj-20 7", "patchcord inlet out of range: deleting patchcord"},
        {"nobody 0", "obj-20 0", "patchcord source not found: deleting patchcord"},
        {"obj-10 0", "nobody 0", "patchcord destination not found: deleting patchcord"},
        {"obj-10 -1", "obj-20 0", nullptr},
    };
    // A cordbox has outlets 0 and 1 and inlets 0 and 1, so outlet 5 and inlet 7 are out of range,
    // while the nobody rows fail at finding the box. The capture is made anew for each row, so it
    // holds that row's texts alone.
    for (const row &r : rows) {
        console_capture console;
        EXPECT_EQ(dictionary_cord(box_dictionary({{"source", r.source}, {"destination", r.destination}})), nullptr)
            << r.source << " " << r.destination;
        std::vector<std::string> expected;
        // The row with outlet -1 makes no cord and posts nothing, so its expected list stays
        // empty.
        if (r.text)
            expected.push_back(r.text);
        EXPECT_EQ(console.texts(), expected) << r.source << " " << r.destination;
    }
    EXPECT_EQ(lines(), 0);
    // Both boxes stayed without updates, so these cords were turned down before either end was
    // told of a connection.
    EXPECT_TRUE(a->updates->empty());
    EXPECT_TRUE(b->updates->empty());
    console_capture console;
    t_atom none;
    atom_setlong(&none, 0);
    EXPECT_EQ(object_new_typed(_sym_nobox, s("jpatchline"), 1, &none), nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"jpatchline_new: missing patcher"});
}

// A document may hold any value where a cord names its ends: an object that
// is no box of the patcher names none.
TEST_F(jpatchline_test, a_cord_end_given_as_an_object_must_be_a_box_of_the_patcher)
{
    box_at(10, 100, "obj-20");
    // This patcher is declared outside the loop because the second round refers to its box without
    // owning it.
    patcher_fixture other;
    t_jbox *elsewhere = other.make_at("cordbox", 10, 10);
    // The cord's dictionary owns a dictionary among its values; a box stays the other patcher's.
    const char *whats[] = {"a dictionary", "another patcher's box"};
    for (const char *what : whats) {
        SCOPED_TRACE(what);
        // Compares pointers, not text: what is a copy of an element of whats, so this is true in
        // the second round.
        const bool box = what == whats[1];
        t_dictionary *d = dictionary_new();
        t_atom source[2];
        atom_setobj(source, box ? static_cast<void *>(&elsewhere->b_ob) : static_cast<void *>(dictionary_new()));
        atom_setlong(source + 1, 0);
        // dictionary_cord frees d together with the values d owns. CONTAINER_FLAG_REF keeps the
        // box out of that; without it the other patcher would be left holding a freed box.
        if (box)
            dictionary_appendatoms_flags(d, s("source"), 2, source, CONTAINER_FLAG_REF);
        else
            dictionary_appendatoms(d, s("source"), 2, source);
        // The destination is a real box of this patcher with a valid inlet, so the source alone
        // can cause the refusal.
        t_atom destination[2];
        atom_setsym(destination, s("obj-20"));
        atom_setlong(destination + 1, 0);
        dictionary_appendatoms(d, s("destination"), 2, destination);
        console_capture console;
        EXPECT_EQ(dictionary_cord(d), nullptr);
        EXPECT_EQ(console.texts(), std::vector<std::string>{"patchcord source not found: deleting patchcord"});
    }
    EXPECT_EQ(lines(), 0);
}

TEST_F(jpatchline_test, a_refused_connection_names_the_ports_from_one)
{
    test_box *a = box_at(10, 10, nullptr, "typedcordbox");
    test_box *b = box_at(10, 100, nullptr, "typedcordbox");
    // Both ports exist and are free; it is the destination box that turns the connection down.
    b->refuse = 1;
    console_capture console;
    EXPECT_EQ(connect(args(&a->box.b_ob, 0, &b->box.b_ob, 0)), -1);
    auto texts = console.texts();
    ASSERT_FALSE(texts.empty());
    // Outlet 0 and inlet 0 are printed as 1 and 1. Comparing the last text leaves room for others
    // posted before it.
    EXPECT_EQ(texts.back(), "error connecting outlet 1 to typedcordbox inlet 1");
    EXPECT_EQ(lines(), 0);
}

TEST_F(jpatchline_test, an_outlet_sends_to_the_rightmost_destination_first)
{
    test_box *a = box_at(10, 10);
    test_box *left = box_at(50, 100), *right = box_at(200, 100);
    std::vector<std::string> order;
    ASSERT_EQ(connect(args(&a->box.b_ob, 0, &left->box.b_ob, 0)), 0);
    ASSERT_EQ(connect(args(&a->box.b_ob, 0, &right->box.b_ob, 0)), 0);
    void *outlet = outlet_nth(a, 0);
    // Order 0 is the destination that is sent to first. right is at x 200 and left at x 50, so
    // right gets 0 and left gets 1.
    EXPECT_EQ(outlet_getorder(outlet, right), 0);
    EXPECT_EQ(outlet_getorder(outlet, left), 1);

    // Written with their positions once an outlet has two connections.
    for (long i = 0; i < 2; ++i) {
        t_dictionary *d = dictionary_new();
        jpatchline_appendtodictionary(cord(i), d);
        t_atom_long order_written = -1;
        EXPECT_EQ(dictionary_getlong(d, s("order"), &order_written), ERR_NONE);
        // The expected number follows from the cord's destination, so the check does not depend on
        // where the cord sits in the list.
        EXPECT_EQ(order_written, cord(i)->l_box2 == &right->box.b_ob ? 0 : 1);
        object_free(d);
    }
}

TEST_F(jpatchline_test, a_plain_cord_writes_its_two_ends_only)
{
    test_box *a = box_at(10, 10, "obj-3"), *b = box_at(10, 100, "obj-7");
    ASSERT_EQ(connect(args(&a->box.b_ob, 0, &b->box.b_ob, 1)), 0);
    t_dictionary *d = dictionary_new();
    jpatchline_appendtodictionary(cord(0), d);
    long n = 0;
    t_symbol **keys = nullptr;
    // The keys are read in their stored order, so the comparison below covers the order as well as
    // the names. The outlet has a single connection, hence no order key, and a cord with default
    // settings adds no keys for them.
    dictionary_getkeys_ordered(d, &n, &keys);
    std::vector<std::string> names;
    for (long i = 0; i < n; ++i)
        names.push_back(keys[i]->s_name);
    dictionary_freekeys(d, n, keys);
    EXPECT_EQ(names, (std::vector<std::string>{"source", "destination"}));
    long ac = 0;
    t_atom *av = nullptr;
    dictionary_getatoms(d, s("destination"), &ac, &av);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(av), s("obj-7"));
    EXPECT_EQ(atom_getlong(av + 1), 1);

    // The same dictionary makes the cord again, found by scripting name too.
    object_free(cord(0));
    // The dictionary below names the destination target where the saved one held obj-7, while the
    // source still goes by its id. The first cord had to be freed before this, because an outlet
    // refuses a second connection to the same inlet.
    jbox_setname(&b->box, s("target"));
    object_free(d);
    t_object *again = dictionary_cord(box_dictionary({{"source", "obj-3 0"}, {"destination", "target 1"}}));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cord(0)->l_box2, &b->box.b_ob);
}

TEST_F(jpatchline_test, disabled_cords_stay_plugged_and_come_back_first)
{
    test_box *a = box_at(10, 10);
    test_box *left = box_at(50, 100), *right = box_at(200, 100);
    ASSERT_EQ(connect(args(&a->box.b_ob, 0, &left->box.b_ob, 0)), 0);
    t_object *tocut = &cord(0)->l_ob;
    ASSERT_EQ(connect(args(&a->box.b_ob, 0, &right->box.b_ob, 0)), 0);
    // Drops the update that came from connecting, so what is left below was caused by disabling.
    left->updates->clear();

    // Disabling twice must cut the connection once: the second call adds no further update.
    for (int i = 0; i < 2; ++i)
        object_attr_setlong(tocut, s("disabled"), 1);
    EXPECT_EQ(*left->updates, std::vector<std::string>{"0 0 0"});
    // The cord still counts as plugged although its outlet has stopped sending through it.
    EXPECT_EQ(jpatchline_cast(tocut)->l_plugged, 1);
    send(a, 0, 1);
    EXPECT_TRUE(left->received->empty());
    EXPECT_EQ(*right->received, std::vector<std::string>{"int i1"});

    object_attr_setlong(tocut, s("disabled"), 0);
    // Before the cut, right was first because it lies further right. Enabling the cord puts left
    // at the front with order 0 in spite of its position, since the connection is added back
    // without sorting.
    EXPECT_EQ(outlet_getorder(outlet_nth(a, 0), left), 0);
    send(a, 0, 2);
    EXPECT_EQ(*left->received, std::vector<std::string>{"int i2"});
}

TEST_F(jpatchline_test, a_disabled_cord_still_counts_as_the_duplicate)
{
    test_box *a = box_at(10, 10), *b = box_at(10, 100);
    ASSERT_EQ(connect(args(&a->box.b_ob, 0, &b->box.b_ob, 1)), 0);
    t_object *first = &cord(0)->l_ob;
    object_attr_setlong(first, s("disabled"), 1);
    EXPECT_EQ(connect(args(&a->box.b_ob, 0, &b->box.b_ob, 1)), -1) << "its outlet no longer lists it";
    EXPECT_EQ(lines(), 1);

    // The cord is enabled and cut once more, then freed while disabled. Nothing of it may stay
    // behind as the duplicate, or the connect that follows would be refused.
    object_attr_setlong(first, s("disabled"), 0);
    object_attr_setlong(first, s("disabled"), 1);
    object_free(first);
    ASSERT_EQ(connect(args(&a->box.b_ob, 0, &b->box.b_ob, 1)), 0);
    EXPECT_EQ(connect(args(&a->box.b_ob, 0, &b->box.b_ob, 1)), -1);
    EXPECT_EQ(lines(), 1);
    // One entry in the received list shows that the ends are joined by a single connection after
    // all this.
    send(a, 0, 3);
    EXPECT_EQ(*b->received, std::vector<std::string>{"int i3"});
}

TEST_F(jpatchline_test, a_connection_made_without_a_cord_is_refused_by_the_outlet_not_as_a_duplicate)
{
    test_box *a = box_at(10, 10), *b = box_at(10, 100);
    void *outlet = jbox_getoutlet(&a->box, 0), *inlet = jbox_getinlet(&b->box, 0);
    // outlet_add joins the ports directly and puts no cord in the patcher's list, so the search
    // for a duplicate finds nothing and the attempt gets as far as the outlet.
    ASSERT_EQ(outlet_add(outlet, inlet), 0);
    // The cord is tried, and its outlet refuses the second connection aloud.
    console_capture console;
    EXPECT_EQ(connect(args(&a->box.b_ob, 0, &b->box.b_ob, 0)), -1);
    EXPECT_EQ(console.texts(),
              (std::vector<std::string>{"outlet already connected", "error connecting outlet 1 to cordbox inlet 1"}));
    EXPECT_EQ(lines(), 0);
    // No cord owns this connection, so no cord will undo it; the test removes it before the boxes
    // go.
    outlet_rm(outlet, inlet);
}

TEST_F(jpatchline_test, freeing_a_box_or_a_port_frees_only_their_cords)
{
    test_box *a = box_at(10, 10), *b = box_at(10, 100), *c = box_at(100, 100);
    // Three cords: outlet 0 of a to b, outlet 1 of a to inlet 0 of c, and outlet 0 of b to inlet 1
    // of c.
    ASSERT_EQ(connect(args(&a->box.b_ob, 0, &b->box.b_ob, 0)), 0);
    ASSERT_EQ(connect(args(&a->box.b_ob, 1, &c->box.b_ob, 0)), 0);
    ASSERT_EQ(connect(args(&b->box.b_ob, 0, &c->box.b_ob, 1)), 0);
    // The second argument picks the side, 1 for outlets and 0 for inlets, and the third the port.
    // This asks about outlet 1 of a, and the last such check about inlet 1 of c.
    EXPECT_EQ(jbox_io_isconnected(&a->box, 1, 1), 1);
    // Passing an outlet narrows the message to the cords on that port, so one of the three goes:
    // the cord from a to c.
    object_method(p.patcher(), s("freelinesconnectedto"), a, nullptr, outlet_nth(a, 1));
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(jbox_io_isconnected(&a->box, 1, 1), 0);
    EXPECT_EQ(jbox_io_isconnected(&c->box, 0, 1), 1);
    // The two cords left both touch b, one at each end, so freeing b empties the list.
    object_free(b);
    EXPECT_EQ(lines(), 0);
    send(a, 0, 1);
    EXPECT_TRUE(c->received->empty());
}

TEST_F(jpatchline_test, lcolor_and_fasten_act_on_the_last_cord)
{
    test_box *a = box_at(10, 10), *b = box_at(10, 100);
    // No cord exists yet, so there is no last cord to colour and the message must have no effect.
    object_method(p.patcher(), s("lcolor"), reinterpret_cast<void *>(1));
    EXPECT_EQ(lines(), 0);
    std::vector<t_atom> av = args(&a->box.b_ob, 0, &b->box.b_ob, 0);
    // Five numbers follow the four that name the ports, nine atoms in all. They give the midpoints
    // (20, 30) and (40, 50), and the unpaired 60 is dropped.
    for (long v : {20, 30, 40, 50, 60})
        av.push_back([v] {
            t_atom x;
            atom_setlong(&x, v);
            return x;
        }());
    ASSERT_EQ(reinterpret_cast<t_atom_long>(object_method_typed_imp(p.patcher(), "fasten", 9, av.data())), 0);
    EXPECT_EQ(cord(0)->l_trail->count, 2);
    EXPECT_EQ(cord(0)->l_trail->points[1].y, 50);
    // The cord that fasten made is now the last one, so it takes the colour and is marked as
    // having its own.
    object_method(p.patcher(), s("lcolor"), reinterpret_cast<void *>(1));
    t_jrgba c;
    jpatchline_getcolor(cord(0), &c);
    EXPECT_EQ(c.red, 0.6667);
    EXPECT_EQ(c.alpha, 1.0);
    EXPECT_EQ(cord(0)->l_owncolor, 1);
}

TEST_F(jpatchline_test, cords_of_an_export_patcher_carry_nothing)
{
    // The namespace is set before the cord is made. connect still succeeds and the cord is listed,
    // but the number sent below does not arrive.
    p.record()->p_classnamespace = s("pexo");
    test_box *a = box_at(10, 10), *b = box_at(10, 100);
    ASSERT_EQ(connect(args(&a->box.b_ob, 0, &b->box.b_ob, 0)), 0);
    send(a, 0, 1);
    EXPECT_TRUE(b->received->empty());
    EXPECT_EQ(lines(), 1);
}

TEST_F(jpatchline_test, completing_a_pending_cord)
{
    test_box *a = box_at(10, 10), *b = box_at(10, 100);
    // Patcher, source box and outlet number make a pending cord. The constructor tells this form
    // from the one with a dictionary, which has two arguments.
    t_atom av[3];
    atom_setobj(av, p.patcher());
    atom_setobj(av + 1, a);
    atom_setlong(av + 2, 0);
    auto *pending = static_cast<t_object *>(object_new_typed(_sym_nobox, s("jpatchline"), 3, av));
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(object_attr_getlong(pending, s("pending")), 1);
    console_capture console;
    // Without a destination box the call fails with -1 and leaves the cord pending, so the next
    // call can still complete it.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(pending, s("completeconnection"), nullptr, nullptr)), -1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"jpatchline_completeeconnection: not enough information."});
    // The inlet number travels in a pointer argument, and the result 0 for success reads as null.
    EXPECT_EQ(object_method(pending, s("completeconnection"), b, reinterpret_cast<void *>(1)), nullptr);
    send(a, 0, 3);
    EXPECT_EQ(b->received->size(), 1u);
    console.clear();
    // A cord can be completed once. Asking for inlet 0 when inlet 1 is taken is refused as well,
    // with a text of its own.
    EXPECT_EQ(jpatchline_completeconnection(jpatchline_cast(pending), &b->box.b_ob, 0), -1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"jpatchline_completeconnection: connection already completed."});
}

// A cord as a patcher file holds it: ends as the reader's string objects,
// each saved key applied to the cord, the ends found through the box ids.
TEST_F(jpatchline_test, a_read_cord_dictionary_applies_each_saved_key)
{
    // extra is spliced into the JSON text after the two ends, which is why it begins with a comma
    // unless it is empty. check looks at the cord that results.
    struct row {
        const char *extra;
        void (*check)(const t_jpatchline *);
    } rows[] = {
        {"", [](const t_jpatchline *l) {
             EXPECT_EQ(l->l_hidden, 0);
             EXPECT_EQ(l->l_disabled, 0);
             EXPECT_EQ(l->l_owncolor, 0);
             // A cord without midpoints may have no trail or an empty one; both are accepted.
             EXPECT_TRUE(!l->l_trail || l->l_trail->count == 0);
         }},
        {", \"hidden\" : 1", [](const t_jpatchline *l) { EXPECT_EQ(l->l_hidden, 1); }},
        {", \"disabled\" : 1", [](const t_jpatchline *l) { EXPECT_EQ(l->l_disabled, 1); }},
        {", \"color\" : [ 0.25, 0.5, 0.75, 1.0 ]",
         [](const t_jpatchline *l) {
             EXPECT_EQ(l->l_owncolor, 1);
             EXPECT_DOUBLE_EQ(l->l_patchlinecolor.green, 0.5);
         }},
        {", \"midpoints\" : [ 40.0, 50.0, 40.0, 80.0 ]",
         [](const t_jpatchline *l) {
             // A failed ASSERT leaves just this lambda, so the loop still frees the cord
             // afterwards.
             ASSERT_NE(l->l_trail, nullptr);
             EXPECT_EQ(l->l_trail->count, 2);
         }},
    };
    test_box *a = box_at(10, 10, "obj-3"), *b = box_at(10, 100, "obj-7");
    for (const row &r : rows) {
        std::string text = std::string("{ \"source\" : [ \"obj-3\", 0 ], \"destination\" : [ \"obj-7\", 1 ]") +
                           r.extra + " }";
        t_jsonreader *reader = jsonreader_new();
        t_atom parsed;
        // The atom holds a null object before parsing, so a reader that stores nothing shows as a
        // null line below.
        atom_setobj(&parsed, nullptr);
        jsonreader_parse_len(reader, text.c_str(), static_cast<long>(text.size()), &parsed);
        object_free(reader);
        auto *line = static_cast<t_dictionary *>(atom_getobj(&parsed));
        ASSERT_NE(line, nullptr) << text;
        ASSERT_NE(dictionary_cord(line), nullptr) << text;
        t_jpatchline *l = cord(0);
        ASSERT_NE(l, nullptr) << text;
        EXPECT_EQ(l->l_box1, &a->box.b_ob) << text;
        EXPECT_EQ(l->l_box2, &b->box.b_ob) << text;
        EXPECT_EQ(l->l_inletnum, 1) << text;
        r.check(l);
        // The rows share the same two ends, so each cord has to go before the next is made, and
        // cord(0) is then that row's own.
        object_free(l);
    }
}

}

namespace {

TEST_F(jpatchline_test, outlet_types_by_number_through_a_chained_inlet)
{
    test_box *a = box_at(10, 10), *sub = box_at(100, 10);
    test_box *b = box_at(10, 100), *c = box_at(100, 100, nullptr, "typedcordbox");
    // The three values that outlet_gets2_nth writes: the box that owns the outlet, the outlet's
    // type and its number. The defaulted comparison checks them all at once.
    struct answer {
        t_object *owner;
        t_symbol *type;
        long index;
        bool operator==(const answer &) const = default;
    };
    // The fixture's address is used as a marker that no outlet has for its owner, and it is not
    // dereferenced. With the type unset and the index -5 it shows an answer that was left
    // untouched.
    const t_object *none = reinterpret_cast<t_object *>(&p);
    const auto ask = [&](void *outlet, long n, long flag) {
        answer r{const_cast<t_object *>(none), s("unset"), -5};
        outlet_gets2_nth(outlet, n, &r.owner, &r.type, &r.index, flag);
        return r;
    };
    // Unchained: itself for n 0, or any n with the flag.
    void *plain = outlet_nth(c, 0);
    EXPECT_EQ(ask(plain, 0, 0), (answer{&c->box.b_ob, s("int"), 0}));
    EXPECT_EQ(ask(plain, 1, 0), (answer{const_cast<t_object *>(none), s("unset"), -5}));
    EXPECT_EQ(ask(plain, 2, 1), (answer{&c->box.b_ob, s("int"), 0}));

    // Fed through the second inlet of a box by two outlets: n picks the feeder.
    void *in = jbox_getinlet(&sub->box, 1);
    ASSERT_NE(in, nullptr);
    // Outlet 1 of b has no type, so its answer carries a null type, while outlet 0 of c answers
    // int.
    ASSERT_EQ(outlet_add(outlet_nth(b, 1), in), 0);
    ASSERT_EQ(outlet_add(outlet_nth(c, 0), in), 0);
    auto *chained = static_cast<t_outlet *>(outlet_nth(a, 0));
    chained->o_chainedinlet = in;
    const answer first = ask(chained, 0, 0), second = ask(chained, 1, 0);
    const answer from_b{&b->box.b_ob, nullptr, 1}, from_c{&c->box.b_ob, s("int"), 0};
    // Either feeder may come first; what matters is that 0 and 1 name different ones. With two
    // feeders, 2 finds none and leaves the answer untouched.
    EXPECT_TRUE((first == from_b && second == from_c) || (first == from_c && second == from_b));
    EXPECT_EQ(ask(chained, 2, 0), (answer{const_cast<t_object *>(none), s("unset"), -5}));
    // The inlet belongs to sub, so the link is cleared before the fixture frees the boxes and
    // leaves it pointing at nothing.
    chained->o_chainedinlet = nullptr;
}

}
