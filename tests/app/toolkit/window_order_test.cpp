// The application's windows in the window manager's stacking order, under
// openbox on an X server started for this test.
#include "app/platform/gui/window_order.h"

#include "support/message_loop_wait.h"
#include "support/window_manager.h"
#include "tests/app/toolkit/toolkit_fixture.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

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

}
