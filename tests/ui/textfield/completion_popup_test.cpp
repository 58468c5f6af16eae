// The completion list of an object box being typed into: what it lists and
// in which order, choosing with the keys or a click, and closing; the last
// case types with real X key events.
#include "ui/textfield/completion_popup.h"

#include "tests/ui/patcherview/view_test_support.h"
#include "database/refpage_least.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/message_loop_wait.h"
#include "support/net_helpers.h"
#include "support/fake_history.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "ui/patcherview/box_component.h"
#include "ui/patcherview/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/text/textfield_component.h"
#include "ui/ui_services_fixture.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/nametab.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Equal text gives the same symbol pointer.
t_symbol *S(const char *s)
{
    return gensym(s);
}

using strings = std::vector<std::string>;

// Rank -1 means never used, and a higher rank is a later use. With b at 3 and d at 7 the order is
// d, b, and then a and c as they stood; equal ranks keep their order as well.
TEST(completion_popup_rank, names_used_lately_come_first_then_the_rest_in_order)
{
    zov_test::editor_views_init();
    struct {
        std::vector<std::pair<const char *, t_atom_long>> items;
        strings expected;
    } cases[] = {
        {{{"a", -1}, {"b", -1}, {"c", -1}}, {"a", "b", "c"}},
        {{{"a", -1}, {"b", 3}, {"c", -1}, {"d", 7}}, {"d", "b", "a", "c"}},
        {{{"a", 0}, {"b", -1}}, {"a", "b"}}, // rank 0 is a use too
        {{{"a", 2}, {"b", 2}}, {"a", "b"}},
        {{}, {}},
    };
    for (const auto &c : cases) {
        std::vector<CompletionPopup::Item> items;
        for (const auto &[name, rank] : c.items)
            items.push_back({S(name), S("object"), {}, rank});
        // The items are sorted in place.
        CompletionPopup::rank(items);
        strings got;
        for (const auto &item : items)
            got.push_back(item.name->s_name);
        EXPECT_EQ(got, c.expected);
    }
}

// The popup lies in the view's own coordinates, so keys and clicks for it go through the view's
// peer. The list is brought up to date within each key press, which lets most tests look at it
// without running the message loop.
class completion_popup_test : public ::testing::Test {
protected:
    // Done once for the suite. The names are chosen so that "qz" matches just these three, two at
    // the start and one inside.
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        jnewobj_initclass();
        for (const char *name : {"qzalias", "qzmetro", "xqzinside"})
            nametab_add(S(name), S("qz_aliases.zvo"), nullptr, nullptr);
        // "qzmetro" is documented: a digest, two arguments and three attributes.
        t_dictionary *info = dictionary_new();
        dictionary_appendstring(info, S("digest"), "Beats in time");
        t_dictionary *args = dictionary_new();
        t_dictionary *interval = dictionary_new();
        dictionary_appendstring(interval, S("digest"), "Milliseconds");
        // An optional argument is listed in square brackets, as "[interval]"; "count", without
        // this key, is listed bare.
        dictionary_appendlong(interval, S("optional"), 1);
        dictionary_appenddictionary(args, S("interval"), &interval->d_obj);
        t_dictionary *count = dictionary_new();
        // With no digest to show, the hint falls back on the type, "int".
        dictionary_appendstring(count, S("type"), "int");
        dictionary_appenddictionary(args, S("count"), &count->d_obj);
        dictionary_appenddictionary(info, S("objargs"), &args->d_obj);
        t_dictionary *attrs = dictionary_new();
        t_dictionary *active = dictionary_new();
        dictionary_appendstring(active, S("digest"), "On or off");
        dictionary_appenddictionary(attrs, S("active"), &active->d_obj);
        t_dictionary *autostart = dictionary_new();
        dictionary_appendstring(autostart, S("type"), "int");
        dictionary_appenddictionary(attrs, S("autostart"), &autostart->d_obj);
        t_dictionary *fixed = dictionary_new();
        // Marks the attribute as one that cannot be set, which keeps "@armed" out of the hints.
        dictionary_appendlong(fixed, S("set"), 0);
        dictionary_appenddictionary(attrs, S("armed"), &fixed->d_obj);
        dictionary_appenddictionary(info, S("attributes"), &attrs->d_obj);
        object_refpage_register_class_info(nullptr, S("qzmetro"), info);
    }
    void SetUp() override
    {
        // Makes "qzmetro" the one name used lately, so it is listed ahead of "qzalias".
        zov_test::fake_history::entries() = {{S("qzmetro"), 5}};
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        t_dictionary *d =
            zov_test::box_dictionary({{"zovclass", "newobj"}, {"patching_rect", "10 10 80 20"}, {"text", ""}});
        box = newobject_fromdictionary(patcher, d);
        object_free(d);
        // If this fails the view is never made; TearDown allows for that.
        ASSERT_NE(box, nullptr);
        object_attr_setlong(patcher, _sym_locked, 0);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, S(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
        pc = view->patchercomponent;
        patcherview_set_visible(&view->ob, 1);
        pc->setBounds(40, 40, 320, 240);
        // Creates the native window, and with it the peer that receives the keys and clicks of the
        // tests.
        pc->addToDesktop(0);
        pc->setVisible(true);
    }
    // The view goes before the patcher it shows, and its window before the view.
    void TearDown() override
    {
        if (view) {
            pc->removeFromDesktop();
            object_free(view);
        }
        if (patcher)
            object_free(patcher);
    }

    TextfieldComponent *field() const { return pc->getBoxComponent(box)->getTextField(); }
    CompletionPopup *popup() const { return field()->getCompletionPopup(); }
    bool listing() const { return popup() && popup()->isVisible(); }
    // Reads the items whether or not the popup is visible; listing() answers that question.
    // Without a popup the result is empty.
    strings listed() const
    {
        strings out;
        if (popup())
            for (const auto &item : popup()->getItems())
                out.push_back(item.name->s_name);
        return out;
    }
    void begin()
    {
        field()->beginEdit();
        ASSERT_EQ(pc->getEditBox(), box);
    }
    // There is no wait between the keys, and the characters are sent one byte at a time, so the
    // text has to be ASCII.
    void type(const std::string &text)
    {
        for (char ch : text)
            pc->getPeer()->handleKeyPress(juce::KeyPress(ch, {}, juce::juce_wchar(ch)));
    }
    void key(int code) { pc->getPeer()->handleKeyPress(juce::KeyPress(code)); }
    // The text stored in the box, not that of the open editor, which editing() returns.
    std::string text() const
    {
        char *t = nullptr;
        long size = 0;
        object_method(jbox_get_textfield(box), S("gettextptr"), &t, &size);
        return t ? t : "";
    }
    // In the same order as listed(), so equal positions belong to the same item.
    strings digests() const
    {
        strings out;
        if (popup())
            for (const auto &item : popup()->getItems())
                out.push_back(item.digest.toStdString());
        return out;
    }
    std::string editing() const
    {
        TextfieldTextEditor *e = field()->getEditor();
        return e ? e->getText().toStdString() : "(not editing)";
    }
    void click_row(int row)
    {
        const juce::Rectangle<int> b = popup()->getBounds();
        // The 1 steps over the top border and the 9 goes some way down into the row. With row 1
        // the point is one row height further down.
        const juce::Point<float> at(float(b.getX() + 10), float(b.getY() + 1 + row * CompletionPopup::rowHeight() + 9));
        // A move to the place, then the press, then the release. The time goes forward by 300 ms
        // with each event, which puts the presses of two calls 900 ms apart.
        for (bool down : {false, true, false})
            pc->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                                            down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                                                 : juce::ModifierKeys(),
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time += 300);
    }

    zov_test::fake_history history;
    t_object *patcher = nullptr;
    t_object *box = nullptr;
    t_patcherview *view = nullptr;
    PatcherComponent *pc = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F(completion_popup_test, the_class_name_lists_completions_used_lately_first_under_the_box)
{
    begin();
    type("q");
    EXPECT_FALSE(listing()) << "one character has no alias names";
    type("z");
    ASSERT_TRUE(listing());
    EXPECT_EQ(listed(), (strings{"qzmetro", "qzalias", "xqzinside"}));
    EXPECT_EQ(popup()->getItems()[0].digest, "Beats in time");
    EXPECT_EQ(popup()->getItems()[1].digest, "");
    // No row is chosen at first, so Return still belongs to the typing until an arrow key is used.
    EXPECT_EQ(popup()->getSelectedRow(), -1);
    // The box's bounds are converted to the view's coordinates, the ones the popup is placed in.
    const juce::Rectangle<int> under = pc->getLocalArea(pc->getBoxComponent(box), pc->getBoxComponent(box)->getLocalBounds());
    EXPECT_EQ(popup()->getY(), under.getBottom());
    EXPECT_EQ(popup()->getX(), under.getX());
    // Three rows, and one pixel of border above and below.
    EXPECT_EQ(popup()->getHeight(), 3 * CompletionPopup::rowHeight() + 2);
    // "xqzinside" contains "qz" but not "qza", so it drops out as well.
    type("a");
    EXPECT_EQ(listed(), (strings{"qzalias"}));
    // Arguments are not completed; nor is a word nothing begins with.
    type(" ");
    EXPECT_FALSE(listing());
    // Back at the end of "qza", the list opens again by itself.
    key(juce::KeyPress::backspaceKey);
    EXPECT_TRUE(listing());
    type("nothing");
    EXPECT_FALSE(listing());
}

TEST_F(completion_popup_test, return_takes_the_selected_name_and_editing_goes_on)
{
    begin();
    type("qz");
    ASSERT_TRUE(listing());
    // From no selection the rows go 0, 1 and back to 0.
    key(juce::KeyPress::downKey);
    key(juce::KeyPress::downKey);
    key(juce::KeyPress::upKey);
    EXPECT_EQ(popup()->getSelectedRow(), 0);
    key(juce::KeyPress::returnKey);
    EXPECT_FALSE(listing());
    EXPECT_EQ(editing(), "qzmetro");
    // Taking a name also stores it in the box at once, while the edit is still open.
    EXPECT_EQ(text(), "qzmetro");
    // The caret stands after the seven letters, so more typing follows the name.
    EXPECT_EQ(field()->getEditor()->getCaretPosition(), 7);
    type(" 2");
    // Without a row chosen Return ends the typing, as one step to undo.
    key(juce::KeyPress::returnKey);
    EXPECT_EQ(pc->getEditBox(), nullptr);
    EXPECT_EQ(text(), "qzmetro 2");
    t_object *controller = jpatcher_get_controller(patcher);
    // The name taken from the list was stored halfway through the edit but must not become an undo
    // step of its own: one undo goes from "qzmetro 2" back to the empty box.
    ASSERT_EQ(jpatchercontroller_canundo(controller), 1);
    jpatchercontroller_undo(controller);
    EXPECT_EQ(text(), "");
}

TEST_F(completion_popup_test, a_click_takes_its_row_without_ending_the_typing)
{
    begin();
    type("qz");
    ASSERT_TRUE(listing());
    click_row(1);
    EXPECT_EQ(pc->getEditBox(), box);
    EXPECT_EQ(editing(), "qzalias");
    EXPECT_FALSE(listing());
    // The click must not move the focus to the list, or the "x" typed next would not reach the
    // editor.
    EXPECT_TRUE(field()->getEditor()->hasKeyboardFocus(false));
    type("x");
    EXPECT_EQ(editing(), "qzaliasx");
}

// Escape also drops the row chosen with Down. Otherwise the Return after it would take "qzmetro"
// instead of ending with "qz".
TEST_F(completion_popup_test, escape_closes_the_list_and_return_then_ends_with_the_typed_text)
{
    begin();
    type("qz");
    key(juce::KeyPress::downKey);
    key(juce::KeyPress::escapeKey);
    EXPECT_FALSE(listing());
    EXPECT_EQ(pc->getEditBox(), box);
    key(juce::KeyPress::returnKey);
    EXPECT_EQ(pc->getEditBox(), nullptr);
    EXPECT_EQ(text(), "qz");
    // Once the edit has ended there is no popup at all.
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(completion_popup_test, arguments_and_attributes_show_as_hints_that_are_not_chosen)
{
    begin();
    type("qzmetro ");
    ASSERT_TRUE(listing());
    EXPECT_EQ(listed(), (strings{"[interval]", "count"}));
    EXPECT_EQ(digests(), (strings{"Milliseconds", "int"}));
    // Hints cannot be selected: Down leaves the row at -1, and a click on one leaves the text as
    // it was.
    key(juce::KeyPress::downKey);
    EXPECT_EQ(popup()->getSelectedRow(), -1);
    click_row(0);
    EXPECT_EQ(editing(), "qzmetro ");
    // Settable attributes that begin as the "@" word does.
    type("1 @");
    EXPECT_EQ(listed(), (strings{"@active", "@autostart"}));
    type("ac");
    EXPECT_EQ(listed(), (strings{"@active"}));
    EXPECT_EQ(digests(), (strings{"On or off"}));
    type("x");
    EXPECT_FALSE(listing());
    // Takes the "x" away so that the word is "@ac" again; the blank and the 1 after it then move
    // the caret on to the attribute's value.
    key(juce::KeyPress::backspaceKey);
    type(" 1");
    EXPECT_FALSE(listing()) << "a value is no attribute name";
    // Return is the typing's: hints never take it.
    key(juce::KeyPress::backspaceKey);
    key(juce::KeyPress::backspaceKey);
    ASSERT_TRUE(listing());
    // The list is showing here, yet Return ends the edit, because no hint can be the selected row.
    key(juce::KeyPress::returnKey);
    EXPECT_EQ(pc->getEditBox(), nullptr);
    EXPECT_EQ(text(), "qzmetro 1 @ac");
}

// Being a known name is not enough for hints; they come from the class information, which
// "qzalias" does not have.
TEST_F(completion_popup_test, a_class_without_documentation_shows_no_hints)
{
    begin();
    type("qzalias ");
    EXPECT_FALSE(listing());
    type("@");
    EXPECT_FALSE(listing());
}

TEST_F(completion_popup_test, real_keys_type_into_the_box_and_pick_a_completion)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests under scripts/with-display";
    begin();
    // The window and then the editor need the focus, because xdotool's keys go to whatever has it.
    pc->getPeer()->grabFocus();
    field()->getEditor()->grabKeyboardFocus();
    ASSERT_TRUE(zov_test::pump_until([&] { return field()->getEditor()->hasKeyboardFocus(false); }));
    auto xdotool = [](const std::vector<std::string> &args) {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        zov_test::child_process run(argv);
        // While xdotool runs, wait() gives -1 and the message loop is kept going, so that its keys
        // are handled as they arrive.
        while (run.wait(100) == -1)
            zov_test::pump_for(10);
        zov_test::pump_for(50);
    };
    xdotool({"type", "--delay", "20", "qz"});
    ASSERT_TRUE(zov_test::pump_until([&] { return listing(); }, 5000));
    EXPECT_EQ(listed(), (strings{"qzmetro", "qzalias", "xqzinside"}));
    // Two presses of Down select row 1, and the first Return only takes that name. The edit goes
    // on, so a second Return is needed to end it.
    xdotool({"key", "Down", "Down", "Return"});
    ASSERT_TRUE(zov_test::pump_until([&] { return editing() == "qzalias"; }, 5000)) << editing();
    xdotool({"key", "Return"});
    ASSERT_TRUE(zov_test::pump_until([&] { return pc->getEditBox() == nullptr; }, 5000));
    EXPECT_EQ(text(), "qzalias");
}

}
