// The completion popup of an object box being typed into: the order of the
// names, filling in the first one, moving and choosing with the keys and
// the mouse, arguments and attributes once the name is typed, the popup's
// size, and a picture of it; the last case types with real X key events.
#include "ui/textfield/autocompletion_component.h"

#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/fake_history.h"
#include "support/interface_colours.h"
#include "support/message_loop_wait.h"
#include "support/net_helpers.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/boxoverlays/auto_completion_content_comp.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/text/textfield_component.h"
#include "ui/textfield/autocompletion_ranking.h"
#include "ui/ui_services_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/nametab.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// gensym gives the same pointer for the same text, so the tests can compare symbols by address and
// use them as keys in sets and tables.
t_symbol *S(const char *s)
{
    return gensym(s);
}

using strings = std::vector<std::string>;

// Within a group the incoming order stays, except that a favoured name moves to its front and
// recent names go by time, a larger number being later. In the fifth case "xqz" has the latest
// time, 9, yet comes third: "qzb" (5) and "qza" (1) begin with "qz" and go before it, and the
// unused "qzc" goes last.
TEST(autocompletion_rank, the_typed_name_then_recent_then_same_case_then_other_case_then_the_rest)
{
    zov_test::editor_views_init();
    struct {
        const char *word;
        strings names;
        std::vector<std::pair<const char *, t_atom_long>> history;
        strings favoured;
        strings expected;
    } cases[] = {
        // Two same-case names and one in another case, nothing recent or favoured.
        {"qz", {"qzb", "Qzc", "qza"}, {}, {}, {"qzb", "qza", "Qzc"}},
        // The second same-case name favoured takes the first place.
        {"qz", {"qzb", "Qzc", "qza"}, {}, {"qza"}, {"qza", "qzb", "Qzc"}},
        // The other-case name used lately comes before both.
        {"qz", {"qzb", "Qzc", "qza"}, {{"Qzc", 3}}, {}, {"Qzc", "qzb", "qza"}},
        // The typed word itself first whatever else holds.
        {"qza", {"qzab", "qza", "Qza"}, {{"qzab", 9}}, {"qzab"}, {"qza", "qzab", "Qza"}},
        // Recent names latest first; a recent name that does not begin with the word is its own group.
        {"qz", {"qza", "xqz", "qzb", "qzc"}, {{"qza", 1}, {"qzb", 5}, {"xqz", 9}}, {}, {"qzb", "qza", "xqz", "qzc"}},
        // Only the rest: a favoured one first, else the first.
        {"q", {"xa", "xb"}, {}, {"xb"}, {"xb", "xa"}},
        {"q", {"xa", "xb"}, {}, {}, {"xa", "xb"}},
        {"q", {}, {}, {}, {}},
    };
    for (const auto &c : cases) {
        std::vector<t_symbol *> names;
        for (const auto &n : c.names)
            names.push_back(S(n.c_str()));
        // Cases without recent names pass a null history instead of an empty table, so the ranking
        // has to cope with having none. The favoured set is passed every time, even when empty.
        t_hashtab *history = c.history.empty() ? nullptr : hashtab_new(0);
        for (const auto &[name, time] : c.history)
            hashtab_storelong(history, S(name), time);
        std::unordered_set<t_symbol *> favoured;
        for (const auto &n : c.favoured)
            favoured.insert(S(n.c_str()));
        strings got;
        for (t_symbol *s : autocompletion_rank(c.word, names, history, &favoured))
            got.push_back(s->s_name);
        EXPECT_EQ(got, c.expected) << c.word << " " << c.names.size();
        if (history)
            object_free(history);
    }
}

// The file is a dictionary of entries, each with its own lists; the reader gathers the lists of
// all entries into two sets, whatever key an entry stands under.
TEST(autocompletion_rank, every_entry_of_the_file_adds_its_winners_and_losers)
{
    zov_test::editor_views_init();
    auto entry = [](std::vector<const char *> winners, std::vector<const char *> losers) {
        t_dictionary *d = dictionary_new();
        for (auto [key, list] : {std::pair{"winners", &winners}, std::pair{"losers", &losers}}) {
            std::vector<t_atom> av(list->size());
            for (size_t i = 0; i < list->size(); ++i)
                atom_setsym(&av[i], S((*list)[i]));
            // An empty list is left out of the entry, so the entry for "t" has no "losers" key at
            // all and the reader must accept that.
            if (!av.empty())
                dictionary_appendatoms(d, S(key), long(av.size()), av.data());
        }
        return d;
    };
    t_dictionary *file = dictionary_new();
    t_dictionary *a = entry({"print", "pack"}, {"prepend"});
    t_dictionary *b = entry({"trigger"}, {});
    // The entries hang under the file from here on; the test frees only the file and not a or b.
    dictionary_appenddictionary(file, S("p"), &a->d_obj);
    dictionary_appenddictionary(file, S("t"), &b->d_obj);
    std::unordered_set<t_symbol *> winners, losers;
    autocompletion_read_winners(file, winners, losers);
    EXPECT_EQ(winners, (std::unordered_set<t_symbol *>{S("print"), S("pack"), S("trigger")}));
    EXPECT_EQ(losers, (std::unordered_set<t_symbol *>{S("prepend")}));
    object_free(file);
}

// The height is the row count held between 7 and 10, times 20: 0 rows give 7 * 20 = 140, 8 give
// 160, and 30 give 10 * 20 = 200. The width does not depend on the rows.
TEST(autocompletion_size, seven_to_ten_rows_of_twenty_pixels_350_wide)
{
    struct {
        int rows, height;
    } cases[] = {{0, 140}, {3, 140}, {7, 140}, {8, 160}, {9, 180}, {10, 200}, {30, 200}};
    for (const auto &c : cases)
        EXPECT_EQ(AutoCompletionComponent::defaultContentSize(c.rows), juce::Point<int>(350, c.height)) << c.rows;
}

// Each test edits one empty object box in a view with its own window. Keys go in through the
// window's peer, as the system would deliver them, and the tests then read the editor with
// editing() and highlighted(), and the popup with rows() and selected().
class autocompletion_component_test : public ::testing::Test {
protected:
    // Runs once for the suite, so the names and the documentation registered here are shared by
    // its tests and must not be changed by one of them. The exact lists expected below hold only
    // while no other known name contains "qz".
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        jnewobj_initclass();
        // The picture test checks that no colour asked for is unset, which needs the shipped
        // colours loaded first.
        zov_test::load_shipped_interface_colours();
        // Two names begin with "qz" and the third only contains it, so that one list shows both
        // kinds of match.
        for (const char *name : {"qzalias", "qzmetro", "xqzinside"})
            nametab_add(S(name), S("qz_aliases.zvo"), nullptr, nullptr);
        // "qzmetro" is documented: a digest, two arguments and three attributes.
        t_dictionary *info = dictionary_new();
        dictionary_appendstring(info, S("digest"), "Beats in time");
        t_dictionary *args = dictionary_new();
        t_dictionary *interval = dictionary_new();
        dictionary_appendstring(interval, S("digest"), "Milliseconds");
        // An optional argument without a type gets a row with no detail, even though it has a
        // digest. "count" below has a type and no "optional" key, and shows as "(int, required)".
        dictionary_appendlong(interval, S("optional"), 1);
        dictionary_appenddictionary(args, S("interval"), &interval->d_obj);
        t_dictionary *count = dictionary_new();
        dictionary_appendstring(count, S("type"), "int");
        dictionary_appenddictionary(args, S("count"), &count->d_obj);
        dictionary_appenddictionary(info, S("objargs"), &args->d_obj);
        t_dictionary *attrs = dictionary_new();
        t_dictionary *active = dictionary_new();
        dictionary_appendstring(active, S("digest"), "On or off");
        dictionary_appendstring(active, S("type"), "int");
        // The digest goes into the attribute's row; this longer text is what the description area
        // shows.
        dictionary_appendstring(active, S("description"), "Turns the beat on or off");
        dictionary_appenddictionary(attrs, S("active"), &active->d_obj);
        t_dictionary *autostart = dictionary_new();
        dictionary_appendstring(autostart, S("type"), "float");
        // A size above one makes the detail a plural with its number, "(2 floats)". With no
        // digest, nothing follows it.
        dictionary_appendlong(autostart, S("size"), 2);
        dictionary_appenddictionary(attrs, S("autostart"), &autostart->d_obj);
        t_dictionary *fixed = dictionary_new();
        // An attribute with "set" 0 cannot be set and is not offered, so "@a" does not list
        // "armed" and the header counts 2 attributes, not 3.
        dictionary_appendlong(fixed, S("set"), 0);
        dictionary_appenddictionary(attrs, S("armed"), &fixed->d_obj);
        dictionary_appenddictionary(info, S("attributes"), &attrs->d_obj);
        // The popup finds the documentation by this class name. The dictionary is not freed here,
        // because the tests read it later.
        object_refpage_register_class_info(nullptr, S("qzmetro"), info);
    }
    void SetUp() override
    {
        // The size is remembered across popups, beyond the life of one test. It is forgotten here
        // and again in TearDown so that a test that resizes the popup does not change the sizes
        // seen by the next.
        AutoCompletionComponent::forgetRememberedSize();
        // Assigning replaces what an earlier test left. "qzmetro" is the one recent name, which
        // puts it ahead of "qzalias".
        zov_test::fake_history::entries() = {{S("qzmetro"), 5}};
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        t_dictionary *d =
            zov_test::box_dictionary({{"zovclass", "newobj"}, {"patching_rect", "10 10 80 20"}, {"text", ""}});
        box = newobject_fromdictionary(patcher, d);
        object_free(d);
        // A failure here leaves SetUp before the view is made, which is why TearDown checks the
        // pointers before it uses them.
        ASSERT_NE(box, nullptr);
        // The patcher has to be unlocked for the box's text to be edited.
        object_attr_setlong(patcher, _sym_locked, 0);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, S(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
        pc = view->patchercomponent;
        patcherview_set_visible(&view->ob, 1);
        pc->setBounds(40, 40, 320, 240);
        // This gives the component its native window; before it getPeer() returns null, and type()
        // and key() have nowhere to send their keys.
        pc->addToDesktop(0);
        pc->setVisible(true);
    }
    // Takes things down in the reverse order of SetUp: the window first, then the view, and last
    // the patcher that the view shows.
    void TearDown() override
    {
        if (view) {
            pc->removeFromDesktop();
            object_free(view);
        }
        if (patcher)
            object_free(patcher);
        AutoCompletionComponent::forgetRememberedSize();
    }

    // Looked up afresh on each call, as are the popup and the editor, because those come and go
    // with the edit and a kept pointer could outlive them.
    TextfieldComponent *field() const { return pc->getBoxComponent(box)->getTextField(); }
    AutoCompletionComponent *popup() const { return field()->getAutocompletion(); }
    // The popup can exist with its list hidden, as after Escape, so both are checked.
    bool listing() const { return popup() && popup()->listBoxVisible(); }
    // What each list row shows: its text, and " | " with its detail when it has one.
    strings rows() const
    {
        strings out;
        AutoCompletionComponent *p = popup();
        if (!p || !p->listBoxVisible())
            return out;
        for (int s = 0; s < p->getNumSections(); ++s) {
            void *section = p->getSectionAtIndex(s);
            // The list of class names shows no header; arguments and attributes stand under one
            // each, marked "# " here.
            if (p->isSectionHeaderVisible(section))
                out.push_back("# " + p->getSectionHeaderName(section).toStdString());
            // A closed section adds its header and none of its rows. That is how the tests see
            // that the arguments fold away while attributes are being typed.
            if (!p->isSectionOpen(section))
                continue;
            for (int r = 0; r < p->getNumRowsForSection(section); ++r) {
                juce::Image icon;
                juce::String text, detail;
                // The item comes back through the last arguments: text and detail are compared,
                // the icon is ignored.
                p->getSectionItem(section, r, icon, nullptr, text, detail);
                out.push_back(text.toStdString() + (detail.isEmpty() ? "" : " | " + detail.toStdString()));
            }
        }
        return out;
    }
    // A failed check in here ends only this helper, not the test that called it.
    void begin()
    {
        field()->beginEdit();
        ASSERT_EQ(pc->getEditBox(), box);
    }
    // Each key, then the posted change notices.
    void type(const std::string &text)
    {
        for (char ch : text) {
            pc->getPeer()->handleKeyPress(juce::KeyPress(ch, {}, juce::juce_wchar(ch)));
            zov_test::pump_for(20);
        }
    }
    // The text character is 0, so the press carries a key code and modifiers but types nothing by
    // itself.
    void key(int code, juce::ModifierKeys mods = {})
    {
        pc->getPeer()->handleKeyPress(juce::KeyPress(code, mods, 0));
        zov_test::pump_for(20);
    }
    // The text stored in the box, as opposed to editing(), which reads the open editor. The two
    // can differ until the edit ends.
    std::string text() const
    {
        char *t = nullptr;
        long size = 0;
        object_method(jbox_get_textfield(box), S("gettextptr"), &t, &size);
        return t ? t : "";
    }
    std::string editing() const
    {
        TextfieldTextEditor *e = field()->getEditor();
        return e ? e->getText().toStdString() : "(not editing)";
    }
    std::string highlighted() const
    {
        TextfieldTextEditor *e = field()->getEditor();
        return e ? e->getHighlightedText().toStdString() : "";
    }
    // -2 means that no list is showing, to keep it apart from the -1 a list box returns when no
    // row is selected.
    int selected() const { return listing() ? popup()->getListBox()->getSelectedRow() : -2; }

    zov_test::fake_history history;
    t_object *patcher = nullptr;
    t_object *box = nullptr;
    t_patcherview *view = nullptr;
    PatcherComponent *pc = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// The recent name comes first and is filled in, what was filled in
// highlighted; a deletion does not fill it in again.
TEST_F(autocompletion_component_test, the_first_name_is_filled_in_and_a_deletion_leaves_the_typed_text)
{
    begin();
    type("qz");
    ASSERT_TRUE(listing());
    // A name without a digest still gets the dash, with nothing after it.
    EXPECT_EQ(rows(), (strings{"qzmetro | - Beats in time", "qzalias | - ", "xqzinside | - "}));
    EXPECT_EQ(editing(), "qzmetro");
    EXPECT_EQ(highlighted(), "metro");
    EXPECT_EQ(selected(), 0);
    // One Backspace removes the whole highlighted "metro" and leaves the two typed letters.
    // Filling in now would undo the deletion, so it waits for the next typed letter.
    key(juce::KeyPress::backspaceKey);
    EXPECT_EQ(editing(), "qz");
    type("a");
    EXPECT_EQ(editing(), "qzalias");
    EXPECT_EQ(highlighted(), "lias");
    // Return takes the filled-in name as typed.
    key(juce::KeyPress::returnKey);
    EXPECT_EQ(pc->getEditBox(), nullptr);
    EXPECT_EQ(text(), "qzalias");
    // The popup goes away with the edit, it is not just hidden.
    EXPECT_EQ(popup(), nullptr);
}

// A stand-in application object holding the space-bar preference, read
// when a popup is made.
struct space_pref {
    t_object ob;
    char autocompletionspace;
};

t_object *make_space_pref(bool on)
{
    // The class is made and registered on the first call only; later calls reuse it.
    static t_class *c = [] {
        t_class *k = class_new("qz_space_pref", nullptr, nullptr, sizeof(space_pref), nullptr, 0);
        // The attribute reads the char straight from the object by its offset, so storing into the
        // field is enough to set the preference.
        class_addattr(k, attr_offset_new("autocompletionspace", _sym_char, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(space_pref, autocompletionspace))));
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *x = static_cast<space_pref *>(object_alloc(c));
    x->autocompletionspace = on ? 1 : 0;
    return &x->ob;
}

// With the preference on, the space bar accepts the filled-in name and the
// blank follows it; off, the blank replaces what was filled in.
TEST_F(autocompletion_component_test, the_space_bar_accepts_the_filled_in_name_when_the_preference_says_so)
{
    struct {
        bool preference;
        const char *after;
    } cases[] = {{true, "qzmetro "}, {false, "qz "}};
    // The application object is found through the symbol "zov". The real one, or null, is kept
    // here and put back after each round.
    t_object *previous = static_cast<t_object *>(S("zov")->s_thing);
    for (const auto &c : cases) {
        t_object *zov = make_space_pref(c.preference);
        // This has to be in place before the typing starts, because the preference is read when
        // the popup is made.
        S("zov")->s_thing = zov;
        begin();
        type("qz");
        ASSERT_TRUE(listing());
        ASSERT_EQ(highlighted(), "metro");
        type(" ");
        EXPECT_EQ(editing(), c.after) << "preference " << c.preference;
        field()->endEdit();
        S("zov")->s_thing = previous;
        object_free(zov);
        // Empties the box so that the second round starts from the same state as the first.
        object_method(jbox_get_textfield(box), S("settext"), const_cast<char *>(""));
    }
}

// Each move also replaces the filled-in name with that of the new row. Unlike the attribute list,
// this one does not go round at the top, and Shift with Down moves up.
TEST_F(autocompletion_component_test, the_arrows_move_in_the_list_and_take_the_row)
{
    begin();
    type("qz");
    ASSERT_TRUE(listing());
    key(juce::KeyPress::upKey);
    EXPECT_EQ(selected(), 0) << "Up at row 0 does nothing";
    key(juce::KeyPress::downKey);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(editing(), "qzalias");
    key(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(editing(), "qzmetro");
    EXPECT_TRUE(field()->getEditor()->hasKeyboardFocus(false)) << "the popup never takes the focus";
    // Escape closes the list alone; the box is still being edited.
    key(juce::KeyPress::escapeKey);
    EXPECT_FALSE(listing());
    EXPECT_EQ(pc->getEditBox(), box);
}

// The Done button is the project's close button: clicking it hides the list
// and leaves the edit running.
TEST_F(autocompletion_component_test, the_done_button_hides_the_list)
{
    begin();
    type("qz");
    ASSERT_TRUE(listing());
    CloseButton *done = popup()->getDoneButton();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->getName().toStdString(), "Done");
    EXPECT_EQ(done->getBoxListener(), nullptr);
    // If the button took the focus, a click on it would take the keys away from the editor.
    EXPECT_FALSE(done->getWantsKeyboardFocus());
    done->triggerClick();
    // triggerClick only posts the click, so the list is still showing until the message loop has
    // run.
    ASSERT_TRUE(zov_test::pump_until([&] { return !listing(); }, 5000));
    EXPECT_EQ(pc->getEditBox(), box);
    // The filled-in name stays in the editor when the list is hidden.
    EXPECT_EQ(editing(), "qzmetro");
}

// A blank after the name lists its arguments; an "@" word its attributes,
// marked by the typed letters; a click puts the attribute in.
TEST_F(autocompletion_component_test, arguments_and_attributes_follow_the_name)
{
    begin();
    type("qzmetro");
    // Leaves the caret after the name with nothing highlighted, so that the blank is added to the
    // name and does not replace a part of it.
    key(juce::KeyPress::rightKey);
    type(" ");
    ASSERT_TRUE(listing());
    // The mode is 1 while an argument is due and 2 while the caret is in an "@" word.
    EXPECT_EQ(popup()->getMode(), 1);
    EXPECT_TRUE(popup()->getContent()->showsDescription());
    // Both headers show at once, but only the section that fits the caret is open. Here that is
    // the arguments, so the attributes show as a header without rows.
    EXPECT_EQ(rows(), (strings{"# qzmetro Arguments (2)", "interval", "count | (int, required)",
                               "# qzmetro Attributes (2)"}));
    type("1 @a");
    EXPECT_EQ(popup()->getMode(), 2);
    EXPECT_EQ(rows(), (strings{"# qzmetro Arguments (2)", "# qzmetro Attributes (2)", "@active | (int) - On or off",
                               "@autostart | (2 floats)"}));
    type("c");
    EXPECT_EQ(rows(), (strings{"# qzmetro Arguments (2)", "# qzmetro Attributes (2)", "@active | (int) - On or off"}));
    EXPECT_EQ(popup()->getContent()->getDescriptionText(), "Turns the beat on or off");
    type("x");
    // With no match the headers stay, so the list remains open, though empty.
    EXPECT_EQ(rows(), (strings{"# qzmetro Arguments (2)", "# qzmetro Attributes (2)"}));
    // Three deletions take away "x", "c" and "a" and leave a bare "@", which matches both
    // attributes again.
    key(juce::KeyPress::backspaceKey);
    key(juce::KeyPress::backspaceKey);
    key(juce::KeyPress::backspaceKey);
    // Down onto an attribute takes it in place of the "@" word; typing goes on.
    strings taken;
    // The list is not narrowed to the attribute just taken: after "@active" the second Down still
    // finds "@autostart". With two rows, four presses go round twice.
    for (int i = 0; i < 4; ++i) {
        key(juce::KeyPress::downKey);
        taken.push_back(editing());
    }
    EXPECT_EQ(taken, (strings{"qzmetro 1 @active", "qzmetro 1 @autostart", "qzmetro 1 @active",
                              "qzmetro 1 @autostart"}))
        << "the selection goes round";
    type(" 2");
    EXPECT_EQ(editing(), "qzmetro 1 @autostart 2");
}

// "qzalias" is a known name with no class information registered, so neither the blank nor the "@"
// has something to show.
TEST_F(autocompletion_component_test, a_class_without_documentation_lists_nothing_after_its_name)
{
    begin();
    type("qzalias");
    key(juce::KeyPress::rightKey);
    type(" ");
    EXPECT_FALSE(listing());
    type("@");
    EXPECT_FALSE(listing());
}

// The popup sits under the editor; later popups open at the size the user
// gave one.
TEST_F(autocompletion_component_test, the_popup_opens_under_the_editor_at_the_size_last_given)
{
    begin();
    type("qz");
    ASSERT_TRUE(listing());
    AutoCompletionComponent *p = popup();
    TextfieldTextEditor *e = field()->getEditor();
    // Under the editor and its bottom margin of 3 (the editor may have moved by a fraction since).
    const juce::Point<int> under = e->getScreenPosition() + juce::Point<int>(0, e->getHeight() + 3);
    EXPECT_EQ(p->getScreenX(), under.x);
    EXPECT_NEAR(p->getScreenY(), under.y, 1);
    // Three names need less than the least height, so the content has the default size for seven
    // rows, 350 by 140.
    EXPECT_EQ(p->getContentComponent()->getBounds().getWidth(), 350);
    EXPECT_EQ(p->getContentComponent()->getBounds().getHeight(), 140);
    EXPECT_EQ(p->getHeight(), 160) << "the 20 pixels at the bottom";
    // The strip below the content runs from 140 to 160; the button starts at 160 - 15 = 145, is 12
    // high, and so ends 3 pixels above the bottom.
    EXPECT_EQ(p->getDoneButton()->getBounds(), juce::Rectangle<int>(7, 160 - 15, 12, 12));
    // The popup's window must not receive keys, or the typing would stop reaching the editor.
    EXPECT_NE(p->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowIgnoresKeyPresses, 0);
    // Sets the size of the whole popup. The next one has a content height of 320 - 20 = 300, so
    // the strip at the bottom is not added twice.
    p->setSize(420, 320);
    key(juce::KeyPress::returnKey);
    begin();
    type("qz");
    ASSERT_TRUE(listing());
    EXPECT_EQ(popup()->getContentComponent()->getWidth(), 420);
    EXPECT_EQ(popup()->getContentComponent()->getHeight(), 300);
}

// Every colour the popup draws with is one the program ships.
TEST_F(autocompletion_component_test, picture_of_the_names_and_of_the_attributes)
{
    // Records the colours asked for from here on, so it is made before the first popup.
    zov_test::asked_colours asked;
    begin();
    type("qz");
    ASSERT_TRUE(listing());
    // The first round draws the list of names. The keys at the end of the round accept the name
    // and type " 1 @", which brings up the attributes for the second.
    for (const char *name : {"autocompletion_names", "autocompletion_attributes"}) {
        AutoCompletionComponent *p = popup();
        ASSERT_NE(p, nullptr);
        juce::Image picture(juce::Image::ARGB, p->getWidth(), p->getHeight(), true);
        {
            // The block ends the graphics context before the picture is compared, so that all
            // drawing has reached the image.
            juce::Graphics g(picture);
            p->paintEntireComponent(g, false);
        }
        zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/textfield/golden"), name);
        key(juce::KeyPress::rightKey);
        type(" 1 @");
        ASSERT_TRUE(listing());
    }
    EXPECT_EQ(asked.unset(), strings{});
}

TEST_F(autocompletion_component_test, real_keys_type_into_the_box_and_pick_a_completion)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests under scripts/with-display";
    begin();
    pc->getPeer()->grabFocus();
    // X sends keys to the window that has the focus, and the window passes them to its focused
    // component, so both have to be right before xdotool starts.
    field()->getEditor()->grabKeyboardFocus();
    ASSERT_TRUE(zov_test::pump_until([&] { return field()->getEditor()->hasKeyboardFocus(false); }));
    auto xdotool = [](const std::vector<std::string> &args) {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        zov_test::child_process run(argv);
        // A result of -1 means that xdotool is still running. The message loop is run meanwhile,
        // since the key events are handled in this process; the last wait is for those that come
        // in late.
        while (run.wait(100) == -1)
            zov_test::pump_for(10);
        zov_test::pump_for(50);
    };
    xdotool({"type", "--delay", "20", "qz"});
    ASSERT_TRUE(zov_test::pump_until([&] { return listing(); }, 5000));
    EXPECT_TRUE(field()->getEditor()->hasKeyboardFocus(false));
    // Opening the popup must leave the focus with the view's window, or the next keys would go
    // elsewhere.
    EXPECT_TRUE(pc->getPeer()->isFocused());
    ASSERT_TRUE(zov_test::pump_until([&] { return listing() && editing() == "qzmetro"; }, 5000)) << editing();
    xdotool({"key", "Down"});
    ASSERT_TRUE(zov_test::pump_until([&] { return editing() == "qzalias"; }, 5000)) << editing();
    xdotool({"key", "Return"});
    ASSERT_TRUE(zov_test::pump_until([&] { return pc->getEditBox() == nullptr; }, 5000));
    EXPECT_EQ(text(), "qzalias");
}

}
