// A caption's context menu: the control's entries under the caption as
// header, a leading "-" shown disabled without it, a choice handed back
// 0-based, nothing for entries that offer nothing; the caption underlined
// while hovered only when there is a menu or documentation; caption texts
// refreshed from the view's caption owner.
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "app/ui/theme_colour.h"
#include "tests/graphics/draw/golden_compare.h"
#include "zov/atomarray.h"
#include "zov/jpopupmenu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zov_test::control_item;
using zov_test::fake_item_state;

// A menu line with its disabled flag, which these tests need to tell greyed entries from ones that
// can be chosen.
struct added_item {
    int id;
    std::string text;
    int disabled;
};
std::vector<added_item> added;
std::vector<std::string> headers;
// What the popup below returns as the chosen id, set by a test before it clicks.
int popup_result = 0;
// Counts openings, so a test can tell a menu that was dismissed from one that never opened.
int popups = 0;

class caption_menu_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::toolbar_suite_init();
        zov_test::register_fake_items();
    }
    void SetUp() override
    {
        // The fake controls share this one state, so entries and choices left by an earlier test
        // would otherwise reach the next.
        fake_item_state() = {};
        added.clear();
        headers.clear();
        popup_result = 0;
        popups = 0;
    }
    // Stands alone, without a frame. As a fixture member it outlives the entries that tests create
    // on the stack with a pointer to it.
    PatcherToolbarComponent toolbar{PatcherToolbarComponent::bottom};
};

}

extern "C" void jpopupmenu_additem(t_jpopupmenu *, int id, const char *text, t_jrgba *, int, int disabled,
                                   struct _jsurface *)
{
    added.push_back({id, text ? text : "", disabled});
}

extern "C" void jpopupmenu_addheader(t_jpopupmenu *, const char *text) { headers.emplace_back(text ? text : ""); }

extern "C" int jpopupmenu_popup_aboverect(t_jpopupmenu *, t_rect, int)
{
    ++popups;
    return popup_result;
}

// Documentation topics for one command only.
extern "C" t_atomarray *topics_forcommand(t_symbol *command)
{
    // Built on the first call and shared by later ones. Only one command name gets it, so the hint
    // test can tell documentation from a menu.
    static t_atomarray *topics = [] {
        t_atom a;
        atom_setsym(&a, gensym("Locking"));
        return atomarray_new(1, &a);
    }();
    return command == gensym("captionmenuhinttopics") ? topics : nullptr;
}

TEST_F(caption_menu_test, the_controls_entries_follow_the_caption)
{
    auto *item = control_item("captionmenurecord", "Quick Record", "toolbartestmenuitem", 100, 100);
    fake_item_state().menu_entries = {"Show Recordings", "-Copy Last Recording Path to Clipboard"};
    PatcherToolbarItemComponent entry(&toolbar, 1, item);
    // Starts null, so the check below proves that getCaptionMenu filled it in.
    t_symbol *symbol = nullptr;
    t_jpopupmenu *menu = entry.getCaptionMenu(&symbol);
    ASSERT_NE(menu, nullptr);
    // The caller destroys the menu. The checks that follow read the recorded headers and lines,
    // which do not depend on it.
    jpopupmenu_destroy(menu);
    EXPECT_EQ(symbol, gensym("captionmenurecord"));
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0], "Quick Record");
    ASSERT_EQ(added.size(), 2u);
    // Ids count up from 1000 in the order of the control's entries, so index 0 is 1000 and index 1
    // is 1001.
    EXPECT_EQ(added[0].id, 1000);
    EXPECT_EQ(added[0].text, "Show Recordings");
    EXPECT_EQ(added[0].disabled, 0);
    EXPECT_EQ(added[1].id, 1001);
    // The leading "-" is gone from the text and has become the disabled flag instead.
    EXPECT_EQ(added[1].text, "Copy Last Recording Path to Clipboard");
    EXPECT_EQ(added[1].disabled, 1);
}

TEST_F(caption_menu_test, entries_that_offer_nothing_have_no_menu)
{
    auto *command = zov_test::command_item("captionmenucommand", "Lock", nullptr);
    auto *plain = control_item("captionmenuplain", "Title", "toolbartestitem", 100, 100);
    // Same class as the control that has a menu above, but SetUp left its list of entries empty,
    // which must also give no menu rather than a bare header.
    auto *empty = control_item("captionmenuempty", "Record", "toolbartestmenuitem", 100, 100);
    for (auto *item : {command, plain, empty}) {
        PatcherToolbarItemComponent entry(&toolbar, 1, item);
        t_symbol *symbol = nullptr;
        EXPECT_EQ(entry.getCaptionMenu(&symbol), nullptr) << item->name->s_name;
        EXPECT_EQ(symbol, nullptr) << item->name->s_name;
    }
}

TEST_F(caption_menu_test, a_choice_reaches_the_control_zero_based)
{
    auto *item = control_item("captionmenuchoice", "Quick Record", "toolbartestmenuitem", 100, 100);
    fake_item_state().menu_entries = {"Show Recordings", "Copy Path"};
    // Each popup result is paired with the indexes the control should receive: 1001 - 1000 = 1 and
    // 1000 - 1000 = 0. Neither the dismissal, 0, nor 5, which lies below the first id, may reach
    // the control.
    const struct {
        int result;
        std::vector<long> chosen;
    } cases[] = {{0, {}}, {5, {}}, {1001, {1}}, {1000, {0}}};
    for (const auto &c : cases) {
        // Only the choices are cleared. Resetting the whole state would also drop the menu entries
        // that every case needs.
        fake_item_state().chosen.clear();
        PatcherToolbarItemComponent entry(&toolbar, 1, item);
        entry.setBounds(0, 0, 100, 34);
        // The caption component does not exist until this call, and it is the caption, not the
        // entry, that takes the click.
        entry.showCaption();
        ASSERT_NE(entry.caption, nullptr);
        popup_result = c.result;
        popups = 0;
        // The event is built by hand and passed straight in, so no real mouse is needed. The popup
        // above returns at once, so the choice has been delivered when this call ends.
        entry.caption->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {2, 2},
                                                  juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0,
                                                  entry.caption.get(), entry.caption.get(), juce::Time(), {2, 2},
                                                  juce::Time(), 1, false));
        // The menu must open in every case, so an empty list of choices comes from the result and
        // not from a missing menu.
        EXPECT_EQ(popups, 1) << c.result;
        EXPECT_EQ(fake_item_state().chosen, c.chosen) << c.result;
    }
}

TEST_F(caption_menu_test, a_hovered_caption_hints_at_its_menu)
{
    // No menu entries are set in this test, yet the hint is expected for this control. Hinting
    // therefore does not depend on there being entries, unlike getCaptionMenu, which gives null
    // for such a control.
    auto *withMenu = control_item("captionmenuhint", "Quick Record", "toolbartestmenuitem", 100, 100);
    auto *command = zov_test::command_item("captionmenuhintcommand", "Lock", nullptr);
    auto *documented = zov_test::command_item("captionmenuhinttopics", "Lock", nullptr);
    const struct {
        t_jtoolbaritem *item;
        bool hint;
    } cases[] = {{withMenu, true}, {command, false}, {documented, true}};
    for (const auto &c : cases) {
        PatcherToolbarItemComponent entry(&toolbar, 1, c.item);
        entry.showCaption();
        ASSERT_NE(entry.caption, nullptr);
        // Showing the caption is not enough: the hint may appear only after the mouse has entered
        // it.
        EXPECT_FALSE(entry.caption->showsMenuHint());
        entry.caption->mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {2, 2},
                                                   {}, 0, 0, 0, 0, 0, entry.caption.get(), entry.caption.get(),
                                                   juce::Time(), {2, 2}, juce::Time(), 1, false));
        EXPECT_EQ(entry.caption->showsMenuHint(), c.hint) << c.item->name->s_name;
    }
}

// The caption owner answers "caption" (item id, toggled, out text).
struct caption_owner {
    // The object header comes first, so a pointer to it is also a pointer to the whole struct when
    // the message arrives.
    t_object ob;
    const char *answer;
    long id, toggled;
};
// Notes what it was asked, and leaves the out text untouched when it has no answer. That is how
// the caller can tell silence and fall back to the entry's own caption.
void caption_owner_caption(caption_owner *x, long id, long toggled, const char **out)
{
    x->id = id;
    x->toggled = toggled;
    if (x->answer)
        *out = x->answer;
}

TEST_F(caption_menu_test, captions_refresh_from_the_caption_owner_else_the_entry)
{
    // The class is made once, on the first run of this test, and kept for the life of the program.
    static t_class *owner_class = [] {
        t_class *k = class_new("captionmenutestowner", nullptr, nullptr, sizeof(caption_owner), nullptr, 0);
        class_addmethod(k, fn_cast<method>(caption_owner_caption), "caption", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *owner = static_cast<caption_owner *>(object_alloc(owner_class));
    // The caption owner is a field of the view, so this test needs a whole frame and not just the
    // fixture's toolbar.
    zov_test::toolbar_frame frame;
    auto *item = zov_test::command_item("captionmenurefresh", "Lock", "Lock the Patcher");
    const struct {
        const char *what;
        bool owned;
        const char *answer;
        const char *text;
    } cases[] = {
        {"owner answers", true, "Locked by the Lesson", "Locked by the Lesson"},
        {"owner is silent", true, nullptr, "Lock the Patcher"},
        {"no owner", false, nullptr, "Lock the Patcher"},
    };
    for (const auto &c : cases) {
        auto &toolbar = frame.toolbar(PatcherToolbarComponent::bottom);
        PatcherToolbarItemComponent entry(&toolbar, 3, item);
        toolbar.addAndMakeVisible(entry);
        // Makes the toggled value passed to the owner 1, without notifying listeners of a click.
        entry.setToggleState(true, juce::dontSendNotification);
        owner->answer = c.answer;
        frame.view->captionowner = c.owned ? &owner->ob : nullptr;
        entry.updateCaption(item, &frame.view->ob); // no caption yet: nothing to do
        entry.showCaption();
        // showCaption may already have set the right text. Overwriting it proves that the second
        // updateCaption wrote the expected one.
        entry.caption->setText("stale");
        entry.updateCaption(item, &frame.view->ob);
        EXPECT_EQ(entry.caption->getText(), juce::String(c.text)) << c.what;
        // Without an owner nothing is asked, so the numbers recorded by earlier cases say nothing
        // here.
        if (c.owned) {
            EXPECT_EQ(owner->id, 3) << c.what;
            EXPECT_EQ(owner->toggled, 1) << c.what;
        }
    }
    // The frame outlives the owner, so its view must let go of the pointer before the object is
    // freed.
    frame.view->captionowner = nullptr;
    object_free(owner);
}

// A caption with side lines, and a hovered caption that has a menu.
TEST_F(caption_menu_test, captions_plain_and_hinting)
{
    auto *item = control_item("captionmenugolden", "Quick Record", "toolbartestmenuitem", 100, 100);
    PatcherToolbarItemComponent entry(&toolbar, 1, item);
    entry.showCaption();
    ASSERT_NE(entry.caption, nullptr);
    ToolbarCaptionComponent lined(nullptr, "Lock (Switch to Run Mode)", {0, 0, 29, 34}, 1, {0, 0, 800, 800},
                                  theme_colour("toolbar_enabled_off"), theme_colour("toolbar_background_active"),
                                  true);
    // Turns the hint on before painting, so the lower caption is drawn in its hovered state.
    entry.caption->mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {2, 2}, {}, 0, 0,
                                               0, 0, 0, entry.caption.get(), entry.caption.get(), juce::Time(),
                                               {2, 2}, juce::Time(), 1, false));
    // Takes the wider of the two captions, so neither is cut off in the shared image of two rows,
    // 26 pixels each.
    const int w = std::max(lined.getWidth(), entry.caption->getWidth());
    juce::Image image(juce::Image::ARGB, w, 26 * 2, true);
    {
        // The graphics context lives only in this block, so drawing has ended before the image is
        // compared.
        juce::Graphics g(image);
        lined.paintEntireComponent(g, false);
        // The clip is set in image coordinates and only then is the origin moved. The other way
        // round it would begin at 26 + 26 = 52, below the image, and the second caption would not
        // be drawn.
        g.reduceClipRegion(0, 26, w, 26);
        g.setOrigin(0, 26);
        entry.caption->paintEntireComponent(g, false);
    }
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/toolbar/golden"), "toolbar_captions");
}
