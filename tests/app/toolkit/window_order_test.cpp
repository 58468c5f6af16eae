// The application's windows in the window manager's stacking order, under
// openbox, started for this test.
#include "app/platform/gui/window_order.h"

#include "tests/app/toolkit/toolkit_fixture.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

pid_t s_openbox = 0;

void settle()
{
    for (int i = 0; i < 20; ++i) {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class window_order_test : public zov_test::toolkit_test {
protected:
    static void SetUpTestSuite()
    {
        s_openbox = fork();
        if (s_openbox == 0) {
            execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        zov_test::toolkit_test::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        zov_test::toolkit_test::TearDownTestSuite();
        if (s_openbox > 0) {
            kill(s_openbox, SIGTERM);
            waitpid(s_openbox, nullptr, 0);
        }
    }
};

TEST_F(window_order_test, front_to_back_with_wrapping_only_backwards)
{
    EXPECT_EQ(cocoa_utils_topwindow(), nullptr);
    zov_test::desktop_window a;
    settle();
    zov_test::desktop_window b;
    settle();
    b.toFront(true);
    settle();
    ASSERT_EQ(cocoa_utils_topwindow(), &b);
    EXPECT_EQ(cocoa_utils_bottomwindow(), &a);
    EXPECT_EQ(cocoa_utils_nextwindow(&b), &a);
    EXPECT_EQ(cocoa_utils_nextwindow(&a), nullptr);
    EXPECT_EQ(cocoa_utils_prevwindow(&a), &b);
    EXPECT_EQ(cocoa_utils_prevwindow(&b), &a);
    a.toFront(true);
    settle();
    EXPECT_EQ(cocoa_utils_topwindow(), &a);
    // Hidden windows are not in the order.
    a.setVisible(false);
    settle();
    EXPECT_EQ(cocoa_utils_topwindow(), &b);
    EXPECT_EQ(cocoa_utils_prevwindow(&a), nullptr);
}

}
