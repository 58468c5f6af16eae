// The toolkit for tests: the kernel, then the toolkit's graphical side on
// the test run's display, started as the application starts it.
#pragma once

#include "app/toolkit/toolkit.h"
#include "support/kernel_fixture.h"
#include "support/message_loop_wait.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace zov_test {

// Without a window manager Xlib's default handler ends the program at the
// first BadAtom; JUCE installs its own handlers only in an application.
inline juce::JUCEApplicationBase *no_application()
{
    return nullptr;
}

inline void toolkit_start()
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the toolkit tests need a display: run them under scripts/with-display";
    kernel_init();
    juce::JUCEApplicationBase::createInstance = &no_application;
    patcherview_initjuce();
}

inline void toolkit_stop()
{
    patcherview_uninitjuce();
}

// A suite whose tests all run with the toolkit started.
class toolkit_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { toolkit_start(); }
    static void TearDownTestSuite() { toolkit_stop(); }
};

// A plain component on the desktop at (100, 100), 200 by 100.
class desktop_window : public juce::Component {
public:
    desktop_window()
    {
        setBounds(100, 100, 200, 100);
        addToDesktop(0);
        setVisible(true);
    }
    ~desktop_window() override { removeFromDesktop(); }
};

}
