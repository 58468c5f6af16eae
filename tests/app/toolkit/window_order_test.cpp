// The application's windows in the window manager's stacking order, under
// openbox on an X server started for this test.
#include "app/platform/gui/window_order.h"

#include "support/message_loop_wait.h"
#include "support/window_manager.h"
#include "tests/app/toolkit/toolkit_fixture.h"
#include "zov/sysprocess.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace {

using zov_test::pump_until;

// A server of the test's own, so that the manager touches no other test's
// windows; stopped after the toolkit let go of the display.
std::unique_ptr<zov_test::window_manager_display> s_display;

class window_order_test : public zov_test::toolkit_test {
protected:
    static void SetUpTestSuite()
    {
        s_display = std::make_unique<zov_test::window_manager_display>();
        ASSERT_TRUE(s_display->ready()) << "Xvfb and openbox did not start";
        zov_test::toolkit_test::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        zov_test::toolkit_test::TearDownTestSuite();
        s_display.reset();
    }
};

TEST_F(window_order_test, front_to_back_with_wrapping_only_backwards)
{
    EXPECT_EQ(cocoa_utils_topwindow(), nullptr);
    zov_test::desktop_window a;
    zov_test::desktop_window b;
    ASSERT_TRUE(pump_until([&] {
        return cocoa_utils_topwindow() && cocoa_utils_bottomwindow() && cocoa_utils_topwindow() != cocoa_utils_bottomwindow();
    }));
    b.toFront(true);
    ASSERT_TRUE(pump_until([&] { return cocoa_utils_topwindow() == &b; }));
    EXPECT_EQ(cocoa_utils_bottomwindow(), &a);
    EXPECT_EQ(cocoa_utils_nextwindow(&b), &a);
    EXPECT_EQ(cocoa_utils_nextwindow(&a), nullptr);
    EXPECT_EQ(cocoa_utils_prevwindow(&a), &b);
    EXPECT_EQ(cocoa_utils_prevwindow(&b), &a);
    a.toFront(true);
    EXPECT_TRUE(pump_until([&] { return cocoa_utils_topwindow() == &a; }));
    // Hidden windows are not in the order.
    a.setVisible(false);
    EXPECT_TRUE(pump_until([&] { return cocoa_utils_topwindow() == &b; }));
    EXPECT_EQ(cocoa_utils_prevwindow(&a), nullptr);
}

// The window the manager has made active.
Window active_window(Display *d)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    Window w = 0;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        count == 1)
        w = *reinterpret_cast<Window *>(data);
    if (data)
        XFree(data);
    return w;
}

TEST_F(window_order_test, the_front_program_is_ours_until_another_is_activated)
{
    zov_test::desktop_window ours;
    ours.toFront(true);
    ASSERT_TRUE(pump_until([] { return sysprocess_isfront() == 1; }));

    // Another program's window, carrying that program's pid.
    const int32_t other = sysprocess_launch("/bin/sleep", "60");
    ASSERT_GT(other, 0);
    Display *d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 300, 300, 200, 150, 0, 0, 0);
    const unsigned long pid = static_cast<unsigned long>(other);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
    XMapWindow(d, w);
    XFlush(d);
    EXPECT_EQ(sysprocess_activate(sysprocess_getcurrentid() + 100000), -1) << "a program without windows";
    // Once the manager lists the window, activating its program brings it forward.
    ASSERT_TRUE(pump_until([&] {
        return sysprocess_activate(other) == 0 && active_window(d) == w && sysprocess_isfront() == 0;
    }));

    EXPECT_EQ(sysprocess_activate(sysprocess_getcurrentid()), 0);
    EXPECT_TRUE(pump_until([&] { return sysprocess_isfront() == 1 && active_window(d) != w; }));

    XDestroyWindow(d, w);
    XCloseDisplay(d);
    sysprocess_kill(other);
}

}
