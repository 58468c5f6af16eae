// A floating editor window under a window manager (openbox) stays above
// the document windows, even when one of them is raised.
#include "tests/audio/plugins/plugin_host.h"

#include "support/message_loop_wait.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::direct;
using zov_test::object_ptr;
using zov_test::PluginHostTest;

// Assigned once for the suite and never reset, so the object lives until static destruction.
std::unique_ptr<zov_test::window_manager_display> s_display;

// The manager's stacking order of its client windows, bottom to top.
std::vector<unsigned long> stacking()
{
    std::vector<unsigned long> out;
    Display *display = XOpenDisplay(nullptr);
    // With no display the list stays empty, which above() reads as "not above".
    if (!display)
        return out;
    Atom list = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // Xlib hands over 32-bit property items as C longs, so the data is read as unsigned long
    // whatever the width of a long. The length of 1,024 items bounds the list to that many
    // windows.
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 1024, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success && data) {
        auto *windows = reinterpret_cast<unsigned long *>(data);
        out.assign(windows, windows + count);
        XFree(data);
    }
    XCloseDisplay(display);
    return out;
}

unsigned long xid(juce::Component &c)
{
    auto *peer = c.getPeer();
    // 0 is no window's id, so a component without a peer is not found in the stacking list.
    return peer ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0;
}

// Whether the first window stands above the second.
bool above(juce::Component &upper, juce::Component &lower)
{
    const auto order = stacking();
    const auto u = std::find(order.begin(), order.end(), xid(upper));
    const auto l = std::find(order.begin(), order.end(), xid(lower));
    // A later place in the list is higher on the screen: in {5, 9, 7}, window 7 is above window 9.
    // Both end() checks matter, since a missing upper window would otherwise compare greater than
    // a listed one.
    return u != order.end() && l != order.end() && u > l;
}

// The manager's stacking order, and the two windows' ids, for a failure.
std::string stacking_text(juce::Component &upper, juce::Component &lower)
{
    std::string text = "stacking:";
    for (unsigned long w : stacking())
        text += " " + std::to_string(w);
    return text + "; floating " + std::to_string(xid(upper)) + ", document " + std::to_string(xid(lower));
}

class PluginWindowManagerTest : public PluginHostTest {
protected:
    static void SetUpTestSuite()
    {
        s_display = std::make_unique<zov_test::window_manager_display>();
        ASSERT_TRUE(s_display->ready()) << "Xvfb and openbox did not start";
    }
    void SetUp() override
    {
        PluginHostTest::SetUp();
        // Xlib's default handler ends the process on a protocol error, which would take the whole
        // test program with it.
        zov_test::ignore_x_errors();
    }
};

TEST_F(PluginWindowManagerTest, a_floating_editor_stays_above_a_raised_document_window)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    juce::DocumentWindow document("document", juce::Colours::white, juce::DocumentWindow::allButtons, true);
    document.setUsingNativeTitleBar(true);
    document.setBounds(50, 50, 500, 400);
    document.setVisible(true);
    direct<long (*)(void *, long, long, long, long, long)>(x.get(), "openeditor")(x.get(), 0, 80, 80, 1, 1);
    juce::Component *editor = nullptr;
    direct<void (*)(void *, juce::Component **)>(x.get(), "getcomponent")(x.get(), &editor);
    ASSERT_NE(editor, nullptr);
    // The editor may be nested, while the manager stacks top-level windows, so the comparison uses
    // the outermost component.
    juce::Component &floating = *editor->getTopLevelComponent();
    // Windows are mapped and listed asynchronously, so the order is polled while messages are
    // pumped. It must hold before the raise, or the last check would say nothing about the raise
    // itself.
    ASSERT_TRUE(zov_test::pump_until([&] { return above(floating, document); })) << stacking_text(floating, document);
    // The raise reaches the manager before its answer to the next request.
    document.toFront(true);
    ASSERT_TRUE(zov_test::window_manager_display::caught_up());
    // Not an ASSERT, so that closeeditor still runs after a failure.
    EXPECT_TRUE(above(floating, document)) << stacking_text(floating, document);
    direct<void (*)(void *)>(x.get(), "closeeditor")(x.get());
}

}
