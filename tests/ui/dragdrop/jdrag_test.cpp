// The one drag: its text form, resets, roles, actions and their labels, the
// drop (default action or menu) and the boxes made from a drop, in a view of
// the editor (flags 0x20). The option key is the test's own.
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/dragdrop/drag_test_support.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/dragdrop/jdrag_record.h"

#include "app/platform/input_state.h"
#include "objects/control/common/internals.h"
#include "ui/newobj/jnewobj.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/interface_colours.h"
#include "support/message_loop_wait.h"
#include "support/patcher_boxes.h"
#include "zov/obex.h"
#include "zov/dictionary_text.h"
#include "zov/jdataview.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Answer of OptionKeyDown below. A test sets it to 1 to ask for the action menu on a drop, and
// SetUp puts it back to 0 so that one test's key state does not reach the next.
short s_option = 0;

}

// Defined between two anonymous namespaces because a function inside one has internal linkage, and
// a call from another translation unit could not link to it. C linkage keeps the symbol name
// unmangled.
extern "C" short OptionKeyDown(void)
{
    return s_option;
}

namespace {

using strings = std::vector<std::string>;
using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

class jdrag_test : public testing::Test {
protected:
    // Runs once for the suite, before the first SetUp, because the tests create patchers, views
    // and newobj boxes by class name and those classes have to be registered by then.
    static void SetUpTestSuite()
    {
        editor_views_init();
        zov_internals_init();
        zov_patcher_internals_init();
        jnewobj_initclass();
        load_shipped_interface_colours(); // the menu's dark colours
    }
    static void TearDownTestSuite()
    {
        delete s_holder;
        s_holder = nullptr;
    }
    // jdrag_new hands back the same drag on each call and empties it, so the pointer stored here
    // stays good when a test calls jdrag_new again in the middle.
    void SetUp() override
    {
        s_option = 0;
        drag = jdrag_new();
        receiver = drag_test_receiver_new();
    }
    void TearDown() override
    {
        // Comes before the receiver and the sources are freed: the drag's items and actions still
        // refer to them, and the reset drops those references first.
        jdrag_new(); // frees the items the drag owns
        drag_test_receiver_free(receiver);
        if (patcher)
            object_free(patcher);
        for (t_object *o : sources)
            object_free(o);
    }
    // Adds an item that the drag only borrows; the fixture keeps it in sources and frees it in
    // TearDown. A null role gives an item without a role value. The log, when given, collects the
    // messages the item hears, and several items may share one.
    t_object *source(const char *role, const char *name, strings *log = nullptr)
    {
        t_object *o = drag_test_item_new(role, name, log);
        sources.push_back(o);
        jdrag_addsource(drag, o, nullptr);
        return o;
    }
    // An unlocked patcher and a view onto it.
    t_object *view()
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        object_attr_setlong(patcher, _sym_locked, 0);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, S(""));
        return static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
    }
    static t_object *box_of(t_object *made)
    {
        // Stays null when the lookup finds no box, so the result does not depend on what the
        // lookup writes on failure.
        t_object *box = nullptr;
        object_obex_lookup(made, S("#B"), &box);
        return box;
    }
    static std::vector<double> position(t_object *made)
    {
        return attr_numbers(box_of(made), "patching_position");
    }
    // The box text as the box saves it.
    static std::string text_of(t_object *made)
    {
        t_dictionary *d = dictionary_new();
        object_method(made, _sym_appendtodictionary, d);
        const char *text = nullptr;
        // Falls back to the text held by the box when the object saves no text of its own. The
        // result is a std::string copy, made before the dictionary that text came from is freed.
        std::string out = dictionary_getstring(d, _sym_text, &text) == ERR_NONE && text ? text : box_text(box_of(made));
        object_free(d);
        return out;
    }
    // Carries out the drop while a timer types the keys into the menu, if one opens.
    void drop_typing(std::vector<int> keys, double x = 0, double y = 0)
    {
        // The drop does not return while its menu is open, so the keys have to come from inside
        // the menu's own message loop. A timer does that: one key goes in on each tick that finds
        // a modal component.
        struct typist : juce::Timer {
            std::vector<int> keys;
            juce::Image shown;
            void timerCallback() override
            {
                auto *modal = juce::Component::getCurrentlyModalComponent();
                // The menu may not be up yet at this tick. Returning without touching the keys
                // means none is lost; the next tick tries again.
                if (!modal)
                    return;
                // Taken once, before the first key goes in, so the picture shows the menu without
                // the highlight that an arrow key would move.
                if (shown.isNull())
                    shown = modal->createComponentSnapshot(modal->getLocalBounds());
                if (keys.empty()) {
                    stopTimer();
                    return;
                }
                if (auto *peer = modal->getPeer())
                    peer->handleKeyPress(juce::KeyPress(keys.front()));
                keys.erase(keys.begin());
            }
        } t;
        t.keys = std::move(keys);
        // Has to come before the drop, since a menu opened while no window of the test has the
        // focus closes at once and the keys would go nowhere.
        focus_holder();
        t.startTimer(80);
        jdrag_process_drop(drag, &receiver->ob, nullptr, S("dropaction"), nullptr, x, y);
        t.stopTimer();
        // Stays an invalid image when no menu opened, which is how a test tells a menu from a
        // default action. It is overwritten on each call, so a picture from an earlier drop cannot
        // linger.
        menu_picture = t.shown;
    }
    static void focus_holder()
    {
        // The first call builds a small desktop window and waits up to 5 seconds for the focus,
        // then half a second more for it to settle. Later calls reuse the window and ask again
        // only if the focus has moved away.
        if (!s_holder) {
            s_holder = new juce::Component;
            s_holder->setBounds(10, 10, 40, 40);
            s_holder->addToDesktop(0);
            s_holder->setVisible(true);
            s_holder->getPeer()->grabFocus();
            pump_until([] { return s_holder->getPeer()->isFocused(); }, 5000);
            pump_for(500);
        } else if (!s_holder->getPeer()->isFocused()) {
            s_holder->getPeer()->grabFocus();
            pump_until([] { return s_holder->getPeer()->isFocused(); }, 5000);
            pump_for(150);
        }
    }

    // Shared by the suite, as creating the window and winning the focus is slow. TearDownTestSuite
    // deletes it.
    static inline juce::Component *s_holder = nullptr;
    t_object *drag = nullptr;
    drag_test_receiver *receiver = nullptr;
    t_object *patcher = nullptr;
    // Objects made by source(), freed in TearDown after the drag has let go of them.
    std::vector<t_object *> sources;
    juce::Image menu_picture;
};

TEST_F(jdrag_test, there_is_one_drag_and_only_its_text_names_it)
{
    EXPECT_EQ(jdrag_new(), drag);
    EXPECT_EQ(object_new_typed(_sym_nobox, S("jdrag"), 0, nullptr), drag);
    // The text form of the drag is its address as %p prints it, so the expected string can be
    // built here without calling the code under test.
    char expected[64];
    std::snprintf(expected, sizeof expected, "%p", static_cast<void *>(drag));
    EXPECT_STREQ(jdrag_tostring(drag), expected);
    EXPECT_EQ(jdrag_fromstring(jdrag_tostring(drag)), drag);

    // A real, readable address that is not the drag. Its text is well formed, so rejecting it
    // takes a comparison with the one drag and not just a successful parse.
    long stranger = 0;
    char foreign[64];
    std::snprintf(foreign, sizeof foreign, "%p", static_cast<void *>(&stranger));
    for (const char *text : {static_cast<const char *>(foreign), "", "not a pointer", "0x0"})
        EXPECT_EQ(jdrag_fromstring(text), nullptr) << text;
    EXPECT_EQ(jdrag_fromstring(nullptr), nullptr);
    // A pointer that is not the drag counts as holding no items; its memory must not be read as a
    // drag, since it is one long on the stack.
    EXPECT_EQ(jdrag_itemcount(reinterpret_cast<t_object *>(&stranger)), 0);
}

TEST_F(jdrag_test, a_reset_frees_owned_items_and_keeps_the_drop_state)
{
    t_object *kept = source("patcher", "kept");
    jdrag_color_tostring(S("c"), 0, S(""), 0, 1, 0, 0, 1); // an owned colour item
    // Added a second time because the colour drag above emptied the list. The count of 2 below is
    // the owned colour item plus this borrowed one.
    jdrag_addsource(drag, kept, nullptr);
    ASSERT_EQ(jdrag_itemcount(drag), 2); // the colour drag reset it first
    object_attr_setlong(drag, S("forcemenu"), 1);
    jdrag_setglobalcoords(drag, 7, 8);
    jdrag_add(drag, nullptr, S("testaction"), "x", nullptr);

    jdrag_new();
    EXPECT_EQ(jdrag_itemcount(drag), 0);
    EXPECT_EQ(jdrag_actioncount(drag), 0);
    EXPECT_EQ(object_attr_getlong(drag, S("forcemenu")), 0);
    EXPECT_STREQ(object_classname(kept)->s_name, "dragtestitem"); // a source is left alone
    // The menu still opens where the last drop was.
    jdrag_add(drag, &receiver->ob, S("testaction"), "a", nullptr);
    // Two actions are needed for the menu: with one, the drop would carry it out at once even with
    // the option key down. Escape then leaves the receiver's log empty.
    jdrag_add(drag, &receiver->ob, S("testaction"), "b", nullptr);
    s_option = 1;
    drop_typing({juce::KeyPress::escapeKey});
    EXPECT_TRUE(take_log(receiver).empty());
}

TEST_F(jdrag_test, a_keyed_reset_keeps_the_same_content)
{
    char isnew = 0;
    ASSERT_EQ(jdrag_newhash(S("k1"), &isnew), drag);
    EXPECT_EQ(isnew, 1);
    source("url", "a");
    jdrag_add(drag, nullptr, S("testaction"), "x", nullptr);
    // Same key as before, so isnew comes back 0 and both the item and the action stay. With k2
    // below the key differs, and both lists are emptied.
    jdrag_newhash(S("k1"), &isnew);
    EXPECT_EQ(isnew, 0);
    EXPECT_EQ(jdrag_itemcount(drag), 1);
    EXPECT_EQ(jdrag_actioncount(drag), 1);
    jdrag_newhash(S("k2"), &isnew);
    EXPECT_EQ(isnew, 1);
    EXPECT_EQ(jdrag_itemcount(drag), 0);
    EXPECT_EQ(jdrag_actioncount(drag), 0);
    // A plain reset forgets the key.
    jdrag_newhash(S("k3"), &isnew);
    // Without this call the second k3 would report 0, as the repeated k1 did.
    jdrag_new();
    jdrag_newhash(S("k3"), &isnew);
    EXPECT_EQ(isnew, 1);
}

TEST_F(jdrag_test, roles_match_every_item_or_any_item)
{
    // Expected answers for the two modes of the match: last argument 0 asks whether every item has
    // the role, 1 whether one of them has. For color and url asked about color that gives 0 and 1.
    // An item without a role value counts as a mismatch, and an empty drag matches in neither
    // mode.
    const struct {
        std::vector<const char *> roles; // null: no role attribute value
        const char *role;
        long every, any;
    } cases[] = {
        {{"color", "url"}, "color", 0, 1},
        {{"color", "color"}, "color", 1, 1},
        {{"url", "color"}, "color", 0, 1},
        {{nullptr, "color"}, "color", 0, 1},
        {{"color", nullptr}, "color", 0, 1},
        {{}, "color", 0, 0},
        {{"url"}, "color", 0, 0},
    };
    for (const auto &c : cases) {
        jdrag_new();
        for (const char *role : c.roles)
            source(role, "n");
        EXPECT_EQ(jdrag_matchdragrole(drag, S(c.role), 0), c.every) << c.roles.size();
        EXPECT_EQ(jdrag_matchdragrole(drag, S(c.role), 1), c.any) << c.roles.size();
        // The same question sent as a message. object_method returns a pointer-sized value, so the
        // number is cast back to long before comparing.
        EXPECT_EQ(reinterpret_cast<long>(object_method(drag, S("matchdragrole"), S(c.role), 1)), c.any);
    }
    // An item without an object is passed over.
    jdrag_new();
    // The null item still takes index 0, which puts the colour item at index 1 and makes 2 the
    // first index out of range. Matching skips it, so the every-item mode still answers 1.
    jdrag_addsource(drag, nullptr, nullptr);
    source("color", "n");
    EXPECT_EQ(jdrag_matchdragrole(drag, S("color"), 0), 1);
    EXPECT_EQ(jdrag_getobject(drag, 0), nullptr);
    EXPECT_EQ(object_method(drag, S("getobject"), 1), sources.back());
    EXPECT_EQ(jdrag_getobject(drag, 2), nullptr);
}

TEST_F(jdrag_test, offered_labels_name_the_first_item_and_the_message)
{
    source("patcher", "song");
    view();
    t_object *box = newobject_sprintf(patcher, "@zovclass newobj @text \"t b\" @patching_rect 10 10 40 20");
    ASSERT_NE(box, nullptr);
    // Each of these two calls adds a pair of actions, read then connect, so indexes 0 and 1 come
    // from the box and 2 and 3 from its object. Only the label at index 0 names the message in
    // brackets.
    jdrag_box_add(drag, box, S("read"));
    jdrag_object_add(drag, jbox_get_object(box), S("read"));
    const strings expected = {"Read song into this object (using message read)",
                              "Connect a message box containing read song to this object", "Read song into this object",
                              "Connect a message box containing read song to this object"};
    ASSERT_EQ(jdrag_actioncount(drag), 4);
    for (long i = 0; i < 4; ++i)
        EXPECT_EQ(zov_dragdrop::drag_action(zov_dragdrop::drag_cast(drag), i)->label, expected[i]);
    EXPECT_EQ(zov_dragdrop::drag_action(zov_dragdrop::drag_cast(drag), 2)->message, S("drag_newobj_message"));
    // The connect action aims at the box even though jdrag_object_add was given the object inside
    // it.
    EXPECT_EQ(zov_dragdrop::drag_action(zov_dragdrop::drag_cast(drag), 3)->target, box);

    // A locked patcher gets no connect actions.
    jdrag_clearactions(drag);
    // Connecting would change the patcher, so of the pair that jdrag_box_add offered above only
    // the read action is left.
    object_attr_setlong(patcher, _sym_locked, 1);
    jdrag_box_add(drag, box, S("read"));
    EXPECT_EQ(jdrag_actioncount(drag), 1);
}

TEST_F(jdrag_test, a_drop_carries_out_the_first_action_unless_a_menu_is_asked_for)
{
    // An empty key list means that no menu is expected. One action runs at once even with the
    // option key and forcemenu both set; with two or more, either of them opens the menu. The
    // first Down highlights the first entry, so two Downs and Return pick action 1, logged as
    // "testaction 0 1".
    const struct {
        long actions;
        short option;
        long forcemenu;
        std::vector<int> keys;
        strings expected;
    } cases[] = {
        {1, 1, 1, {}, {"testaction 0 0"}},
        {3, 0, 0, {}, {"testaction 0 0"}},
        {0, 1, 1, {}, {}},
        {3, 1, 0, {juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey}, {"testaction 0 1"}},
        {2, 0, 1, {juce::KeyPress::downKey, juce::KeyPress::returnKey}, {"testaction 0 0"}},
        {2, 1, 0, {juce::KeyPress::escapeKey}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.actions) + " " + std::to_string(c.option) + " " + std::to_string(c.forcemenu));
        jdrag_new();
        source("url", "a");
        for (long i = 0; i < c.actions; ++i)
            jdrag_add(drag, &receiver->ob, S("testaction"), "Take %s", reinterpret_cast<void *>(i));
        object_attr_setlong(drag, S("forcemenu"), c.forcemenu);
        s_option = c.option;
        drop_typing(c.keys);
        EXPECT_EQ(take_log(receiver), c.expected);
        EXPECT_EQ(menu_picture.isValid(), !c.keys.empty());
    }
}

TEST_F(jdrag_test, a_per_item_action_runs_once_for_each_item)
{
    strings items;
    for (const char *name : {"a", "b", "c"})
        source("url", name, &items);
    // One action over three items: the log shows the item index running from 0 to 2 while the
    // argument, null here, stays 0.
    jdrag_add_iterated(drag, &receiver->ob, S("testaction"), "Each", nullptr);
    drop_typing({});
    EXPECT_EQ(take_log(receiver), (strings{"testaction 0 0", "testaction 1 0", "testaction 2 0"}));
    // The first item hears of each run before it.
    EXPECT_EQ(items, (strings{"selectdropped", "selectdropped", "selectdropped"}));
}

TEST_F(jdrag_test, the_drop_point_rounds_halves_up)
{
    const struct {
        double x, y;
        double ex, ey;
    } cases[] = {{1.5, 2.49, 2, 2}, {-1.5, -2.5, -1, -2}, {10, -0.2, 10, 0}};
    // Halves go towards positive infinity, as floor(v + 0.5) does: -1.5 gives -1 and -2.5 gives
    // -2. Rounding halves away from zero would give -2 and -3, which the negative cases would
    // catch.
    for (const auto &c : cases) {
        jdrag_clearactions(drag);
        jdrag_add(drag, &receiver->ob, S("testaction"), "x", nullptr);
        jdrag_process_drop(drag, &receiver->ob, nullptr, S("dropaction"), nullptr, c.x, c.y);
        double x = 0, y = 0;
        jdrag_getlocation(drag, 0, &x, &y);
        EXPECT_EQ(x, c.ex) << c.x;
        EXPECT_EQ(y, c.ey) << c.y;
    }
}

TEST_F(jdrag_test, the_menu_fills_the_name_once_and_shows_a_colour_swatch)
{
    source("url", "moon");
    // The swatch shows the target's colour attribute, here a grid's.
    t_jdataview *target = jdataview_new();
    t_atom colour[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(colour + i, std::vector<double>{0.9, 0.2, 0.1, 1}[static_cast<size_t>(i)]);
    object_attr_setvalueof(target, S("rowcolor1"), 4, colour);
    jdrag_add(drag, reinterpret_cast<t_object *>(target), S("drag_applycolor"), "Apply %s colour", S("rowcolor1"));
    // The label has a bare percent sign and a second %s, so using it as a printf format would read
    // arguments that do not exist. The golden picture fixes how the menu shows it.
    jdrag_add(drag, &receiver->ob, S("testaction"), "Open %s at 100% and %s", nullptr);
    // The target has no such attribute, so no colour can be read for a swatch; the menu must still
    // open with this entry in it.
    jdrag_add(drag, reinterpret_cast<t_object *>(target), S("drag_applycolor"), "Unreadable", S("nosuchcolour"));
    s_option = 1;
    drop_typing({juce::KeyPress::escapeKey});
    ASSERT_TRUE(menu_picture.isValid());
    expect_matches_golden(menu_picture, source_folder("tests/ui/dragdrop/golden"), "action_menu_swatch");
    EXPECT_TRUE(take_log(receiver).empty()); // dismissed
    object_free(target);
}

TEST_F(jdrag_test, boxes_made_from_a_drop_cascade_from_the_drop_point)
{
    t_object *v = view();
    strings created;
    for (const char *name : {"a", "b", "c"})
        source("object", name, &created);
    jdrag_add(drag, &receiver->ob, S("testaction"), "x", nullptr);
    jdrag_process_drop(drag, &receiver->ob, v, S("dropaction"), nullptr, 100, 200);
    // Each index moves the box 25 right and 25 down from the drop point: index 2 lands at 100 + 50
    // and 200 + 50.
    const std::vector<std::vector<double>> expected = {{100, 200}, {125, 225}, {150, 250}};
    for (long i = 0; i < 3; ++i) {
        t_object *made = jdrag_createnewobj(drag, v, "t", "b", i);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(position(made), expected[static_cast<size_t>(i)]);
        EXPECT_EQ(text_of(made), "t b");
    }
    // The drop itself accounts for selectdropped; each of the three boxes made afterwards adds one
    // dragobjectcreated.
    EXPECT_EQ(created, (strings{"selectdropped", "dragobjectcreated trigger", "dragobjectcreated trigger",
                                "dragobjectcreated trigger"}));

    // Next to a box: 40 above it, once.
    t_object *by = newobject_sprintf(patcher, "@zovclass newobj @text \"t b\" @patching_rect 40 80 40 20");
    jdrag_setboxlocation(drag, by);
    // The box stands at y 80, so the new one goes to 80 - 40 = 40 with the same x. The call uses
    // the location up, and the next one is back at the drop point.
    EXPECT_EQ(position(jdrag_createnewobj(drag, v, "t", "b", 0)), (std::vector<double>{40, 40}));
    EXPECT_EQ(position(jdrag_createnewobj(drag, v, "t", "b", 0)), (std::vector<double>{100, 200}));

    // A box freed since is not read: the drop point is used.
    jdrag_setboxlocation(drag, by);
    object_free(by);
    EXPECT_EQ(position(jdrag_createnewobj(drag, v, "t", "b", 0)), (std::vector<double>{100, 200}));

    // An empty argument text leaves one space after the class name.
    EXPECT_EQ(text_of(jdrag_createnewobj(drag, v, "t", "", 1)).substr(0, 2), "t");

    // A message box of the selector and the atoms.
    t_atom av[2];
    atom_setlong(av, 3);
    atom_setsym(av + 1, S("two words"));
    // In the box text the symbol with a space is put in quotes, so that it reads back as one atom;
    // the number and the selector stay bare.
    t_object *message = jdrag_createmessage(drag, v, S("set"), 2, av, 0);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(text_of(message), "set 3 \"two words\"");

    // A dictionary with its own rectangle gets no position.
    t_dictionary *d = dictionary_sprintf("@zovclass newobj @text \"t b\" @patching_rect 5 6 40 20");
    t_object *placed = jdrag_createobject(drag, v, d, 0);
    ASSERT_NE(placed, nullptr);
    // Checked on the caller's dictionary, which jdrag_createobject leaves for the caller to free.
    // An added position would compete with the rectangle already in it.
    EXPECT_FALSE(dictionary_hasentry(d, S("patching_position")));
    EXPECT_EQ(attr_numbers(box_of(placed), "patching_rect")[0], 5);
    object_free(d);
}

TEST_F(jdrag_test, item_texts_are_quoted_as_asked_and_cut_at_a_whole_character)
{
    // Quoting alone adds quotes just where the text has a space. Escaping then wraps the result in
    // quotes whatever it holds and puts a backslash before inner ones, so "two words" with both
    // flags ends up with two layers.
    const struct {
        const char *name;
        long quote, escape;
        const char *expected;
    } cases[] = {
        {"plain", 0, 0, "plain"},
        {"two words", 0, 0, "two words"},
        {"two words", 1, 0, "\"two words\""},
        {"plain", 1, 0, "plain"},
        {"plain", 1, 1, "\"plain\""},
        {"two words", 1, 1, "\"\\\"two words\\\"\""},
    };
    for (const auto &c : cases) {
        jdrag_new();
        source("url", c.name);
        EXPECT_STREQ(jdrag_getitemstring(drag, 0, c.quote, c.escape), c.expected) << c.name;
    }
    // An index past the last item gives an empty string and not null, so the result can be used as
    // text without a check.
    EXPECT_STREQ(jdrag_getitemstring(drag, 5, 0, 0), "");

    // 2,046 bytes and then a two-byte character: the character is left out whole.
    jdrag_new();
    // Keeping 2,047 bytes would end the text on the lone lead byte 0xC3, which is not valid UTF-8.
    // The cut therefore steps back to 2,046.
    const std::string long_name = std::string(2046, 'a') + "\xc3\xa9";
    source("url", long_name.c_str());
    EXPECT_EQ(std::string(jdrag_getitemstring(drag, 0, 0, 0)), std::string(2046, 'a'));
}

TEST_F(jdrag_test, item_symbols_drop_the_folder_and_the_patcher_suffix)
{
    // The folder goes in each case, but only the patcher suffix is removed: image.png keeps its
    // extension.
    const struct {
        const char *name, *expected;
    } cases[] = {{"/home/x/song.zovpat", "song"}, {"song.zovpat", "song"}, {"/a/b/image.png", "image.png"}};
    for (const auto &c : cases) {
        jdrag_new();
        source("patcher", c.name);
        EXPECT_STREQ(jdrag_getitemsymbol(drag, 0)->s_name, c.expected) << c.name;
    }
    jdrag_new();
    source("url", "a");
    source("url", "b");
    long count = 0;
    t_atom *names = nullptr;
    jdrag_attribute_getnames(drag, &count, &names);
    // Stops the test before names + 1 is read if the list is shorter. The array was allocated by
    // the call and belongs to the caller, hence the sysmem_freeptr at the end.
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(atom_getsym(names + 1)->s_name, "b");
    sysmem_freeptr(names);
}

}
