// Alerts and text dialogs over a scripted presenter: answer codes, the
// one-shot button switches, text limits and the warning from other threads.
#include "app/dialogs/alerts.h"

#include "core/sched/timing/sched_poll.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the scripted user presses, and what each alert showed.
int s_press = -1;
// Both lists grow by one entry for each alert shown. The message is also kept as a string of its
// own, so a test can read it after the call that raised the alert has returned.
std::vector<alert_request> s_shown;
std::vector<std::string> s_messages;

int press(const alert_request &r)
{
    s_shown.push_back(r);
    s_messages.push_back(r.message);
    return s_press;
}

text_answer s_answer;
text_request s_asked;

// Records the request, then answers from s_answer. The text is copied into a new sysmem block, one
// byte longer than its length for the terminator, so the code under test gets memory it can own
// and never the script's buffer. A null text stays null.
text_answer answer(const text_request &r)
{
    s_asked = r;
    text_answer a = s_answer;
    if (s_answer.text) {
        a.text = static_cast<char *>(sysmem_newptr(static_cast<long>(std::strlen(s_answer.text) + 1)));
        std::strcpy(a.text, s_answer.text);
    }
    return a;
}

class alerts_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    // The script and the records are statics and would carry over from test to test, so they are
    // reset here. A press of -1 stands for Escape until a test chooses a button.
    void SetUp() override
    {
        alerts_setpresenters(press, answer);
        s_press = -1;
        s_shown.clear();
        s_messages.clear();
        s_answer = {};
    }
    void TearDown() override { alerts_setpresenters(nullptr, nullptr); }
};

TEST_F(alerts_test, answers_are_positional_codes)
{
    // The presenter answers with a button index from 0, the callers get a code: index 0 gives 1,
    // index 1 gives 3 and index 2 gives 2. Escape differs between the two, since it matches the
    // third button in advise but the middle one in wind_advise.
    const struct {
        int pressed;
        long advise, wind;
    } rows[] = {{0, 1, 1}, {1, 3, 3}, {2, 2, 2}, {-1, 2, 3}}; // Escape: "Cancel"
    for (const auto &r : rows) {
        SCOPED_TRACE(r.pressed);
        s_press = r.pressed;
        EXPECT_EQ(advise("%s?", "Quit"), r.advise);
        EXPECT_EQ(wind_advise(nullptr, "Save %s?", "x"), r.wind);
    }
    // Only a first label: anything but it is 3.
    s_press = -1;
    EXPECT_EQ(wind_advise_impl(nullptr, "m", nullptr, "OK", nullptr, nullptr, 1, 0, 0), 3);
    s_press = 0;
    EXPECT_EQ(wind_advise_impl(nullptr, "m", nullptr, "OK", nullptr, nullptr, 1, 0, 0), 1);
    // Without a message the result is 0, a code no button gives, although the script would press
    // the first button.
    EXPECT_EQ(wind_advise_impl(nullptr, nullptr, nullptr, "OK", nullptr, nullptr, 1, 0, 0), 0);
}

TEST_F(alerts_test, nosave_disables_save_for_the_next_question_only)
{
    // The switch is used up by the first question, so two identical questions differ only in
    // whether their first button is enabled.
    wind_nosave();
    wind_advise(nullptr, "Save?");
    wind_advise(nullptr, "Save?");
    ASSERT_EQ(s_shown.size(), 2u);
    EXPECT_FALSE(s_shown[0].enabled[0]);
    EXPECT_TRUE(s_shown[0].enabled[1]);
    EXPECT_TRUE(s_shown[1].enabled[0]);
    EXPECT_STREQ(s_shown[1].labels[2], "Don't Save");
}

TEST_F(alerts_test, texts_are_cut_at_their_limits_on_whole_characters)
{
    std::string long_text(300, 'a');
    advise("%s", long_text.c_str());
    // The limit counts bytes: 300 letters are cut to 255 here, while the wind_advise text below is
    // cut from 3000 to 2047.
    EXPECT_EQ(s_messages.back().size(), 255u);
    // 254 bytes, then a two-byte character that would end past the limit.
    std::string accented(254, 'b');
    // The character would fill bytes 255 and 256. Keeping only its first byte would leave broken
    // UTF-8, so both go and 254 bytes remain.
    accented += "\xc3\xa9";
    advise("%s", accented.c_str());
    EXPECT_EQ(s_messages.back(), std::string(254, 'b'));
    wind_advise(nullptr, "%s", std::string(3000, 'c').c_str());
    EXPECT_EQ(s_messages.back().size(), 2047u);
}

TEST_F(alerts_test, a_warning_from_another_thread_is_shown_literally_once_and_a_second_is_dropped)
{
    std::thread([] {
        // The text contains a percent sign on purpose. Once formatted it has to be shown as it is,
        // because a second pass through the formatter would read "% d" as a conversion.
        ouchstring("%s", "100% done");
        ouchstring("second");
    }).join();
    // The join has ended both calls, yet nothing has been shown: a warning from another thread
    // waits in a single place, which the first one still holds.
    EXPECT_STREQ(alerts_pendingwarning(), "100% done");
    // Polling the scheduler on this thread is what shows the waiting warning and empties its
    // place.
    sched_dequeue();
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(s_messages[0], "100% done");
    EXPECT_STREQ(alerts_pendingwarning(), "");
}

TEST_F(alerts_test, without_a_window_system_a_warning_is_an_error_row)
{
    alerts_setpresenters(nullptr, nullptr);
    zov_test::console_capture console;
    ouchstring("disk %d full", 2);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"disk 2 full"});
    // Alerts end as Escape would: "Cancel".
    EXPECT_EQ(advise("Quit?"), 2);
    EXPECT_EQ(wind_advise(nullptr, "Save?"), 3);
    // A window layer that cannot show one now counts as none.
    alerts_setpresenters([](const alert_request &) { return kAlertNotShown; }, nullptr);
    // Drops the row from the first warning, so the comparison below sees only the new one.
    console.clear();
    ouchstring("no display");
    EXPECT_EQ(console.texts(), std::vector<std::string>{"no display"});
}

TEST_F(alerts_test, text_dialog_buttons_field_and_check_box_follow_the_flags)
{
    // Null marks a button that must be absent. Flags 0 give OK and Cancel, 0x40 gives Yes and No,
    // 0x10 gives all three, and 0x0c leaves OK alone without a field.
    const struct {
        long flags;
        const char *yes, *no, *cancel;
        bool field;
    } rows[] = {
        {0x00, "OK", nullptr, "Cancel", true}, {0x40, "Yes", "No", nullptr, true},
        {0x10, "Yes", "No", "Cancel", true},   {0x0c, "OK", nullptr, nullptr, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.flags);
        cocoa_utils_textdialog("T", "t", nullptr, r.flags, nullptr, nullptr);
        EXPECT_STREQ(s_asked.yes, r.yes);
        // Absent labels are compared as empty strings, since building a std::string from a null
        // pointer is undefined.
        EXPECT_EQ(s_asked.no ? std::string(s_asked.no) : "", r.no ? r.no : "");
        EXPECT_EQ(s_asked.cancel ? std::string(s_asked.cancel) : "", r.cancel ? r.cancel : "");
        EXPECT_EQ(s_asked.field, r.field);
    }
    s_answer.button = 1;
    // The same button index means different things: with Yes and No the second button is No and
    // gives 2, with OK and Cancel it is Cancel and gives 0.
    EXPECT_EQ(cocoa_utils_textdialog("T", "t", nullptr, 0x40, nullptr, nullptr), 2);
    EXPECT_EQ(cocoa_utils_textdialog("T", "t", nullptr, 0x00, nullptr, nullptr), 0);

    s_answer.button = 0;
    static char typed[] = "typed";
    s_answer.text = typed;
    // Starts as a pointer that is neither null nor valid, so the checks show that the call wrote
    // to it.
    char *out = reinterpret_cast<char *>(1);
    EXPECT_EQ(cocoa_utils_textdialog("T", "t", nullptr, 0x02, &out, nullptr), 1);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "typed");
    EXPECT_TRUE(s_asked.password);
    // No field: the output is only set absent.
    EXPECT_EQ(cocoa_utils_textdialog("T", "t", nullptr, 0x04, &out, nullptr), 1);
    // The scripted answer still carries "typed", so the null comes from the flags and not from a
    // lack of text.
    EXPECT_EQ(out, nullptr);

    s_answer.checked = true;
    long state = 1;
    // The variable works both ways: its 1 must arrive as the request's ticked box, and the
    // answer's state is written back into it.
    install_showtext_withtoggle("Remove?", "t", "Apply to all for this patcher", &state);
    EXPECT_TRUE(s_asked.checkbox);
    EXPECT_TRUE(s_asked.checked);
    EXPECT_STREQ(s_asked.checklabel, "Apply to all for this patcher");
    EXPECT_EQ(state, 1);
}

}
