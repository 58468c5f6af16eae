// Windows that hide while the application is inactive: the style bit never
// reaches the window system, and the window follows the application's
// changes between front and background, not its state when shown.
#include "support/x_errors.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/popupholder/inactive_hiding.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace {

using zov_popup::addToDesktopHidingWhenInactive;
using zov_popup::kHideWhenInactive;

// Gives the tests a 60 by 40 component that is not on the desktop yet; the call under test puts it
// there. The watcher that call returns is kept here so that a test can drive it by hand through
// check().
class inactive_hiding_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_test::ignore_x_errors(); // a bare X server lacks atoms the toolkit asks for
    }
    void SetUp() override
    {
        window = std::make_unique<juce::Component>();
        window->setBounds(50, 50, 60, 40);
    }
    void TearDown() override
    {
        // The watcher was made from a reference to the window, so it goes first.
        hiding.reset();
        window.reset();
    }

    std::unique_ptr<juce::Component> window;
    std::unique_ptr<zov_popup::InactiveHiding> hiding;
};

TEST_F(inactive_hiding_test, the_bit_is_taken_off_and_only_it_makes_a_watcher)
{
    bool front = true;
    // The lambda captures front by reference, so a plain assignment changes what the watcher sees
    // at its next check.
    hiding = addToDesktopHidingWhenInactive(*window, juce::ComponentPeer::windowIsTemporary | kHideWhenInactive,
                                            [&] { return front; });
    ASSERT_NE(window->getPeer(), nullptr);
    EXPECT_EQ(window->getPeer()->getStyleFlags() & kHideWhenInactive, 0);
    EXPECT_NE(window->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary, 0);
    EXPECT_NE(hiding, nullptr);

    window->removeFromDesktop();
    // Without the bit the window still gets a peer, but no watcher comes back. Leaving the desktop
    // first means the peer found below comes from this second call.
    EXPECT_EQ(addToDesktopHidingWhenInactive(*window, juce::ComponentPeer::windowIsTemporary), nullptr);
    EXPECT_NE(window->getPeer(), nullptr);
}

TEST_F(inactive_hiding_test, the_window_follows_changes_of_the_application_state)
{
    const struct {
        const char *name;
        // The starting state matters because a change is what counts: false followed by false is
        // no change, so the window stays, while false, true, false contains a leaving and hides it
        // at the third state.
        bool frontWhenShown;
        std::vector<bool> states; // the application's state at each check
        std::vector<bool> shown;  // the window after each check
    } cases[] = {
        {"leaving hides and coming back shows", true, {true, false, false, true}, {true, false, false, true}},
        {"shown while inactive stays", false, {false, false}, {true, true}},
        {"then hides on the next leaving", false, {true, false, true}, {true, false, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool front = c.frontWhenShown;
        window->setVisible(true);
        hiding = addToDesktopHidingWhenInactive(*window, kHideWhenInactive, [&] { return front; });
        for (size_t i = 0; i < c.states.size(); ++i) {
            front = c.states[i];
            hiding->check();
            EXPECT_EQ(window->isVisible(), c.shown[i]) << "check " << i;
        }
        // Ends this case's watcher while its window is still on the desktop, so the next case
        // starts with neither.
        hiding.reset();
        window->removeFromDesktop();
    }
}

TEST_F(inactive_hiding_test, a_window_hidden_meanwhile_is_not_shown_again)
{
    bool front = true;
    window->setVisible(true);
    hiding = addToDesktopHidingWhenInactive(*window, kHideWhenInactive, [&] { return front; });
    // This hiding is not the watcher's doing, so the return to the front must not undo it.
    window->setVisible(false);
    front = false;
    hiding->check();
    front = true;
    hiding->check();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
