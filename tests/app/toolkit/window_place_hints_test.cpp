// A window manager reads where a new window asks to be from its normal
// hints, which also hold its size limits. Each write of the hints keeps both:
// a busy manager that handles the window's map after the toolkit has written
// the limits again still finds the place (else it places the window itself).
#include "tests/app/toolkit/toolkit_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using zov_test::toolkit_test;

// A resizable window with a native title bar and size limits, at (100, 100).
class limited_window : public juce::Component {
public:
    limited_window()
    {
        limits.setSizeLimits(50, 40, 1000, 900);
        setBounds(100, 100, 200, 100);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        getPeer()->setConstrainer(&limits);
        setVisible(true);
    }
    ~limited_window() override { removeFromDesktop(); }

private:
    juce::ComponentBoundsConstrainer limits;
};

class window_place_hints : public toolkit_test {};

TEST_F(window_place_hints, each_write_keeps_the_place_and_the_size_limits)
{
    limited_window window;
    const auto handle = reinterpret_cast<::Window>(window.getPeer()->getNativeHandle());
    ASSERT_TRUE(zov_test::pump_until([&] { return window.isShowing(); }, 5000));
    Display *other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);

    const struct {
        const char *what;
        std::function<void()> move;
        juce::Point<int> place;
    } cases[] = {
        // The window's configure notice writes the limits again.
        {"moved by another client", [&] {
             XMoveWindow(other, handle, 321, 234);
             XSync(other, False);
         }, {321, 234}},
        {"moved by the program", [&] { window.setTopLeftPosition(150, 160); }, {150, 160}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.move();
        ASSERT_TRUE(zov_test::pump_until([&] { return window.getScreenPosition() == c.place; }, 5000))
            << window.getScreenPosition().toString();
        XSizeHints hints{};
        long supplied = 0;
        EXPECT_TRUE(zov_test::pump_until(
            [&] {
                XGetWMNormalHints(other, handle, &hints, &supplied);
                return (hints.flags & USPosition) && juce::Point<int>(hints.x, hints.y) == c.place;
            },
            5000))
            << "flags " << hints.flags << " at " << hints.x << ", " << hints.y;
        EXPECT_TRUE(hints.flags & PMinSize) << hints.flags;
        EXPECT_EQ(hints.min_width, 50);
        EXPECT_EQ(hints.max_height, 900);
    }
    XCloseDisplay(other);
}

}
