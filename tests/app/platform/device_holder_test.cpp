// Runs on a display of its own with a window manager, so that keyboard
// focus behaves as on a desktop.
#include "app/platform/device_holder.h"

#include "support/window_manager.h"
#include "tests/app/toolkit/toolkit_fixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// An X server of the test's own with openbox managing it.
class OwnDisplay : public ::testing::Environment {
public:
    // The display has to be up before the toolkit starts on it. If it isn't ready the assertion
    // returns early and the toolkit is not started.
    void SetUp() override
    {
        display = std::make_unique<zov_test::window_manager_display>();
        ASSERT_TRUE(display->ready()) << "Xvfb and openbox did not start";
        zov_test::toolkit_start();
    }
    // The reverse of SetUp: the toolkit stops while its X server is still there, and then the
    // server goes.
    void TearDown() override
    {
        zov_test::toolkit_stop();
        display.reset();
    }

    std::unique_ptr<zov_test::window_manager_display> display;
};

// Registered during static initialization, before the tests run, so SetUp comes once ahead of the
// first test. GoogleTest takes ownership of the object and deletes it, so nothing here may.
const auto *const s_display = ::testing::AddGlobalTestEnvironment(new OwnDisplay);

class DeviceHolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own connection to the server named by DISPLAY. What it does must be flushed
        // with XSync before the toolkit's side can be expected to react.
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        host = make_window(300, 200);
        // Each test begins with the focus on the host, so that a later change of focus can be
        // noticed.
        ASSERT_TRUE(focus(host));
        device.setBounds(30, 40, 120, 80);
    }
    void TearDown() override
    {
        // Hiding the device takes its holder away, so this comes before the host window it sits in
        // is destroyed. The component itself is a member and lives on past TearDown.
        device.setVisible(false);
        XDestroyWindow(x, host);
        if (other)
            XDestroyWindow(x, other);
        XCloseDisplay(x);
    }

    // The hosts bypass the window manager, so that they map at once and
    // take the focus when asked; the window manager still sees every
    // top-level window the toolkit makes.
    Window make_window(int w, int h)
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0xffffff;
        Window win = XCreateWindow(x, DefaultRootWindow(x), 100, 100, w, h, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(x, win);
        XSync(x, False);
        return win;
    }
    // A window is viewable once it and its ancestors are mapped. A failed query counts as not
    // viewable.
    bool viewable(Window win)
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(x, win, &a) && a.map_state == IsViewable;
    }
    bool focus(Window win)
    {
        // The server answers a focus request for a window that isn't viewable with an error, so
        // the mapping is waited for first.
        if (!zov_test::pump_until([&] { return viewable(win); }))
            return false;
        // The request is repeated at each poll, since a single one could be overtaken by another
        // change of focus.
        return zov_test::pump_until([&] {
            XSetInputFocus(x, win, RevertToParent, CurrentTime);
            XSync(x, False);
            return focused() == win;
        });
    }
    Window focused()
    {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(x, &w, &revert);
        return w;
    }
    // The X window of the peer that the device is shown in, or 0 while it has none. The holder
    // appears and goes with the device, so callers ask again instead of keeping the result.
    Window holder_window()
    {
        juce::ComponentPeer *peer = device.getPeer();
        return peer ? static_cast<Window>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle())) : 0;
    }
    Window parent_of(Window w)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        XQueryTree(x, w, &root, &parent, &children, &n);
        // Xlib allocates the list of children and the caller must free it; the pointer stays null
        // when there are none.
        if (children)
            XFree(children);
        return parent;
    }
    // X gives the position relative to the parent window, so for a holder inside the host these
    // are host coordinates.
    juce::Rectangle<int> geometry(Window w)
    {
        Window root = 0;
        int gx = 0, gy = 0;
        unsigned int gw = 0, gh = 0, border = 0, depth = 0;
        XGetGeometry(x, w, &root, &gx, &gy, &gw, &gh, &border, &depth);
        return {gx, gy, static_cast<int>(gw), static_cast<int>(gh)};
    }

    Display *x = nullptr;
    Window host = 0, other = 0;
    juce::Component device;
};

TEST_F(DeviceHolder, shows_the_device_inside_the_host_window_without_taking_focus)
{
    AddAsChildWindow(&device, host);
    ASSERT_NE(device.getParentComponent(), nullptr);
    // Reparenting goes through the server and the message loop, so it is polled for instead of
    // being checked right after the call.
    ASSERT_TRUE(zov_test::pump_until([&] { return holder_window() != 0 && parent_of(holder_window()) == host; }));
    EXPECT_TRUE(zov_test::pump_until([&] { return geometry(holder_window()) == juce::Rectangle<int>(30, 40, 120, 80); }));
    // The holder takes over the device's place in the host, 30, 40, and the device then fills the
    // holder from 0, 0.
    EXPECT_EQ(device.getBounds(), juce::Rectangle<int>(0, 0, 120, 80));
    // Runs the message loop a little longer, so that a late grab of the focus would have happened
    // before the check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(focused(), host);
}

TEST_F(DeviceHolder, follows_the_device_components_own_moves)
{
    AddAsChildWindow(&device, host);
    ASSERT_TRUE(zov_test::pump_until([&] { return holder_window() != 0; }));
    // The new bounds are meant in host coordinates: the holder moves to 50, 60 and the device is
    // back at 0, 0 by the time the call returns.
    device.setBounds(50, 60, 100, 70);
    EXPECT_EQ(device.getBounds(), juce::Rectangle<int>(0, 0, 100, 70));
    EXPECT_TRUE(zov_test::pump_until([&] { return geometry(holder_window()) == juce::Rectangle<int>(50, 60, 100, 70); }));
}

TEST_F(DeviceHolder, hiding_the_device_takes_the_holder_away)
{
    AddAsChildWindow(&device, host);
    ASSERT_TRUE(zov_test::pump_until([&] { return holder_window() != 0; }));
    // Kept from before the hiding, because afterwards the device has no parent to find the window
    // through.
    const Window holder = holder_window();
    device.setVisible(false);
    EXPECT_EQ(device.getParentComponent(), nullptr);
    EXPECT_TRUE(zov_test::pump_until([&] {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        XQueryTree(x, host, &root, &parent, &children, &n);
        bool found = false;
        for (unsigned int i = 0; i < n; ++i)
            found = found || children[i] == holder;
        if (children)
            XFree(children);
        return !found;
    }));
}

TEST_F(DeviceHolder, gives_the_focus_back_to_the_host)
{
    AddAsChildWindow(&device, host);
    ASSERT_TRUE(zov_test::pump_until([&] { return holder_window() != 0; }));
    // The focus is first moved to a second window, as otherwise the host would have it already and
    // the check would prove nothing.
    other = make_window(100, 100);
    ASSERT_TRUE(focus(other));
    MakeParentKeyWindow(&device);
    EXPECT_TRUE(zov_test::pump_until([&] { return focused() == host; }));
    MakeParentKeyWindow(nullptr);
}

}
