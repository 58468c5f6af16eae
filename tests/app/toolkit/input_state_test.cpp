// Key and pointer state read from the X server, with keys held by xdotool.
#include "app/platform/input_state.h"
#include "platform/keycodes/mac_keycodes.h"

#include "tests/app/toolkit/toolkit_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Waits for the tool to finish, so the event has been sent before the caller reads any state. A
// failed assertion leaves only this function, and the test itself goes on.
void xdotool(const std::string &args)
{
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

class input_state_test : public zov_test::toolkit_test {
protected:
    // Held keys belong to the X server and outlast a test. Releasing them here keeps a test that
    // stopped halfway from passing its keys on to the next.
    void TearDown() override { std::system("xdotool keyup shift alt super ctrl period a 2>/dev/null"); }
};

TEST_F(input_state_test, modifiers_read_as_the_keys_held_now)
{
    EXPECT_EQ(CurrentOptionKeysDown(), 0);
    xdotool("keydown Shift_L Alt_L Super_L");
    // Alt_L counts as Option and Super_L as Control. Control_L is the Command key, which is why
    // CmdKeyDown() is still 0 here and the value becomes 0x100 once only Control_L is held with
    // "a".
    EXPECT_EQ(CurrentOptionKeysDown(), 0x1a00);
    EXPECT_EQ(ShiftKeyDown(), 1);
    EXPECT_EQ(OptionKeyDown(), 1);
    EXPECT_EQ(CtrlKeyDown(), 1);
    EXPECT_EQ(CmdKeyDown(), 0);
    // Whatever is held.
    EXPECT_EQ(AnyKeyDown(), 0);
    xdotool("keyup Shift_L Alt_L Super_L keydown Control_L a");
    EXPECT_EQ(CurrentOptionKeysDown(), 0x100);
    EXPECT_EQ(IsKeyDown(0), 1); // "a"
    EXPECT_EQ(IsKeyDown(1), 0); // "s"
    xdotool("keyup Control_L a");
}

TEST_F(input_state_test, command_period_needs_the_application_in_front)
{
    // No window of ours is active, so the application is not in front.
    xdotool("keydown Control_L period");
    EXPECT_EQ(CmdPeriodDown(), 0);
    xdotool("keyup Control_L period");
}

TEST_F(input_state_test, the_left_button_reads_as_held_while_pressed)
{
    EXPECT_EQ(IsLeftMouseButtonDown(), 0);
    xdotool("mousedown 1");
    EXPECT_EQ(IsLeftMouseButtonDown(), 1);
    xdotool("mouseup 1");
    EXPECT_EQ(IsLeftMouseButtonDown(), 0);
}

TEST(mac_keycodes, the_modifiers_follow_the_application_key_map)
{
    // Left Control is 29 in evdev and Super 125, the same exchange as above. A code without a
    // counterpart, such as 52, gives -1.
    const struct {
        int mac, evdev;
    } rows[] = {{MAC_KEY_COMMAND, 29}, {MAC_KEY_OPTION, 56}, {MAC_KEY_CONTROL, 125}, {MAC_KEY_SHIFT, 42},
                {MAC_KEY_CAPSLOCK, 58}, {MAC_KEY_PERIOD, 52}, {0, 30}, {52, -1}};
    for (const auto &r : rows)
        EXPECT_EQ(mac_keycode_to_evdev(r.mac), r.evdev) << r.mac;
}

}
