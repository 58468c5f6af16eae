// The web code editor as a user meets it in the editing program: with the
// preference that chooses it on, a text file opened from the program shows
// in the page, typed keys change the text, the window shows it modified and
// the program's Save, from its menu or its shortcut typed in the page,
// writes the typed text into the file.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/app/ui/editor_window.h"

namespace {

// Places in the window: the menu bar's File menu and its Save item, the
// page's first line past its end, and the page's text right of the line
// numbers.
constexpr int k_file_x = 24, k_file_y = 12, k_save_x = 35, k_save_y = 129;
constexpr int k_first_line_x = 300, k_first_line_y = 35;
const juce::Rectangle<int> k_text{40, 28, 300, 60};

// The program with the web editor chosen, showing a text file of two lines
// in its window.
struct web_editor_run {
    zov_test::own_display display;
    zov_test::editor_home home;
    zov_test::scoped_env schemas{"GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas"};
    zov_test::scoped_env data{"XDG_DATA_DIRS", (home / "missing:" + home / "shared:/usr/share").c_str()};
    std::string notes = home / "Documents/notes.txt";
    std::unique_ptr<zov_test::editor_session> run;
    std::unique_ptr<zov_test::x_display> d;
    std::unique_ptr<zov_test::editor_window> window;

    // Whether the window came and shows the file's two lines.
    bool start()
    {
        if (!display.ready())
            return false;
        zov_test::ignore_x_errors();
        zov_test::write_file(home.preferences_file(), R"({"preferences": {"usewebeditor": 1}})");
        zov_test::write_file(notes, "first line\nsecond line\n");
        // A patcher beside it, so the program has a document of its own to keep.
        const std::string patcher = home / "Documents/empty.zovpat";
        zov_test::write_file(patcher, R"({"patcher": {"fileversion": 1, "rect": [700.0, 100.0, 300.0, 200.0], )"
                                      R"("boxes": [], "lines": []}})");
        run = std::make_unique<zov_test::editor_session>(home, std::vector<std::string>{patcher, notes});
        if (!run->started())
            return false;
        d = std::make_unique<zov_test::x_display>();
        const Window w = zov_test::window_titled(d->get(), "notes.txt");
        if (w == 0)
            return false;
        window = std::make_unique<zov_test::editor_window>(d->get(), w);
        return zov_test::wait_until([&] { return window->lines_in(k_text) == 2; }, 60000, 50);
    }
    bool modified() const
    {
        return zov_test::wait_until([&] { return window->title() == "*notes.txt"; }, 5000, 50);
    }
    // Types the text at the end of the first line until the title marks the window modified.
    bool type_at_first_line_end(const std::string &text) const
    {
        return window->click_until(k_first_line_x, k_first_line_y, [&] {
            zov_test::xdotool({"type", "--delay", "30", text});
            return modified();
        });
    }
    bool saved(const std::string &text) const
    {
        return zov_test::wait_until([&] { return zov_test::read_file(notes) == text; }, 5000, 50);
    }
    std::string log() const { return run ? run->log() : std::string(); }
};

TEST(editor_web_text_editor_program, typed_text_is_shown_marked_modified_and_saved)
{
    web_editor_run r;
    ASSERT_TRUE(r.start()) << r.log();
    const zov_test::editor_window &window = *r.window;

    // Keys typed at the end of the first line change the text, and the
    // title marks the window modified.
    EXPECT_TRUE(r.type_at_first_line_end(" new")) << window.title();
    window.save("editor_web_text_editor.png");

    // The File menu's Save writes the typed text into the file, and the mark goes.
    const auto saved = [&] { return r.saved("first line new\nsecond line\n"); };
    EXPECT_TRUE(window.click_until(k_file_x, k_file_y, [&] { return window.click_until(k_save_x, k_save_y, saved); }))
        << zov_test::read_file(r.notes) << r.log();
    EXPECT_TRUE(zov_test::wait_until([&] { return window.title() == "notes.txt"; }, 60000, 50)) << window.title();
    // Both files it was given opened, the text file in its text window.
    EXPECT_EQ(r.log().find("can't load"), std::string::npos) << r.log();
    EXPECT_EQ(r.run->quit(), 0) << r.log();
}

// A shortcut the page leaves is the program's: Ctrl+S typed into the page saves.
TEST(editor_web_text_editor_program, save_shortcut_typed_in_the_page_saves)
{
    web_editor_run r;
    ASSERT_TRUE(r.start()) << r.log();
    ASSERT_TRUE(r.type_at_first_line_end(" new")) << r.window->title();
    zov_test::xdotool({"key", "ctrl+s"});
    EXPECT_TRUE(zov_test::wait_until([&] { return zov_test::read_file(r.notes) == "first line new\nsecond line\n"; },
                                     60000, 50))
        << zov_test::read_file(r.notes) << r.log();
    EXPECT_EQ(r.run->quit(), 0) << r.log();
}

}
