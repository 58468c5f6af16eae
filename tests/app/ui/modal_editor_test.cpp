/*
 * Checks the modal text editor window: where it is placed beside its opener, which keys end it,
 * and what its blocking run hands back. Some tests enter the modal state themselves and then serve
 * the message loop; the last one calls the run, which serves its own loop, so the user's actions
 * must be queued beforehand.
 */
#include "app/ui/modal_editor.h"

#include "tests/app/toolkit/toolkit_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class ModalEditor : public zov_test::toolkit_test {
protected:
    // Enters the window's modal state; its result lands in `result`.
    void enter(ModalEditorWindow &w)
    {
        // -1 means still open, as Cancel gives 0 and OK gives 1. The window is not deleted on
        // dismissal, so it may live on the test's stack.
        result = -1;
        w.enterModalState(false, juce::ModalCallbackFunction::create([this](int r) { result = r; }));
    }
    // Serves the message loop until the modal state ended or a second passed.
    int outcome()
    {
        // If nothing ends the modal state, all the turns are used up and -1 comes back, which is
        // how a test sees that a key left the window open.
        for (int i = 0; i < 100 && result < 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return result;
    }

    int result = -1;

    zov_test::desktop_window window;
};

TEST_F(ModalEditor, stays_inside_the_display_near_its_edges)
{
    const juce::Rectangle<int> user = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    struct row {
        int x, y;
    };
    // The second row leaves only 50 pixels to the right of the opener's corner, far less than the
    // 418 the editor needs, so it has to be moved back inside; the third does the same at the
    // bottom.
    for (const row r : {row{100, 100}, row{user.getRight() - 50, 100}, row{100, user.getBottom() - 20}}) {
        window.setTopLeftPosition(r.x, r.y);
        ModalEditorWindow editor(&window, "", "Text", false);
        EXPECT_TRUE(user.contains(editor.getBounds())) << r.x << "," << r.y;
        EXPECT_EQ(editor.getWidth(), 418);
        // Only this row is checked for the plain offset of 25 pixels right and down: 100 + 25 =
        // 125.
        if (r.x == 100 && r.y == 100) {
            EXPECT_EQ(editor.getPosition(), juce::Point<int>(125, 125));
        }
    }
}

TEST_F(ModalEditor, return_confirms_only_with_the_flag_and_escape_cancels)
{
    struct row {
        bool confirms;
        juce::KeyPress key;
        int result;
        const char *text;
    };
    const row rows[] = {
        {true, juce::KeyPress(juce::KeyPress::returnKey), 1, "old"},
        {false, juce::KeyPress(juce::KeyPress::returnKey), -1, "old\n"},
        {false, juce::KeyPress(juce::KeyPress::escapeKey), 0, "old"},
        {true, juce::KeyPress(juce::KeyPress::escapeKey), 0, "old"},
    };
    for (const row &r : rows) {
        ModalEditorWindow editor(&window, "old", "Text", r.confirms);
        juce::TextEditor &text = *editor.content->editor;
        // The editor takes its initial text through the message loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        // Puts the newline of the second row after "old"; with the caret in front the text would
        // become "\nold".
        text.moveCaretToEnd();
        enter(editor);
        text.keyPressed(r.key);
        EXPECT_EQ(outcome(), r.result) << r.confirms;
        juce::String now;
        editor.getEditorText(now);
        EXPECT_EQ(now.toStdString(), r.text) << r.confirms;
        // Return without the flag only typed a newline, so the window is still modal; OK ends it
        // before it goes out of scope.
        if (result < 0) {
            editor.content->okButton->triggerClick();
            EXPECT_EQ(outcome(), 1);
        }
    }
}

TEST_F(ModalEditor, follows_the_component_that_opened_it)
{
    ModalEditorWindow editor(&window, "", "Text", false);
    // The offset of 25 is kept, 200 + 25 and 150 + 25, without the message loop being served in
    // between.
    window.setTopLeftPosition(200, 150);
    EXPECT_EQ(editor.getPosition(), juce::Point<int>(225, 175));
}

// The box editor's run: the window opens over the box's component with the
// title as its prompt, its loop runs until OK or Cancel, and OK hands the
// edited text back.
TEST_F(ModalEditor, the_run_answers_the_edited_text_on_ok_only)
{
    struct row {
        bool ok;
        long answer;
        std::string edited;
    };
    for (const row &r : {row{true, 1, "new text"}, row{false, 0, "unchanged"}}) {
        std::string seen_prompt, seen_text;
        // What a user does once the window shows: reads it, types, clicks.
        std::function<void()> act = [&] {
            // The window may not be up yet when this first runs, so it tries again every 5 ms.
            // Capturing by reference holds because the run below returns only after one of the
            // buttons was clicked.
            auto *editor = dynamic_cast<ModalEditorWindow *>(juce::Component::getCurrentlyModalComponent());
            if (!editor) {
                juce::Timer::callAfterDelay(5, act);
                return;
            }
            seen_prompt = editor->content->promptLabel->getText().toStdString();
            seen_text = editor->content->editor->getText().toStdString();
            // Typed on Cancel too, so that row proves the new text is dropped and `edited` left as
            // it was.
            editor->content->editor->setText("new text");
            (r.ok ? editor->content->okButton : editor->content->cancelButton)->triggerClick();
        };
        juce::MessageManager::callAsync(act);
        std::string edited = "unchanged";
        EXPECT_EQ(modal_editor_window_run(&window, "old text", "menubar script", 0, edited), r.answer);
        EXPECT_EQ(edited, r.edited);
        EXPECT_EQ(seen_prompt, "menubar script");
        EXPECT_EQ(seen_text, "old text");
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "the window is gone";
    }
}

}
