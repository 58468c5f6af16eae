// A project as a user of the editing program makes one: File > New Project
// shows the save panel with the proposed name, the folder chosen there
// becomes the project's folder with the project's file, and the next start
// opens that file.
#include "tests/app/editor_program_run.h"

#include "support/file_tree.h"
#include "support/window_manager.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/ui/editor_window.h"

namespace {

using zov_test::editor_window;

// The File menu's title in the window's menu bar; the save panel's size, its
// name field and its Save button.
constexpr long k_file_menu_x = 20, k_file_menu_y = 12;
constexpr int k_panel_w = 457, k_panel_h = 472;
constexpr long k_name_x = 300, k_name_y = 443, k_save_x = 456, k_save_y = 471;

TEST(editor_project_program, new_project_from_the_file_menu_makes_the_folder_chosen_in_the_save_panel)
{
    // A display of its own: other tests' windows neither cover its windows nor take its clicks.
    zov_test::own_display display;
    ASSERT_TRUE(display.ready());
    zov_test::ignore_x_errors();
    zov_test::editor_home home;
    const std::string patcher = home / "Documents/hello.zovpat";
    zov_test::write_file(patcher,
                         zov_test::read_file(zov_test::editor_source_file("examples/hello.zovpat")));

    zov_test::editor_session run(home, {patcher});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for(zov_test::editor_home::k_indexed)) << run.log();
    zov_test::x_display d;
    const Window hello_window = zov_test::window_titled(d.get(), "hello");
    ASSERT_NE(hello_window, 0u);

    // File > New Project of the window (the menu's second entry, by the keys once the
    // menu shows), then the panel's name field given the text and its Save
    // button clicked; empty text keeps the proposed name.
    auto new_project = [&](Window front, const std::string &typed, const char *picture) {
        std::vector<Window> before = zov_test::x_top_windows(d.get());
        editor_window(d.get(), front).click(k_file_menu_x, k_file_menu_y);
        ASSERT_NE(zov_test::x_next_window(d.get(), before), 0u) << "the File menu opens";
        before = zov_test::x_top_windows(d.get());
        zov_test::xdotool({"key", "--delay", "60", "Down", "Down", "Return"});
        const Window panel = zov_test::x_next_window(d.get(), before, k_panel_w, k_panel_h);
        ASSERT_NE(panel, 0u) << "the save panel opens";
        const editor_window shown(d.get(), panel);
        shown.save(picture);
        if (!typed.empty()) {
            shown.click(k_name_x, k_name_y);
            zov_test::xdotool({"key", "ctrl+a"});
            zov_test::xdotool({"type", "--delay", "20", typed});
        }
        shown.click(k_save_x, k_save_y);
    };
    const struct {
        std::string typed, folder;
    } cases[] = {
        {"", home / "Documents/Zov 9/Projects/New Project"},
        {home / "Documents/Song", home / "Documents/Song"},
    };
    // Each from the File menu of the window in front: the last project's.
    Window front = hello_window;
    for (const auto &c : cases) {
        new_project(front, c.typed, c.typed.empty() ? "editor_new_project_panel.png" : "editor_new_project_typed.png");
        // The folder with the project's file in it, named after the project.
        const std::string name = std::filesystem::path(c.folder).filename();
        const std::string file = c.folder + "/" + name + ".zovproj";
        EXPECT_TRUE(zov_test::wait_until(
            [&] { return zov_test::read_file(file).find("\"name\" : \"" + name + "\"") != std::string::npos; },
            60000, 20))
            << "the project's file is written where the panel chose: " << file << "\n"
            << zov_test::read_file(file);
        const Window project = zov_test::window_titled(d.get(), name);
        EXPECT_NE(project, 0u) << "the project's window shows";
        if (project) {
            editor_window(d.get(), project).save("editor_project_window_" + name + ".png");
            front = project;
        }
    }
    ASSERT_EQ(run.quit(), 0);

    // Started again on the same home: the project's file opens from its own
    // folder, while a copy outside one is refused with its message.
    const std::string song = home / "Documents/Song/Song.zovproj";
    const std::string stray = home / "Documents/Stray.zovproj";
    std::filesystem::copy_file(song, stray);
    const std::string written = zov_test::read_file(song);
    zov_test::editor_session again(home, {song, stray});
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(again.wait_for("zov: can't load " + stray)) << again.log();
    EXPECT_NE(again.log().find("project 'Stray.zovproj' will not be loaded"), std::string::npos) << again.log();
    EXPECT_EQ(again.log().find("project 'Song.zovproj'"), std::string::npos) << again.log();
    EXPECT_EQ(again.log().find("can't load " + song), std::string::npos) << again.log();
    EXPECT_NE(zov_test::window_titled(d.get(), "Song"), 0u) << "the project's window shows again";
    EXPECT_EQ(again.quit(), 1) << "a file it was given did not load";
    EXPECT_EQ(zov_test::read_file(song), written) << "opening leaves the project's file as it was";
    EXPECT_TRUE(std::filesystem::is_regular_file(patcher)) << "the user's patcher is left";
}

}
