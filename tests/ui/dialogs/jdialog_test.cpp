/*
 * Checks the dialog functions by recording what they pass on and by operating the real windows.
 * The text dialog and the several-file chooser are answered by functions defined here, and the
 * file panels by a presenter set within a test. The name-and-password prompt and the alert do open
 * on the X display, so something has to act on them from inside the running message loop. The
 * recorded values are plain statics that outlive each test, so a check for an untouched value
 * depends on the order of the tests.
 */
#include "ui/dialogs/name_and_password.h"
#include "ui/ui_services_fixture.h"

#include "app/platform/file_panels.h"

#include "support/x_errors.h"
#include "zov/jdialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/x_modal_window_events.h"

// The shell's dialogs, answered here in place of the libraries' own: they
// keep what they were asked.
namespace {
// -1 means that the dialog was never asked for; the tests themselves pass 0 and 2 as flags.
long s_text_flags = -1;
const char *s_text_label = nullptr;
long s_multi_mode = -1;
}

extern "C" long cocoa_utils_textdialog(const char *, const char *, const char *checklabel, long flags,
                                              char **, long *)
{
    s_text_flags = flags;
    s_text_label = checklabel;
    return 1;
}

extern "C" short cocoa_utils_openmultiplefiledialog(const char *, short, struct linklist **list, void *,
                                                           const uint32_t *, short, long mode)
{
    // Hands back a null list with success, so the tests have nothing to free.
    s_multi_mode = mode;
    if (list)
        *list = nullptr;
    return 1;
}

namespace {

// Takes exactly four characters plus the closing zero; a literal of another length doesn't
// compile. The first character lands in the top byte, so "TEXT" becomes 0x54455854.
constexpr uint32_t type_code(const char (&c)[5])
{
    return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | uint32_t(c[3]);
}

class jdialog : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests under scripts/with-display";
        zov_test::ignore_x_errors();
        zov_test::ui_services_init();
    }
    // The switch is global, so a test that left it on would silence the dialogs of all tests after
    // it.
    void TearDown() override { g_zov_testing_dialogsuppress = 0; }

    // Runs the name-and-password prompt, acting on it once it is shown.
    long prompt(char *name, char *password, long *remember,
                std::function<void(NameAndPasswordContentComponent &)> act)
    {
        // The prompt blocks in its own modal loop, so the action has to come from a timer that
        // this loop serves. It tries every 20 ms until the modal window is a dialog with the
        // expected content.
        struct actor : juce::Timer {
            std::function<void(NameAndPasswordContentComponent &)> act;
            void timerCallback() override
            {
                auto *modal = juce::Component::getCurrentlyModalComponent();
                auto *dialog = modal ? dynamic_cast<juce::DialogWindow *>(modal) : nullptr;
                auto *content =
                    dialog ? dynamic_cast<NameAndPasswordContentComponent *>(dialog->getContentComponent()) : nullptr;
                if (!content)
                    return;
                // Stopped before acting, so the action runs only once even if the timer could fire
                // again while it is still busy.
                stopTimer();
                act(*content);
            }
        } a;
        a.act = std::move(act);
        a.startTimer(20);
        // A null flag selects the variant without a check box, so one helper covers both
        // functions.
        return remember ? jdialog_getnameandpasswordandremember(name, password, remember)
                        : jdialog_getnameandpassword(name, password);
    }
};

TEST_F(jdialog, the_test_switch_suppresses_what_honours_it)
{
    g_zov_testing_dialogsuppress = 1;
    char *text = nullptr;
    long state = 0;
    char name[512] = "";
    short path = 0;
    t_filetype type{};
    // Suppressed calls don't share one result: the text dialogs give 0, while the editor window
    // and the file panels give -1.
    EXPECT_EQ(jdialog_showtext("p", "d", 0, &text), 0);
    EXPECT_EQ(jdialog_showtext_withtoggle("p", "d", "check", 0, &text, &state), 0);
    // Holds only while no earlier test has reached the stub, as nothing resets the value. A test
    // that shows text belongs below this one.
    EXPECT_EQ(s_text_flags, -1) << "nothing shown";
    EXPECT_EQ(jdialog_boxeditorwindow(nullptr, nullptr, "t", "x", 0, &text), -1);
    EXPECT_EQ(jdialog_getfile_filetypelist(name, &path, &type, nullptr, 0, "", "prompt"), -1);
    EXPECT_EQ(jdialog_savefile_filetypelist(name, &path, &type, nullptr, 0, "", "", "", 0), -1);
    EXPECT_EQ(jdialog_choosefolder(&path, 0), -1);
    // The several-file choosers are never suppressed.
    t_object *list = nullptr;
    EXPECT_EQ(jdialog_choosefilesandfolders(&list, 0), 1);
}

// The open and save panels are the shell's own (not routed): what reaches
// the window layer shows which argument went where.
TEST_F(jdialog, the_file_panels_get_the_prompt_message_and_default_name)
{
    // Static, so that the presenter can reach it without a capture.
    static panel_request asked;
    file_panels_setpresenter([](const panel_request &r) {
        asked = r;
        // The same empty answer comes back as -1 from the save function and as 1 from the open
        // function below.
        return panel_answer{};
    });
    char name[512] = "";
    short path = 0;
    t_filetype type{};
    EXPECT_EQ(jdialog_savefile_filetypelist(name, &path, &type, nullptr, 0, "notes.txt", "Save Notes", "Where to?", 1),
              -1);
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.title, "Save Notes");
    EXPECT_EQ(asked.message, "Where to?");
    EXPECT_EQ(asked.filename, "notes.txt");
    // Emptied between the two calls, so values left over from the save panel can't satisfy the
    // checks for the open panel.
    asked = {};
    EXPECT_EQ(jdialog_getfile_filetypelist(name, &path, &type, nullptr, 0, "not shown", "Open Notes"), 1);
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.title, "Open Notes");
    EXPECT_EQ(asked.flags, 1) << "files only";
    // The presenter is shared by the whole process; taking it out keeps later tests from writing
    // to this record.
    file_panels_setpresenter(nullptr);
}

TEST_F(jdialog, a_check_box_only_with_a_label)
{
    char *text = nullptr;
    long state = 0;
    jdialog_showtext_withtoggle("p", "d", nullptr, 2, &text, &state);
    EXPECT_EQ(s_text_flags, 2);
    jdialog_showtext_withtoggle("p", "d", "Remember", 2, &text, &state);
    // The label adds 0x20 to the caller's flags and keeps the rest: 2 becomes 0x22. Without a
    // label the flags pass through unchanged.
    EXPECT_EQ(s_text_flags, 2 | 0x20);
    EXPECT_STREQ(s_text_label, "Remember");
}

TEST_F(jdialog, several_file_choosers_pick_their_mode_from_the_types)
{
    t_object *list = nullptr;
    // A folder type alone gives 2 and a file type alone gives 1; both together give 3, the two
    // combined. No types at all has a mode of its own, not 0.
    struct {
        std::vector<uint32_t> types;
        long mode;
    } const cases[] = {
        {{type_code("fold")}, 2},
        {{type_code("TEXT")}, 1},
        {{type_code("fold"), type_code("TEXT")}, 3},
        {{}, 5},
    };
    for (const auto &c : cases) {
        // An empty type list is passed as a null pointer with count 0.
        jdialog_open_dialog_multi(&list, 0, c.types.empty() ? nullptr : c.types.data(), short(c.types.size()));
        EXPECT_EQ(s_multi_mode, c.mode) << c.types.size();
    }
    jdialog_choosefilesandfolders(&list, 0);
    EXPECT_EQ(s_multi_mode, 7);
}

TEST_F(jdialog, connect_copies_back_whole_characters_within_511_bytes)
{
    char name[512] = "old";
    char password[512] = "secret";
    long remember = 0;
    // 509 letters and a three-byte character do not fit: the character goes.
    const std::string long_name = std::string(509, 'n') + "€€";
    EXPECT_EQ(prompt(name, password, &remember,
                     [&](NameAndPasswordContentComponent &c) {
                         // The caller's buffers also supply the starting text, so they have to
                         // hold valid strings before the call.
                         EXPECT_EQ(c.nameEditor().getText(), "old");
                         EXPECT_TRUE(c.rememberToggle().isShowing());
                         c.nameEditor().setText(juce::String::fromUTF8(long_name.c_str()), true);
                         c.passwordEditor().setText("pw", true);
                         c.rememberToggle().setToggleState(true, juce::sendNotificationSync);
                         c.connectButton().triggerClick();
                     }),
              1);
    // 509 + 3 = 512 is one byte too many. A plain cut at 511 would keep two of the character's
    // three bytes and leave broken UTF-8.
    EXPECT_EQ(std::string(name), std::string(509, 'n'));
    EXPECT_STREQ(password, "pw");
    EXPECT_EQ(remember, 1);
}

TEST_F(jdialog, cancel_leaves_the_callers_buffers_alone)
{
    char name[512] = "keep";
    char password[512] = "this";
    long remember = 1;
    EXPECT_EQ(prompt(name, password, &remember,
                     [](NameAndPasswordContentComponent &c) {
                         // Both fields are changed before cancelling, so a prompt that copied its
                         // values back regardless of the button would fail below.
                         c.nameEditor().setText("changed", true);
                         c.rememberToggle().setToggleState(false, juce::sendNotificationSync);
                         c.cancelButton().triggerClick();
                     }),
              0);
    EXPECT_STREQ(name, "keep");
    EXPECT_STREQ(password, "this");
    EXPECT_EQ(remember, 1);
    // Without a remember flag there is no check box.
    EXPECT_EQ(prompt(name, password, nullptr,
                     [](NameAndPasswordContentComponent &c) {
                         EXPECT_FALSE(c.rememberToggle().isShowing());
                         c.cancelButton().triggerClick();
                     }),
              0);
}

// A window made and dropped before the dialog shows would take clicks and
// keys sent to the dialog as it appears.
TEST_F(jdialog, the_prompt_makes_one_native_window_that_keeps_the_focus)
{
    char name[512] = "";
    char password[512] = "";
    // The first function runs the prompt and the second acts on it once it is up, while the
    // windows made, mapped and focused are noted.
    const zov_test::x_modal_events seen = zov_test::x_watch_modal_window(
        [&] { EXPECT_EQ(jdialog_getnameandpassword(name, password), 0); },
        [](juce::Component &dialog) {
            if (auto *d = dynamic_cast<juce::DialogWindow *>(&dialog))
                if (auto *c = dynamic_cast<NameAndPasswordContentComponent *>(d->getContentComponent()))
                    c->cancelButton().triggerClick();
        });
    // Checked first, because the comparisons below would say little if no modal window had been
    // seen.
    ASSERT_NE(seen.modal, 0u);
    // Each list must hold exactly the dialog's window, so an extra one fails even if it was never
    // shown.
    EXPECT_EQ(seen.made, std::vector<Window>{seen.modal});
    EXPECT_EQ(seen.mapped, std::vector<Window>{seen.modal});
    EXPECT_EQ(seen.focused, seen.modal);
}

TEST_F(jdialog, the_async_alert_answers_through_its_function)
{
    struct answer {
        // -1 stands for no answer yet, since 0 is a real result here.
        long result = -1;
    } got;
    void *component = nullptr;
    // Returns at once with 0 and hands out the alert's component. The function pointer can't
    // capture anything, so the answer travels through the context argument.
    EXPECT_EQ(jdialog_show2button_async(
                  &got, "Title", "Message", "Yes", "No",
                  [](void *context, long result) { static_cast<answer *>(context)->result = result; }, &component),
              0);
    EXPECT_NE(component, nullptr);
    EXPECT_EQ(component, juce::Component::getCurrentlyModalComponent());
    jdialog_cancel_async();
    // The answer arrives through the message loop, not inside the cancel call. Waiting for it also
    // keeps the local answer alive until the function has written to it.
    EXPECT_TRUE(zov_test::pump_until([&] { return got.result != -1; }));
    EXPECT_EQ(got.result, 0);
}

} // namespace
