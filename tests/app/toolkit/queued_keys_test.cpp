// Keys typed into a window stay that window's: a question that a key opens
// is not answered by the keys typed after it, into the window, before the
// question took the keyboard (a Return pressed its first button). Real X
// keys, queued together.
#include "tests/app/toolkit/toolkit_fixture.h"

#include "support/net_helpers.h"
#include "support/xdotool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::toolkit_test;
using zov_test::xdotool;

// The window of the display's keyboard focus, as xdotool names it.
std::string focused_window()
{
    zov_test::child_process focus({"xdotool", "getwindowfocus"});
    return focus.read_line(5000).value_or("");
}

std::string window_id(juce::Component &c)
{
    return std::to_string(reinterpret_cast<uintptr_t>(c.getPeer() ? c.getPeer()->getNativeHandle() : nullptr));
}

// A window whose "q" asks a question, as a close asks whether to save; the
// question is left with Escape once it has the keyboard.
class asking_window : public juce::Component {
public:
    asking_window()
    {
        setWantsKeyboardFocus(true);
        setBounds(100, 100, 300, 200);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        setVisible(true);
    }
    ~asking_window() override { removeFromDesktop(); }
    bool keyPressed(const juce::KeyPress &key) override
    {
        if (key.getTextCharacter() != 'q')
            return false;
        juce::AlertWindow question("Save changes?", "", juce::MessageBoxIconType::NoIcon);
        question.addButton("Save", 1, juce::KeyPress(juce::KeyPress::returnKey));
        question.addButton("Cancel", 2, juce::KeyPress(juce::KeyPress::escapeKey));
        question.enterModalState(true);
        const std::string id = window_id(question);
        std::thread leaver([id] {
            for (int i = 0; i < 2000 && focused_window() != id; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            xdotool({"key", "Escape"});
        });
        answer = question.runModalLoop();
        leaver.join();
        return true;
    }
    int answer = -1;
};

class queued_keys : public toolkit_test {};

TEST_F(queued_keys, a_return_typed_before_the_question_opened_does_not_answer_it)
{
    asking_window w;
    ASSERT_TRUE(zov_test::pump_until([&] { return w.isShowing(); }));
    w.getPeer()->grabFocus();
    w.grabKeyboardFocus();
    const std::string id = window_id(w);
    ASSERT_TRUE(zov_test::pump_until([&] { return focused_window() == id && w.hasKeyboardFocus(false); }));
    // One command: both keys are in the window's queue before "q" is handled.
    std::thread typist([] { xdotool({"key", "--delay", "0", "q", "Return"}); });
    ASSERT_TRUE(zov_test::pump_until([&] { return w.answer != -1; }));
    typist.join();
    EXPECT_EQ(w.answer, 2) << "1 is the Return pressing Save";
}

}
