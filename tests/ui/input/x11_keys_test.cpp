// Super and caps lock reach the program's bits from real X key events.
#include "ui/ui_services_fixture.h"

#include "support/net_helpers.h"
#include "support/x_errors.h"
#include "zov/jinput.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Real key presses go from an xdotool child process to a focused JUCE window, and the flags that
// arrive are converted to the program's modifier bits. The test waits for keyboard focus before it
// types, since X sends keys to the focused window, and then reads the outcome from the window's
// list of presses.
struct key_window : juce::Component {
    std::vector<juce::KeyPress> presses;
    key_window()
    {
        setWantsKeyboardFocus(true);
        setBounds(50, 50, 100, 100);
        addToDesktop(0);
        setVisible(true);
    }
    bool keyPressed(const juce::KeyPress &k) override
    {
        presses.push_back(k);
        return true;
    }
};

void type(const std::vector<std::string> &keys)
{
    std::vector<std::string> argv = {"xdotool", "key"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    // Waiting in short slices with pumping in between keeps the message loop running while xdotool
    // is at work.
    zov_test::child_process xdotool(argv);
    while (xdotool.wait(100) == -1)
        zov_test::pump_for(10);
}

TEST(x11_keys, super_and_caps_lock_become_program_bits)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests under scripts/with-display";
    zov_test::ignore_x_errors();
    zov_test::ui_services_init();
    key_window w;
    w.getPeer()->grabFocus();
    w.grabKeyboardFocus();
    ASSERT_TRUE(zov_test::pump_until([&] { return w.hasKeyboardFocus(false); }));

    type({"super+a"});
    ASSERT_TRUE(zov_test::pump_until([&] { return !w.presses.empty(); }));
    const long super = zov_modifiers_from_juce_modifier_keys(w.presses.back().getModifiers().getRawFlags(), 0);
    // Masking with both bits makes the check fail if super also sets the command bit.
    EXPECT_EQ(super & (eControlKey | eCommandKey), eControlKey);
    EXPECT_NE(w.presses.back().getHardwareKeyCode(), 0);
    EXPECT_FALSE(w.presses.back().isAutoRepeat());

    w.presses.clear();
    // The second Caps_Lock toggles the lock off again; the lock is X server state and would
    // outlast this test.
    type({"Caps_Lock", "b", "Caps_Lock"});
    ASSERT_TRUE(zov_test::pump_until([&] { return !w.presses.empty(); }));
    EXPECT_NE(zov_modifiers_from_juce_modifier_keys(w.presses.front().getModifiers().getRawFlags(), 0) & eCapsLock, 0);
}

} // namespace
