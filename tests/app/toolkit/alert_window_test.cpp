// Alerts through the toolkit's alert window: Return, Escape and the
// buttons' labels and enabled states as the window shows them, and the
// window an alert is shown over, named by its native handle.
#include "app/dialogs/alerts.h"
#include "app/dialogs/gui/alert_window.h"

#include "tests/app/toolkit/toolkit_fixture.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

juce::KeyPress s_key;
std::vector<std::string> s_buttons; // "label" or "label (off)"
std::string s_field;
juce::Rectangle<int> s_shown; // the alert's place on the screen

void press_key(juce::AlertWindow &w)
{
    s_buttons.clear();
    s_shown = w.getScreenBounds();
    for (juce::Component *child : w.getChildren())
        if (auto *b = dynamic_cast<juce::TextButton *>(child))
            s_buttons.push_back(b->getButtonText().toStdString() + (b->isEnabled() ? "" : " (off)"));
    juce::Component::SafePointer<juce::AlertWindow> window(&w);
    juce::MessageManager::callAsync([window] {
        if (!window)
            return;
        if (juce::TextEditor *e = window->getTextEditor("text"))
            e->setText(s_field.c_str());
        static_cast<juce::Component *>(window.getComponent())->keyPressed(s_key);
    });
}

class alert_window_test : public zov_test::toolkit_test {
protected:
    void SetUp() override { alert_window_setonshow(press_key); }
    void TearDown() override { alert_window_setonshow(nullptr); }
};

TEST_F(alert_window_test, return_presses_the_first_button_and_escape_the_cancel_one)
{
    s_key = juce::KeyPress(juce::KeyPress::returnKey);
    EXPECT_EQ(advise("Quit?"), 1);
    EXPECT_EQ(s_buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    s_key = juce::KeyPress(juce::KeyPress::escapeKey);
    EXPECT_EQ(advise("Quit?"), 2);
    EXPECT_EQ(wind_advise(nullptr, "Save changes?"), 3);
    s_key = juce::KeyPress(juce::KeyPress::escapeKey);
    EXPECT_EQ(wind_advise_impl(nullptr, "Only one", nullptr, "OK", nullptr, nullptr, 1, 0, 0), 3);
}

TEST_F(alert_window_test, nosave_shows_save_disabled_once)
{
    s_key = juce::KeyPress(juce::KeyPress::escapeKey);
    wind_nosave();
    wind_advise(nullptr, "Save changes?");
    EXPECT_EQ(s_buttons, (std::vector<std::string>{"Save (off)", "Cancel", "Don't Save"}));
    wind_advise(nullptr, "Save changes?");
    EXPECT_EQ(s_buttons, (std::vector<std::string>{"Save", "Cancel", "Don't Save"}));
}

TEST_F(alert_window_test, a_text_dialog_hands_out_what_was_typed)
{
    s_key = juce::KeyPress(juce::KeyPress::returnKey);
    s_field = "typed text";
    char *out = nullptr;
    EXPECT_EQ(cocoa_utils_textdialog("Name", "old", nullptr, 0, &out, nullptr), 1);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "typed text");
    s_key = juce::KeyPress(juce::KeyPress::escapeKey);
    EXPECT_EQ(cocoa_utils_textdialog("Name", "old", nullptr, 0x40, &out, nullptr), 0);
}

// A window object answers "getsyswind" with the native handle of its
// window: the alert is centred over that window, and a handle that no
// window of the program has (any more) shows it on its own.
TEST_F(alert_window_test, an_alert_is_shown_over_the_window_of_its_native_handle)
{
    juce::Component owner;
    owner.setBounds(700, 500, 300, 200);
    owner.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    owner.setVisible(true);
    ASSERT_NE(owner.getPeer(), nullptr);
    void *handle = owner.getPeer()->getNativeHandle();
    EXPECT_EQ(alert_window_owner(handle), &owner);
    EXPECT_EQ(alert_window_owner(nullptr), nullptr);

    s_key = juce::KeyPress(juce::KeyPress::escapeKey);
    EXPECT_EQ(wind_advise_impl(handle, "Save changes?", nullptr, "Save", "Cancel", "Don't Save", 1, 1, 1), 3);
    EXPECT_EQ(s_shown.getCentre(), owner.getScreenBounds().getCentre()) << s_shown.toString();

    owner.removeFromDesktop();
    EXPECT_EQ(alert_window_owner(handle), nullptr);
    EXPECT_EQ(wind_advise_impl(handle, "Save changes?", nullptr, "Save", "Cancel", "Don't Save", 1, 1, 1), 3);
}

}
