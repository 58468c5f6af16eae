// Window-system events that a round trip read into the display connection's
// own queue (the socket then stays quiet) are dispatched all the same: a
// move made by another client reaches the window while nothing else happens
// on the connection.
#include "tests/app/toolkit/toolkit_fixture.h"

#include <X11/Xlib.h>

#include <gtest/gtest.h>

namespace {

using zov_test::toolkit_test;

class buffered_display_events : public toolkit_test {};

TEST_F(buffered_display_events, an_event_read_with_a_reply_is_still_dispatched)
{
    zov_test::desktop_window window;
    const auto handle = reinterpret_cast<::Window>(window.getPeer()->getNativeHandle());
    ASSERT_TRUE(zov_test::pump_until([&] { return window.isShowing(); }, 5000));
    zov_test::pump_until([] { return false; }, 300);

    Display *other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XMoveWindow(other, handle, 321, 234);
    // Once the other client's round trip returns, the server has sent the
    // window's configure notice to the toolkit's connection.
    XSync(other, False);
    // A round trip of the toolkit's own (the pointer's place) reads that
    // notice with its reply, into the connection's queue.
    juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    EXPECT_TRUE(zov_test::pump_until([&] { return window.getScreenPosition() == juce::Point<int>(321, 234); }, 2000))
        << window.getScreenPosition().toString();
    XCloseDisplay(other);
}

}
