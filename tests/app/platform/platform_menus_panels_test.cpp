/*
 * Drives menu conversion, popups, the colour and font panels and audio capture checks through
 * their C functions, and watches what comes back. The Platform fixture makes a receiver before a
 * test and frees it afterwards; functions handed its ob are checked by the strings that land in
 * its calls. Some answers arrive only after a queue or the message loop has run, so the tests pump
 * before they look. The popup tests set a timer before opening the menu, because the popup call
 * holds the thread until the menu has closed.
 */
#include "app/platform/avauthchecker.h"
#include "app/platform/cocoa_utils_panels.h"
#include "graphics/colortools/colour_selector.h"
#include "app/platform/cocoa_utils_popup.h"

#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "tests/app/platform/direct_receiver.h"
#include "tests/app/toolkit/toolkit_fixture.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

#include "support/x_modal_window_events.h"

namespace {

void pump(int ms = 20)
{
    // Timers, posted messages and window events are delivered on this thread, so none of them can
    // arrive unless the loop runs here.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

class Platform : public zov_test::toolkit_test {
protected:
    void SetUp() override { receiver = zov_test::new_direct_receiver(); }
    void TearDown() override { object_free(receiver); }
    // Returns the receiver's own list, not a copy, so a test can clear it between steps. It is
    // valid only between SetUp and TearDown.
    std::vector<std::string> &calls() { return *receiver->calls; }

    zov_test::direct_receiver *receiver = nullptr;
};

TEST_F(Platform, converts_menus_by_the_platform_rules)
{
    juce::PopupMenu sub;
    // The end marker and the text after it are cut off, in upper or lower case: this item must
    // come out as "Inner", and the one with the cmd-O hint as "Open".
    sub.addItem(21, "Inner<END>hidden");
    juce::PopupMenu menu;
    menu.addSectionHeader("Section");
    menu.addItem(1, "Open<end> cmd-O", true, true);
    menu.addSeparator();
    menu.addItem(2, "Off", false, false);
    menu.addSubMenu("More", sub, true, nullptr, false, 7);
    std::unique_ptr<juce::PopupMenu> converted(cocoa_utils_convert_juce_to_nsmenu(menu));

    struct row {
        juce::String text;
        int id;
        bool enabled, ticked, separator, sub;
    };
    // A section header turns into an ordinary disabled item with id -1. A separator keeps its
    // place with id 0 and counts as enabled, and the submenu's own id 7 survives.
    const row rows[] = {{"Section", -1, false, false, false, false}, {"Open", 1, true, true, false, false},
                        {"", 0, true, false, true, false},          {"Off", 2, false, false, false, false},
                        {"More", 7, true, false, false, true}};
    juce::PopupMenu::MenuItemIterator it(*converted);
    for (const row &r : rows) {
        ASSERT_TRUE(it.next()) << r.text;
        const juce::PopupMenu::Item &item = it.getItem();
        EXPECT_EQ(item.text, r.text);
        EXPECT_EQ(item.itemID, r.id) << r.text;
        EXPECT_EQ(item.isEnabled, r.enabled) << r.text;
        EXPECT_EQ(item.isTicked, r.ticked) << r.text;
        EXPECT_EQ(item.isSeparator, r.separator) << r.text;
        EXPECT_FALSE(item.isSectionHeader) << r.text;
        EXPECT_EQ(item.subMenu != nullptr, r.sub) << r.text;
        if (item.subMenu) {
            juce::PopupMenu::MenuItemIterator inner(*item.subMenu);
            ASSERT_TRUE(inner.next());
            EXPECT_EQ(inner.getItem().text, "Inner");
            EXPECT_EQ(inner.getItem().itemID, 21);
        }
    }
    EXPECT_FALSE(it.next());
}

TEST_F(Platform, a_popup_closed_without_a_choice_answers_0)
{
    juce::PopupMenu menu;
    menu.addItem(5, "Five");
    zov_test::desktop_window view;
    view.toFront(true);
    // Waits at most about a second, 200 rounds of 5 ms. The test goes on even if the process never
    // comes to the front, since a menu that closes early for lack of focus answers 0 as well.
    for (int i = 0; i < 200 && !juce::Process::isForegroundProcess(); ++i)
        pump(5);
    // Has to be set before the popup call: the timer fires inside the loop that the call runs
    // while the menu is open.
    juce::Timer::callAfterDelay(50, [] { juce::PopupMenu::dismissAllActiveMenus(); });
    // Starts at -1 so that a 0 afterwards must have been written by the call.
    int chosen = -1;
    cocoa_utils_popup(&menu, &view, &chosen);
    EXPECT_EQ(chosen, 0);
}

// Chooses the open menu's item at that index with the keyboard.
void choose_item(int index)
{
    // An open JUCE menu is modal, so this finds it without a handle, and the keys go straight to
    // it instead of through the display's keyboard focus.
    juce::Component *menu = juce::Component::getCurrentlyModalComponent();
    if (!menu)
        return;
    // The first press only moves the highlight onto the first item, so index 1 takes two presses
    // before return picks it.
    for (int i = 0; i <= index; ++i)
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
}

TEST_F(Platform, a_popup_answers_the_chosen_items_id)
{
    juce::PopupMenu menu;
    menu.addItem(5, "Five");
    menu.addItem(6, "Six");
    // Menus close at once while no window of ours has the focus.
    zov_test::desktop_window view;
    view.toFront(true);
    for (int i = 0; i < 200 && !juce::Process::isForegroundProcess(); ++i)
        pump(5);
    ASSERT_TRUE(juce::Process::isForegroundProcess());
    // The server's late notices about the new window would close the menu
    // (JUCE dismisses modal menus on them): let them arrive first.
    for (int i = 0; i < 10; ++i)
        pump(15);
    // Chooses soon after the menu opens; closes it should that fail.
    struct chooser : juce::Timer {
        // The first tick, after about 100 ms, picks index 1, the item with id 6. Any later tick
        // closes the menu, so a failed choice ends in a wrong answer instead of a test that hangs.
        int ticks = 0;
        void timerCallback() override
        {
            if (++ticks == 1)
                choose_item(1);
            else
                juce::PopupMenu::dismissAllActiveMenus();
        }
    } choose;
    choose.startTimer(100);
    int chosen = -1;
    cocoa_utils_popup(&menu, &view, &chosen);
    EXPECT_EQ(chosen, 6);
}

// Made when a view first needs it, shown only when asked: its native window
// stays unmapped till then (the map would be on the display by now: the
// toolkit waits for the server when it brings a window to the front).
TEST_F(Platform, the_colour_panel_stays_off_the_screen_until_it_is_shown)
{
    cocoa_utils_colorpanel_init(&receiver->ob);
    juce::Component *window = cocoa_utils_colorpanel_window();
    ASSERT_NE(window, nullptr);
    // The native window must already exist, or the unmapped check below would say nothing about a
    // window that is made but not shown.
    ASSERT_NE(window->getPeer(), nullptr);
    EXPECT_FALSE(zov_test::x_window_is_mapped(*window));
    cocoa_utils_colorpanel_show(nullptr, 1);
    EXPECT_TRUE(zov_test::x_window_is_mapped(*window));
    // The panel outlives this test, and the next one begins by expecting it not to be showing.
    window->setVisible(false);
}

TEST_F(Platform, the_colour_panel_reports_only_the_users_changes)
{
    EXPECT_FALSE(cocoa_utils_colorpanel_isshowing());
    const t_jrgba red{1, 0, 0, 1};
    cocoa_utils_colorpanel_init(&receiver->ob);
    cocoa_utils_colorpanel_show(&red, 1);
    cocoa_utils_colorpanel_setcolor(&red);
    // Gives a late notice the chance to arrive: showing the panel and setting its colour from code
    // must leave the receiver's list empty.
    pump();
    EXPECT_TRUE(cocoa_utils_colorpanel_isshowing());
    EXPECT_TRUE(calls().empty());

    // The user picks a colour.
    auto *window = dynamic_cast<juce::DocumentWindow *>(cocoa_utils_colorpanel_window());
    ASSERT_NE(window, nullptr);
    auto *selector = dynamic_cast<ColourSelectorWithSwatches *>(window->getContentComponent());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->flags, 31);
    EXPECT_TRUE(selector->getCurrentColour() == juce::Colours::red);
    // The colour enters through the selector instead of setcolor, so it counts as the user's. JUCE
    // keeps alpha in eight bits, so 0.5 comes back only nearly exact; two decimals still print it
    // as 0.50.
    selector->take_colour(juce::Colour::fromFloatRGBA(0, 0, 1, 0.5f));
    pump();
    ASSERT_FALSE(calls().empty());
    EXPECT_EQ(calls().back(), "colorchanged 0.00 0.00 1.00 0.50");

    window->closeButtonPressed();
    EXPECT_EQ(calls().back(), "panelclosing");
    EXPECT_FALSE(cocoa_utils_colorpanel_isshowing());
}

TEST_F(Platform, the_font_panel_acts_on_a_registered_window_only)
{
    // No window is registered yet, so the request to show has nothing to act on and the panel
    // stays invisible.
    cocoa_utils_fontpanel_show(1);
    EXPECT_FALSE(cocoa_utils_fontpanel_isvisible());
    // Static, because lambdas turned into plain function pointers cannot capture and can reach
    // only variables of static storage.
    static bool shown = false;
    static std::string selected;
    const cocoa_utils_fontpanel_window own{
        [](long show) { shown = show != 0; }, [] { return shown; },
        [](const char *name, const t_jrgba *, long, long, double) { selected = name; }};
    cocoa_utils_fontpanel_register(&own);
    cocoa_utils_fontpanel_show(1);
    cocoa_utils_fontpanel_setselection("Arial", nullptr, 0, 0, 12);
    EXPECT_TRUE(cocoa_utils_fontpanel_isvisible());
    EXPECT_EQ(selected, "Arial");
    cocoa_utils_fontpanel_register(nullptr);
    // The variable shown is still true here, so the answer must come from the missing registration
    // and not from the old window's callback.
    EXPECT_FALSE(cocoa_utils_fontpanel_isvisible());
}

TEST_F(Platform, capture_is_authorised_and_answered_once_from_the_queue)
{
    avauthchecker_init();
    EXPECT_EQ(avauthchecker_hasaudioauthorization(), 1);
    EXPECT_EQ(avauthchecker_hasrequestedaudioauthorization(), 1);
    void *checker = object_new(gensym("nobox"), gensym("avauthchecker"));
    EXPECT_NE(checker, nullptr);
    object_free(checker);

    struct row {
        long state;
        std::vector<std::string> calls;
    };
    // States 3 and 0 are both answered with 1, and state 2 with 0.
    for (const row &r : {row{3, {"audiocaptureauth 1"}}, row{0, {"audiocaptureauth 1"}}, row{2, {"audiocaptureauth 0"}}}) {
        avauthchecker_setstate(r.state);
        calls().clear();
        avauthchecker_requestaudioauthorization(&receiver->ob);
        // A request without a receiver must add nothing: two requests are made per row, yet one
        // string is expected.
        avauthchecker_requestaudioauthorization(nullptr);
        EXPECT_TRUE(calls().empty()); // not before the queue runs
        zov_test::pump_low_priority_queue();
        EXPECT_EQ(calls(), r.calls) << r.state;
    }
    // The state belongs to no object and would stay at the loop's last value, 2, for whatever runs
    // next.
    avauthchecker_setstate(3);

    zov_test::console_capture console;
    avauthchecker_warnaudiocapturedenied();
    EXPECT_EQ(console.texts(), std::vector<std::string>{"audio capture not authorized"});
}

}
