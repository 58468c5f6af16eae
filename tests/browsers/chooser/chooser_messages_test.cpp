// The chooser box's messages headless: what leaves its outlets, in order,
// and the item list after each message.
#include "browsers/chooser/chooser.h"
#include "chooser_fixture.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Sends messages to a chooser box in a headless patcher and compares what its outlets say and what
// its item list holds. The fixture hangs one capture object on each of outlets 0 to 5, and they
// all write to one shared log, so the order of output across outlets is tested along with its
// content. A test builds a box with make or make_with, acts on it through send, which also runs
// the low priority queue, and then reads the log, the item texts or the state helpers. A logged
// line starts with its outlet number, as in 1: [green] followed by 0: int 1.
std::string atom_word(const t_atom &a)
{
    return chooser_atom_word(a);
}

class chooser_messages : public ::testing::Test {
protected:
    // make creates the captures by class name, so their class has to be set up before the first
    // box is built.
    void SetUp() override
    {
        start_chooser_tests();
        chooser_capture_initclass();
    }

    // Frees the captures of the whole test, including those whose box the test has already freed,
    // because freeing a box does not free what listens on its outlets.
    void TearDown() override
    {
        for (chooser_capture *c : captures)
            object_free(c);
    }

    // Returns null, with no captures made, when the box cannot be built. Boxes made in the same
    // test share one log, so a test that uses several in turn has to clear it between them.
    t_object *make(std::vector<std::pair<std::string, std::string>> extra = {})
    {
        t_object *box = make_chooser(patcher, std::move(extra));
        if (!box)
            return nullptr;
        // Capture k listens on outlet k and carries that number, which is how the log can tell
        // outlet 5 (the dump outlet) from the rest.
        for (long k = 0; k < 6; ++k) {
            auto *c = static_cast<chooser_capture *>(object_new(gensym("nobox"), gensym("chooser_capture")));
            c->outlet = k;
            c->heard = &heard;
            outlet_add(outlet_nth(box, k), c);
            captures.push_back(c);
        }
        return box;
    }

    // Each item goes in as a message with one symbol, so the position in the argument list is the
    // item's index. Whatever was heard during filling is dropped, and the test starts with an
    // empty log.
    t_object *make_with(std::vector<const char *> items, std::vector<std::pair<std::string, std::string>> extra = {})
    {
        t_object *box = make(std::move(extra));
        for (const char *it : items)
            send(box, "append", {S(it)});
        // With no items the loop above never calls send, so this call is what runs any work queued
        // while the box was being made.
        pump_low_priority_queue();
        heard.clear();
        return box;
    }

    // The queue is run before returning, so work the box defers is done by the time the caller
    // checks the log or the list.
    static void send(t_object *box, const char *msg, std::vector<t_atom> args)
    {
        object_method_typed(box, gensym(msg), static_cast<long>(args.size()), args.data(), nullptr);
        pump_low_priority_queue();
    }

    // Writes the items attribute as one line of text. A comma atom has its own type and no symbol,
    // so it is handled apart from the words: the items "red green" and "blue" arrive as four atoms
    // and read "red green , blue". The attribute allocates the atoms, since it is given a null
    // pointer and a zero count, and the caller frees them.
    static std::string items_text(t_object *box)
    {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(box, gensym("items"), &ac, &av);
        std::string out;
        for (long i = 0; i < ac; ++i)
            out += (i ? " " : "") + (atom_gettype(av + i) == ATOM_COMMA ? std::string(",") : atom_word(av[i]));
        sysmem_freeptr(av);
        return out;
    }

    // Reads the value the box reports as its state. The result -99 means that no atom came back,
    // and it cannot be mistaken for an item index.
    static long current(t_object *box)
    {
        long ac = 0;
        t_atom *av = nullptr;
        object_method(box, gensym("getvalueof"), &ac, &av);
        const long v = ac > 0 ? static_cast<long>(atom_getlong(av)) : -99;
        sysmem_freeptr(av);
        return v;
    }

    // Joins the selected indices with blanks, so items 0 and 2 give "0 2" and an empty selection
    // gives an empty string.
    static std::string selection(t_object *box)
    {
        long ac = 0;
        t_atom *av = nullptr;
        object_method(box, gensym("getselection"), &ac, &av);
        std::string out;
        for (long i = 0; i < ac; ++i)
            out += (i ? " " : "") + atom_word(av[i]);
        sysmem_freeptr(av);
        return out;
    }

    patcher_fixture patcher;
    std::vector<chooser_capture *> captures;
    // Filled in the order in which the outlets fire, across all captures. The captures hold a
    // pointer to it, so it has to be cleared in place.
    std::vector<std::string> heard;
};

using texts = std::vector<std::string>;

// Runs each row on a fresh box holding red, green and blue. Several rows fix a boundary: next on
// the last item stays silent instead of wrapping, an insert at 9 lands at the end and one at -4 at
// the front. Deleting 0 and 2 leaves only green, so both indices refer to the list as it was
// before the message; removing them one after the other would leave blue as well.
TEST_F(chooser_messages, messages_send_item_then_index_and_change_the_list)
{
    // current is the index set before the message. out is the complete output in order, so an
    // empty list there asserts silence, and after is the whole item list.
    const struct {
        const char *what;
        long current;
        const char *msg;
        std::vector<t_atom> args;
        texts out;
        texts after;
    } cases[] = {
        {"next at the end", 2, "next", {}, {}, {"red", "green", "blue"}},
        {"prev", 2, "prev", {}, {"1: [green]", "0: int 1"}, {"red", "green", "blue"}},
        {"prev at the start", 0, "prev", {}, {}, {"red", "green", "blue"}},
        {"int", 0, "int", {L(2)}, {"1: [blue]", "0: int 2"}, {"red", "green", "blue"}},
        {"int outside", 0, "int", {L(3)}, {}, {"red", "green", "blue"}},
        {"float truncates", 0, "float", {F(1.9)},
         {"1: [green]", "0: int 1"}, {"red", "green", "blue"}},
        {"bang", 1, "bang", {}, {"1: [green]", "0: int 1"}, {"red", "green", "blue"}},
        {"set 7 of three", 0, "set", {L(7)}, {}, {"red", "green", "blue"}},
        {"set without arguments", 1, "set", {}, {}, {"red", "green", "blue"}},
        {"setnext sends nothing", 0, "setnext", {}, {}, {"red", "green", "blue"}},
        {"delete 0 2", 0, "delete", {L(0), L(2)}, {}, {"green"}},
        {"clear", 0, "clear", {}, {}, {}},
        {"insert at 1", 0, "insert", {L(1), S("pink"), L(3)}, {}, {"red", "pink 3", "green", "blue"}},
        {"insert past the end", 0, "insert", {L(9), S("pink")}, {}, {"red", "green", "blue", "pink"}},
        {"insert negative", 0, "insert", {L(-4), S("pink")}, {}, {"pink", "red", "green", "blue"}},
        {"insert one argument", 0, "insert", {L(1)}, {}, {"red", "green", "blue"}},
        {"append texts-less", 0, "append", {}, {}, {"red", "green", "blue"}},
        {"append the empty symbol", 0, "append", {S("")}, {}, {"red", "green", "blue", ""}},
        {"count", 0, "count", {}, {"5: [count 3]"}, {"red", "green", "blue"}},
        {"matched message", 0, "blue", {}, {"1: [blue]", "0: int 2"}, {"red", "green", "blue"}},
        {"unmatched message", 0, "Blue", {}, {}, {"red", "green", "blue"}},
        {"unknown dictionary", 0, "dictionary", {S("no such dictionary here")}, {}, {"red", "green", "blue"}},
    };
    for (const auto &c : cases) {
        t_object *box = make_with({"red", "green", "blue"});
        ASSERT_NE(box, nullptr);
        // set chooses the starting item without output, and the log is cleared all the same so
        // that only the message under test can fill it.
        send(box, "set", {L(c.current)});
        heard.clear();
        send(box, c.msg, c.args);
        EXPECT_EQ(heard, c.out) << c.what;
        EXPECT_EQ(zov_chooser::chooser_texts(box), c.after) << c.what;
        object_free(box);
        heard.clear();
    }
}

// The atoms of one append are joined into one text, and a number becomes text too. The message foo
// with the argument bar is matched against the joined text "foo bar", not against its first word,
// and so finds index 0.
TEST_F(chooser_messages, item_with_blanks_and_digits_leaves_as_one_symbol)
{
    t_object *box = make_with({});
    send(box, "append", {S("foo"), S("bar")});
    send(box, "append", {L(12)});
    send(box, "foo", {S("bar")});
    send(box, "int", {L(1)});
    EXPECT_EQ(heard, (texts{"1: [foo bar]", "0: int 0", "1: [12]", "0: int 1"}));
    object_free(box);
}

// The disabled flag of selectioncolor is the opposite of useselectioncolor, both straight after
// creation and after each later change of the switch.
TEST_F(chooser_messages, the_selection_colour_is_offered_only_while_used_and_appearance_switches_repaint)
{
    t_object *plain = make();
    t_object *custom = make({{"useselectioncolor", "1"}});
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(custom, nullptr);
    t_symbol *colour = gensym("selectioncolor");
    EXPECT_EQ(object_attr_getdisabled(plain, colour), 1) << "made without it";
    EXPECT_EQ(object_attr_getdisabled(custom, colour), 0) << "made with it";
    // Each switch of the box, in turn: (box, value set, disabled after).
    const struct {
        t_object *box;
        long use, disabled;
    } steps[] = {{plain, 1, 0}, {custom, 0, 1}, {plain, 0, 1}};
    // The plain box is switched on and later off again, so the flag is seen to follow in both
    // directions on the same box.
    for (const auto &step : steps) {
        object_attr_setlong(step.box, gensym("useselectioncolor"), step.use);
        EXPECT_EQ(object_attr_getdisabled(step.box, colour), step.disabled) << step.use;
    }
    // The box repaints on a change of an attribute marked to paint.
    for (const char *name : {"preview", "useselectioncolor", "bgcolor"})
        EXPECT_EQ(object_attr_attr_getlong(plain, gensym(name), gensym("paint")), 1) << name;
}

// Zero is the boundary case: it sorts in descending order, just as -1 does.
TEST_F(chooser_messages, sort_ascending_when_positive_else_descending)
{
    const struct {
        long direction;
        texts after;
    } cases[] = {
        {1, {"Alpha", "beta", "gamma"}},
        {0, {"gamma", "beta", "Alpha"}},
        {-1, {"gamma", "beta", "Alpha"}},
    };
    for (const auto &c : cases) {
        t_object *box = make_with({"beta", "Alpha", "gamma"});
        send(box, "sort", {L(c.direction)});
        EXPECT_EQ(zov_chooser::chooser_texts(box), c.after) << c.direction;
        object_free(box);
    }
}

// The comparison ignores case, so "a" and "A" are equal and keep the order in which they were
// appended. A comparison by character code would put "A" and "A 2" ahead of "a".
TEST_F(chooser_messages, sort_keeps_equal_texts_in_insertion_order)
{
    t_object *box = make_with({"b", "A 2", "a", "A"});
    send(box, "sort", {L(1)});
    EXPECT_EQ(zov_chooser::chooser_texts(box), (texts{"a", "A", "A 2", "b"}));
    object_free(box);
}

// An empty list reads as the word <empty> and not as no atoms at all, and writing that word back
// clears the list, so an empty list survives being read and set again.
TEST_F(chooser_messages, items_attribute_splits_at_commas_and_reads_empty)
{
    t_object *box = make_with({});
    EXPECT_EQ(items_text(box), "<empty>");
    // The comma atom ends the first item, so these four atoms make two items and not three.
    std::vector<t_atom> v{S("red"), S("green"), T(ATOM_COMMA), S("blue")};
    object_attr_setvalueof(box, gensym("items"), static_cast<long>(v.size()), v.data());
    EXPECT_EQ(zov_chooser::chooser_texts(box), (texts{"red green", "blue"}));
    EXPECT_EQ(items_text(box), "red green , blue");
    t_atom e = S("<empty>");
    object_attr_setvalueof(box, gensym("items"), 1, &e);
    EXPECT_TRUE(zov_chooser::chooser_texts(box).empty());
    object_free(box);
}

// Items given at creation are split by the same rule as those set later: a blank joins words into
// one item and a comma starts the next.
TEST_F(chooser_messages, saved_items_come_back_with_the_box)
{
    t_object *box = make_with({}, {{"items", "one two , three"}});
    EXPECT_EQ(zov_chooser::chooser_texts(box), (texts{"one two", "three"}));
    object_free(box);
}

// Unlike the items attribute, a dictionary gives one item for each atom, so the comma becomes an
// item of its own and the number 5 becomes the text "5". The earlier item is replaced, not added
// to.
TEST_F(chooser_messages, dictionary_makes_one_item_per_atom)
{
    t_dictionary *d = dictionary_new();
    std::vector<t_atom> v{S("a"), T(ATOM_COMMA), L(5)};
    dictionary_appendatoms(d, gensym("items"), static_cast<long>(v.size()), v.data());
    t_symbol *name = gensym("chooser_test_dict");
    // The message carries only a name, so the dictionary has to be registered under it before the
    // box can look it up.
    t_dictionary *reg = dictobj_register(d, &name);
    t_object *box = make_with({"old"});
    send(box, "dictionary", {S("chooser_test_dict")});
    EXPECT_EQ(zov_chooser::chooser_texts(box), (texts{"a", ",", "5"}));
    object_free(box);
    dictobj_release(reg);
}

// A disabled item can still be chosen by index and is sent as usual. The second enableitem names
// index 9 of three items and must leave the output of the others unchanged.
TEST_F(chooser_messages, enableitem_dims_but_keeps_the_item_selectable)
{
    t_object *box = make_with({"red", "green", "blue"});
    send(box, "enableitem", {L(1), L(0)});
    send(box, "enableitem", {L(9), L(0)});
    send(box, "int", {L(1)});
    EXPECT_EQ(heard, (texts{"1: [green]", "0: int 1"}));
    object_free(box);
}

// deselect leaves the reported value at 2, so the current item and the visible selection are
// separate pieces of state.
TEST_F(chooser_messages, selection_state_values_and_deselect)
{
    t_object *box = make_with({"red", "green", "blue"});
    send(box, "int", {L(2)});
    EXPECT_EQ(current(box), 2);
    EXPECT_EQ(selection(box), "2");
    send(box, "deselect", {});
    EXPECT_EQ(current(box), 2);
    heard.clear();
    t_atom one = L(1);
    // Restoring a value through setvalueof selects and sends the item just as an int does; it is
    // not a silent change like set.
    object_method(box, gensym("setvalueof"), 1L, &one);
    EXPECT_EQ(heard, (texts{"1: [green]", "0: int 1"}));
    // After clear there is no item behind the current index, and bang has to send nothing.
    send(box, "clear", {});
    heard.clear();
    send(box, "bang", {});
    EXPECT_TRUE(heard.empty()) << "bang past the end";
    object_free(box);
}

// With multiselect on, set takes several indices and stays silent, and the reported value is the
// first of them. An int replaces the whole selection instead of adding to it.
TEST_F(chooser_messages, multiple_selection_sends_selected_items_then_indices)
{
    t_object *box = make_with({"red", "green", "blue"}, {{"multiselect", "1"}});
    send(box, "set", {L(0), L(2)});
    EXPECT_EQ(current(box), 0);
    EXPECT_EQ(selection(box), "0 2");
    EXPECT_TRUE(heard.empty());
    send(box, "int", {L(1)});
    EXPECT_EQ(heard, (texts{"1: [selecteditems green]", "0: [selectedindices 1]"}));
    // Here set without arguments empties the selection. The bang that follows still sends both
    // message names with nothing after them, so a receiver learns that nothing is selected.
    send(box, "set", {});
    EXPECT_EQ(selection(box), "");
    heard.clear();
    send(box, "bang", {});
    EXPECT_EQ(heard, (texts{"1: [selecteditems]", "0: [selectedindices]"})) << "an empty selection";
    object_free(box);
}

// The two settings are not treated alike: turning on multiselect switches prefix mode off, while
// turning on prefix mode during multiple selection is refused. Each case prints its own line.
TEST_F(chooser_messages, prefix_mode_and_multiselect_exclude_each_other)
{
    console_capture console;
    t_object *box = make_with({}, {{"prefix_mode", "1"}});
    object_attr_setlong(box, gensym("multiselect"), 1);
    EXPECT_EQ(object_attr_getlong(box, gensym("prefix_mode")), 0);
    EXPECT_EQ(console.texts(), (texts{"multiple selection disables prefix mode 1"}));
    console.clear();
    object_attr_setlong(box, gensym("prefix_mode"), 1);
    EXPECT_EQ(object_attr_getlong(box, gensym("prefix_mode")), 0);
    EXPECT_EQ(console.texts(), (texts{"cannot use prefix mode 1 with multiple selection"}));
    object_free(box);
}

// A value out of range keeps the old height and is not clamped: 100 leaves 20, not 99. The grid's
// own header height is read as well, so the attribute and the grid are seen to agree.
TEST_F(chooser_messages, header_height_outside_zero_to_ninety_nine_is_ignored)
{
    t_object *box = make_with({}, {{"headerheight", "20"}});
    object_attr_setlong(box, gensym("headerheight"), 100);
    EXPECT_EQ(object_attr_getlong(box, gensym("headerheight")), 20);
    EXPECT_EQ(jdataview_getcolumnheaderheight(zov_chooser::chooser_grid(box)), 20.0);
    object_attr_setlong(box, gensym("headerheight"), -1);
    EXPECT_EQ(object_attr_getlong(box, gensym("headerheight")), 20);
    object_free(box);
}

TEST_F(chooser_messages, assistance_texts_follow_multiple_selection)
{
    t_object *box = make_with({});
    // The text starts empty, so a call that is not answered gives an empty string and fails its
    // check. The argument m is 1 for an inlet and 2 for an outlet, and a is its index.
    auto assist = [&](long m, long a) {
        char s[512] = "";
        object_method(box, gensym("assist"), nullptr, m, a, s);
        return std::string(s);
    };
    EXPECT_EQ(assist(1, 0), "Messages");
    EXPECT_EQ(assist(2, 0), "Index (Message or Single-Click)");
    EXPECT_EQ(assist(2, 3), "Item (Double-Click)");
    EXPECT_EQ(assist(2, 4), "Preview Control");
    EXPECT_EQ(assist(2, 5), "Dump Outlet");
    object_attr_setlong(box, gensym("multiselect"), 1);
    EXPECT_EQ(assist(2, 1), "selecteditems Message (Message or Single-Click)");
    EXPECT_EQ(assist(2, 2), "selectedindices Message (Double-Click)");
    object_free(box);
}

// Grid rows count from 1, so row 1 is item 0 and row 2 is already past the end of this list.
TEST_F(chooser_messages, cell_text_is_cut_to_the_buffer_and_empty_past_the_end)
{
    t_object *box = make_with({"a long item"});
    t_jdataview *dv = zov_chooser::chooser_grid(box);
    // Five bytes hold four characters and the terminator, which cuts "a long item" to "a lo". The
    // buffer starts filled, so a call that wrote nothing would show.
    char buf[5] = "xxxx";
    jdataview_getcelltext(dv, gensym("list"), reinterpret_cast<t_rowref>(1), buf, sizeof buf);
    EXPECT_STREQ(buf, "a lo");
    jdataview_getcelltext(dv, gensym("list"), reinterpret_cast<t_rowref>(2), buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    object_free(box);
}

}

namespace {

// Row 3 is index 2. The item leaves first on outlet 3 and its index then on outlet 2, while
// outlets 1 and 0 stay silent, and the clicked item becomes the current one.
TEST_F(chooser_messages, a_double_click_sends_on_the_double_click_outlets)
{
    t_object *box = make_with({"red", "green", "blue"});
    t_rect cell{0, 0, 100, 20};
    jdataview_doubleclick(zov_chooser::chooser_grid(box), gensym("list"), reinterpret_cast<t_rowref>(3), 5, 5, &cell);
    EXPECT_EQ(heard, (texts{"3: [blue]", "2: int 2"}));
    EXPECT_EQ(current(box), 2);
    object_free(box);
}

}

namespace {

// The text of a string object is taken whole: its comma does not split it and the double blank is
// kept. setstring replaces an existing index, while index 9 neither replaces nor adds anything.
TEST_F(chooser_messages, string_objects_append_and_replace_whole_texts)
{
    t_object *box = make_with({"red"});
    t_string *a = string_new("one, two  three");
    t_string *b = string_new("new red");
    object_method(box, gensym("appendstring"), a);
    object_method(box, gensym("setstring"), 0L, b);
    object_method(box, gensym("setstring"), 9L, b);
    EXPECT_EQ(zov_chooser::chooser_texts(box), (texts{"new red", "one, two  three"}));
    // The strings remain the caller's, so both are freed here and not by the box.
    object_free(a);
    object_free(b);
    object_free(box);
}

}

namespace {

// Each colour has four components, and the last one, the alpha, must be above zero, or whatever is
// painted with it would be invisible.
TEST_F(chooser_messages, colours_come_from_the_style_and_theme)
{
    t_object *box = make_with({});
    for (const char *name : {"bgcolor", "stripecolor", "textcolor", "selectioncolor"}) {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(box, gensym(name), &ac, &av);
        ASSERT_EQ(ac, 4) << name;
        EXPECT_GT(atom_getfloat(av + 3), 0.0) << name << " has a colour";
        sysmem_freeptr(av);
    }
    object_free(box);
}

}

namespace {

// The interval is the scheduler's: the test moves its clock, not the wall.
TEST_F(chooser_messages, selectedclick_sends_the_current_item_again_after_the_double_click_interval)
{
    const struct {
        bool on;
        long row; // the grid's row: index + 1
        double at;
        texts heard;
    } cases[] = {
        {true, 2, 100, {}},                             // within the interval
        {true, 2, 401, {"1: [green]", "0: int 1"}},     // past it
        {true, 3, 401, {}},                             // not the current item
        {false, 2, 401, {}},                            // attribute off
    };
    for (const auto &c : cases) {
        sched_driver sched;
        t_object *box = make_with({"red", "green", "blue"}, {{"selectedclick", c.on ? "1" : "0"}});
        t_jdataview *dv = zov_chooser::chooser_grid(box);
        // The clock is put at 0 before the selection, so the time in each case is also the time
        // since that item was chosen.
        sched.poll(0);
        // Row 2 is index 1, so green becomes the current item and is sent at once.
        object_method(box, gensym("selectedrow"), reinterpret_cast<t_rowref>(2));
        EXPECT_EQ(heard, (texts{"1: [green]", "0: int 1"}));
        heard.clear();
        sched.poll(c.at);
        t_rect cell{0, 0, 100, 20};
        jdataview_cellclick(dv, gensym("list"), reinterpret_cast<t_rowref>(static_cast<t_atom_long>(c.row)), &cell,
                            5, 5);
        EXPECT_EQ(heard, c.heard) << c.on << " row " << c.row << " at " << c.at;
        if (!c.heard.empty()) {
            // The repeat counts as the last selection.
            heard.clear();
            // At 701 the first selection is long past, but the repeat at 401 is only 300 ms old.
            // Silence here shows that the repeat restarted the interval.
            sched.poll(c.at + 300);
            jdataview_cellclick(dv, gensym("list"), reinterpret_cast<t_rowref>(2), &cell, 5, 5);
            EXPECT_TRUE(heard.empty());
        }
        object_free(box);
        heard.clear();
    }
}

// The cell tooltip and the background tooltip both give the box's hint, each cut to its own
// buffer: eight bytes hold the seven characters "Pick a " and the terminator.
TEST_F(chooser_messages, tooltips_answer_the_hint_and_a_scripted_painter_paints_over_the_grid)
{
    t_object *box = make_with({"red"});
    t_jdataview *dv = zov_chooser::chooser_grid(box);
    char text[8] = "x";
    t_rect cell{0, 0, 100, 20};
    jdataview_getcelltooltip(dv, gensym("list"), reinterpret_cast<t_rowref>(1), &cell, text, sizeof text);
    EXPECT_STREQ(text, "") << "no hint";
    jbox_set_hintstring(box, "Pick a colour");
    jdataview_getcelltooltip(dv, gensym("list"), reinterpret_cast<t_rowref>(1), &cell, text, sizeof text);
    EXPECT_STREQ(text, "Pick a ") << "cut to the buffer";
    char wide[64] = "";
    jdataview_getbackgroundtooltip(dv, wide, sizeof wide);
    EXPECT_STREQ(wide, "Pick a colour");
    EXPECT_EQ(jdataview_getpaintoverchildren(dv), 0);
    // The grid is only asked whether a painter is stored under this name, so an object of the
    // capture class will do.
    t_object *painter = static_cast<t_object *>(object_new(gensym("nobox"), gensym("chooser_capture")));
    object_obex_store(box, gensym("jspainter"), painter);
    EXPECT_EQ(jdataview_getpaintoverchildren(dv), 1);
    // Taken out of the box before it is freed, so the box does not go on holding a freed object.
    object_obex_chuck(box, gensym("jspainter"));
    object_free(painter);
    object_free(box);
}

}
