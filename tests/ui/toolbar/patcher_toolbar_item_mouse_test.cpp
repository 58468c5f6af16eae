// Toolbar entry clicks: a command runs, a menu pops up at once (below the
// top toolbar's entries, above the others) with its command ticked while it
// is open, a long press opens a click-through menu only once, and releasing
// after a long press clicks nothing.
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "zov/jpopupmenu.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using zov_test::command_item;
using zov_test::menu_item;

// One call of jtoolbaritem_processclick: popup is 0 for an ordinary click and 1 for a long press.
struct click_call {
    long popup;
};
// Global because the free functions below, which the entry calls, have no access to the fixture.
// SetUp empties both lists before each test.
std::vector<click_call> clicks;

struct popup_call {
    bool below;
    t_rect rect;
    bool showing;        // the entry said its menu was showing
    t_atom_long ticked;  // the menu's command state meanwhile
};
std::vector<popup_call> popups;
// Not owned, and set by place(): it may be read only while the entry that place() returned is
// alive.
PatcherToolbarItemComponent *popping = nullptr;
// When null, record() reads no command state and leaves ticked at -1.
t_symbol *popping_command = nullptr;

// Samples the entry and the command in the middle of the popup call. Both are set back before
// clicked() returns, so a test could not observe them afterwards.
popup_call record(bool below, t_rect rect)
{
    t_atom_long state = -1;
    if (popping_command)
        jmenu_command_getstate(popping_command, &state);
    return {below, rect, popping && popping->isMenuShowing(), state};
}

// The given point serves both as the current position and as the mouse-down position. Events made
// here therefore show no distance from the press, and the drag flag is false; a test expresses
// movement only by the point it passes.
juce::MouseEvent press(juce::Component *c, juce::Point<float> at,
                       juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0, 0, 0, 0, 0, c, c,
                            juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
}

class toolbar_item_mouse : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::toolbar_suite_init(); }
    void SetUp() override
    {
        clicks.clear();
        popups.clear();
        popping = nullptr;
        popping_command = nullptr;
    }

    // The entry becomes a child of a real toolbar on the wanted edge, because the edge decides on
    // which side the menu opens and the parent chain gives the screen bounds. The caller owns the
    // entry; a JUCE component leaves its parent when destroyed, so it must die before the frame
    // does.
    std::unique_ptr<PatcherToolbarItemComponent> place(PatcherToolbarComponent::Position edge, t_jtoolbaritem *item)
    {
        auto &toolbar = frame.toolbar(edge);
        auto entry = std::make_unique<PatcherToolbarItemComponent>(&toolbar, 2, item);
        toolbar.addAndMakeVisible(*entry);
        entry->setBounds(0, 0, 29, 34);
        popping = entry.get();
        return entry;
    }

    zov_test::toolbar_frame frame;
};

}

// Takes the place of the real click handling in this test program: the call is recorded and no
// command is run.
void jtoolbaritem_processclick(t_jtoolbaritem *, t_object *, t_object *, long popup, long, long)
{
    clicks.push_back({popup});
}

// Returns at once, so the opening and closing of the menu both happen within the one call to
// clicked().
extern "C" int jpopupmenu_popup_belowrect(t_jpopupmenu *, t_rect screen, int)
{
    popups.push_back(record(true, screen));
    return 0;
}

extern "C" int jpopupmenu_popup_aboverect(t_jpopupmenu *, t_rect screen, int)
{
    popups.push_back(record(false, screen));
    return 0;
}

TEST_F(toolbar_item_mouse, a_click_runs_the_command_or_pops_the_menu)
{
    auto *command = command_item("toolbarmousecommand", "Lock", nullptr);
    // The number is the item's flags. With 0 a click opens the menu; with 4 a click runs the
    // command and only a long press opens the menu.
    auto *menu = menu_item("toolbarmousemenu", "toolbarmousecommand", 0, {"toolbarmousecommand"});
    auto *through = menu_item("toolbarmousethrough", "toolbarmousecommand", 4, {"toolbarmousecommand"});
    const struct {
        const char *what;
        t_jtoolbaritem *item;
        PatcherToolbarComponent::Position edge;
        size_t clicks, popups;
        bool below;
    } cases[] = {
        {"command", command, PatcherToolbarComponent::bottom, 1, 0, false},
        {"menu on the bottom toolbar", menu, PatcherToolbarComponent::bottom, 0, 1, false},
        {"menu on the top toolbar", menu, PatcherToolbarComponent::top, 0, 1, true},
        {"menu that a click runs", through, PatcherToolbarComponent::left, 1, 0, false},
    };
    for (const auto &c : cases) {
        // The rows share these lists, so the counts below are right only if each row starts with
        // empty ones.
        clicks.clear();
        popups.clear();
        popping_command = gensym("toolbarmousecommand");
        auto entry = place(c.edge, c.item);
        entry->clicked();
        // An ASSERT, because clicks[0] and popups[0] are read next and must exist.
        ASSERT_EQ(clicks.size(), c.clicks) << c.what;
        if (c.clicks) {
            EXPECT_EQ(clicks[0].popup, 0) << c.what;
        }
        ASSERT_EQ(popups.size(), c.popups) << c.what;
        if (!c.popups)
            continue;
        const auto &p = popups[0];
        EXPECT_EQ(p.below, c.below) << c.what;
        // The menu gets the entry's whole rectangle in screen coordinates. Above or below is told
        // by which function is called, not by a shifted rectangle.
        const auto screen = entry->getScreenBounds();
        EXPECT_EQ(juce::Rectangle<double>(p.rect.x, p.rect.y, p.rect.width, p.rect.height),
                  screen.toDouble())
            << c.what;
        // Pressed-looking while open, released afterwards.
        EXPECT_TRUE(p.showing) << c.what;
        EXPECT_EQ(p.ticked, 1) << c.what;
        EXPECT_FALSE(entry->isMenuShowing()) << c.what;
        // The tick is temporary: 1 while the menu is open, 0 again by the time clicked() returns.
        // The -1 would show a read that did not happen.
        t_atom_long state = -1;
        jmenu_command_getstate(gensym("toolbarmousecommand"), &state);
        EXPECT_EQ(state, 0) << c.what;
        EXPECT_EQ(frame.view->updated, gensym("toolbarmousecommand")) << c.what;
    }
}

TEST_F(toolbar_item_mouse, a_long_press_opens_the_menu_once)
{
    // Both items have flag 4 and so wait for a long press. Flag 8 decides who shows the menu
    // afterwards: with it the entry does so itself, without it the click call with popup 1 is the
    // entry's whole part.
    auto *popped = menu_item("toolbarmouseheld", "toolbarmousecommand", 4, {"toolbarmousecommand"});
    auto *own = menu_item("toolbarmouseheldown", "toolbarmousecommand", 4 | 8, {"toolbarmousecommand"});
    const struct {
        const char *what;
        t_jtoolbaritem *item;
        size_t popups; // shown here; without flag 8 the interface code shows it
    } cases[] = {{"interface pops", popped, 0}, {"entry pops", own, 1}};
    for (const auto &c : cases) {
        clicks.clear();
        popups.clear();
        auto entry = place(PatcherToolbarComponent::bottom, c.item);
        entry->mouseDown(press(entry.get(), {10, 10}));
        ASSERT_TRUE(entry->isHoldPending()) << c.what;
        // Called by hand in place of the running timer, so the test neither sleeps nor needs a
        // message loop.
        entry->timerCallback(); // the wait is over
        ASSERT_EQ(clicks.size(), 1u) << c.what;
        EXPECT_EQ(clicks[0].popup, 1) << c.what;
        EXPECT_EQ(popups.size(), c.popups) << c.what;
        // The release after the menu clicks nothing.
        entry->mouseUp(press(entry.get(), {10, 10}));
        // Still one: the click that the long press sent is the only one, and the release did not
        // add an ordinary click with popup 0.
        EXPECT_EQ(clicks.size(), 1u) << c.what;
        EXPECT_FALSE(entry->isHoldPending()) << c.what;
    }
}

TEST_F(toolbar_item_mouse, only_a_plain_press_on_an_enabled_click_through_menu_waits)
{
    auto *through = menu_item("toolbarmousewait", "toolbarmousecommand", 4, {"toolbarmousecommand"});
    auto *command = command_item("toolbarmousewaitcommand", "Lock", nullptr);
    // The first row is the only one that waits. Each other row changes one thing about it: the
    // button, the modifier, the enabled state, or the kind of item.
    const struct {
        const char *what;
        t_jtoolbaritem *item;
        bool enabled;
        juce::ModifierKeys mods;
        bool waits;
    } cases[] = {
        {"plain press", through, true, juce::ModifierKeys::leftButtonModifier, true},
        {"right button", through, true, juce::ModifierKeys::rightButtonModifier, false},
        {"control click", through, true,
         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::superModifier), false},
        {"disabled", through, false, juce::ModifierKeys::leftButtonModifier, false},
        {"command", command, true, juce::ModifierKeys::leftButtonModifier, false},
    };
    for (const auto &c : cases) {
        auto entry = place(PatcherToolbarComponent::bottom, c.item);
        entry->setEnabled(c.enabled);
        entry->mouseDown(press(entry.get(), {10, 10}, c.mods));
        EXPECT_EQ(entry->isHoldPending(), c.waits) << c.what;
        // Ends the press before the entry is destroyed at the end of the pass. What this release
        // clicks is not checked here.
        entry->mouseUp(press(entry.get(), {10, 10}, c.mods));
    }
}

TEST_F(toolbar_item_mouse, a_drag_of_a_draggable_command_off_the_entry_ends_the_wait)
{
    // A menu whose command may be dragged out.
    command_item(zov_test::toolbar_command{"toolbarmousedraggable", "Find", nullptr, 0x400});
    auto *menu = menu_item("toolbarmousedragmenu", "toolbarmousedraggable", 4, {"toolbarmousedraggable"});
    auto entry = place(PatcherToolbarComponent::bottom, menu);
    entry->mouseDown(press(entry.get(), {10, 10}));
    // The entry is 29 x 34, so (12, 11) is still inside it, while (60, 11) below is past its right
    // edge and ends the wait.
    entry->mouseDrag(press(entry.get(), {12, 11}));
    EXPECT_TRUE(entry->isHoldPending());
    entry->mouseDrag(press(entry.get(), {60, 11}));
    EXPECT_FALSE(entry->isHoldPending());
    // A timer call that comes after the wait has ended must do nothing, so neither the long press
    // nor a click goes out.
    entry->timerCallback();
    EXPECT_TRUE(clicks.empty());
}
