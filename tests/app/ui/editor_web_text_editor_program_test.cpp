// The web code editor as a user meets it in the editing program: with the
// preference that chooses it on, a text file opened from the program shows
// in the page, typed keys change the text, the window shows it modified and
// the program's Save writes the typed text into the file.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/ui/editor_window.h"

namespace {

// Places in the window: the menu bar's File menu and its Save item, the
// page's first line past its end, and the page's text right of the line
// numbers.
constexpr int k_file_x = 24, k_file_y = 12, k_save_x = 35, k_save_y = 129;
constexpr int k_first_line_x = 300, k_first_line_y = 35;
const juce::Rectangle<int> k_text{40, 28, 300, 60};

TEST(editor_web_text_editor_program, typed_text_is_shown_marked_modified_and_saved)
{
    zov_test::own_display display;
    ASSERT_TRUE(display.ready());
    zov_test::ignore_x_errors();
    zov_test::editor_home home;
    zov_test::scoped_env schemas("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas");
    zov_test::scoped_env data("XDG_DATA_DIRS", (home / "missing:" + home / "shared:/usr/share").c_str());
    zov_test::write_file(home.preferences_file(), R"({"preferences": {"usewebeditor": 1}})");
    const std::string notes = home / "Documents/notes.txt";
    zov_test::write_file(notes, "first line\nsecond line\n");
    // A patcher beside it, so the program has a document of its own to keep.
    const std::string patcher = home / "Documents/empty.zovpat";
    zov_test::write_file(patcher, R"({"patcher": {"fileversion": 1, "rect": [700.0, 100.0, 300.0, 200.0], )"
                                  R"("boxes": [], "lines": []}})");

    zov_test::editor_session run(home, {patcher, notes});
    ASSERT_TRUE(run.started());
    zov_test::x_display d;
    const Window w = zov_test::window_titled(d.get(), "notes.txt");
    ASSERT_NE(w, 0u) << run.log();
    const zov_test::editor_window window(d.get(), w);
    // The page shows the file's two lines.
    EXPECT_TRUE(zov_test::wait_until([&] { return window.lines_in(k_text) == 2; }, 60000, 50))
        << window.lines_in(k_text) << " lines shown";

    // Keys typed at the end of the first line change the text, and the
    // title marks the window modified.
    EXPECT_TRUE(window.click_until(k_first_line_x, k_first_line_y, [&] {
        zov_test::xdotool({"type", "--delay", "30", " new"});
        return zov_test::wait_until([&] { return window.title() == "*notes.txt"; }, 5000, 50);
    })) << window.title();
    window.save("editor_web_text_editor.png");

    // The File menu's Save writes the typed text into the file, and the mark goes.
    const auto saved = [&] { return zov_test::read_file(notes) == "first line new\nsecond line\n"; };
    EXPECT_TRUE(window.click_until(k_file_x, k_file_y, [&] { return window.click_until(k_save_x, k_save_y, saved); }))
        << zov_test::read_file(notes) << run.log();
    EXPECT_TRUE(zov_test::wait_until([&] { return window.title() == "notes.txt"; }, 60000, 50)) << window.title();
    // Both files it was given opened, the text file in its text window.
    EXPECT_EQ(run.log().find("can't load"), std::string::npos) << run.log();
    EXPECT_EQ(run.quit(), 0) << run.log();
}

}
