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

// File > New Project of the window (the menu's second entry, by the keys
// once the menu shows), then the panel's name field given the text and its
// Save button clicked; empty text keeps the proposed name.
void new_project_from_menu(Display *d, Window front, const std::string &typed, const std::string &picture)
{
    std::vector<Window> before = zov_test::x_top_windows(d);
    editor_window(d, front).click(k_file_menu_x, k_file_menu_y);
    ASSERT_NE(zov_test::x_next_window(d, before), 0u) << "the File menu opens";
    before = zov_test::x_top_windows(d);
    zov_test::xdotool({"key", "--delay", "60", "Down", "Down", "Return"});
    const Window panel = zov_test::x_next_window(d, before, k_panel_w, k_panel_h);
    ASSERT_NE(panel, 0u) << "the save panel opens";
    const editor_window shown(d, panel);
    shown.save(picture);
    if (!typed.empty()) {
        shown.click(k_name_x, k_name_y);
        zov_test::xdotool({"key", "ctrl+a"});
        zov_test::xdotool({"type", "--delay", "20", typed});
    }
    shown.click(k_save_x, k_save_y);
}

// A display of its own (other tests' windows neither cover its windows nor
// take its clicks) and a home whose Documents folder holds the example
// patcher under the names a test gives.
class editor_project_program : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.ready());
        zov_test::ignore_x_errors();
    }
    std::string example_in_documents(const std::string &name)
    {
        const std::string file = home / ("Documents/" + name);
        zov_test::write_file(file, zov_test::read_file(zov_test::editor_source_file("examples/hello.zovpat")));
        return file;
    }

    zov_test::own_display display;
    zov_test::editor_home home;
};

TEST_F(editor_project_program, new_project_from_the_file_menu_makes_the_folder_chosen_in_the_save_panel)
{
    const std::string patcher = example_in_documents("hello.zovpat");

    zov_test::editor_session run(home, {patcher});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_for(zov_test::editor_home::k_indexed)) << run.log();
    zov_test::x_display d;
    const Window hello_window = zov_test::window_titled(d.get(), "hello");
    ASSERT_NE(hello_window, 0u);

    auto new_project = [&](Window front, const std::string &typed, const char *picture) {
        new_project_from_menu(d.get(), front, typed, picture);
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

namespace {

// In the project window: its first item row (under the header of
// "Patchers"), one row's height, and a place on the empty tree below.
constexpr long k_first_row_x = 120, k_first_row_y = 61, k_row_h = 24;
constexpr long k_empty_x = 150, k_empty_y = 300;
// The rows of the header and two items, without the open and close button.
const juce::Rectangle<int> k_list_area{30, 26, 260, 3 * 24};
// The menu's entries "Add Existing File...", "Add New File..." and, after a
// separator, "Show Item Details".
constexpr long k_entry_x = 40, k_entry_y = 10, k_new_entry_y = 30, k_details_entry_y = 61;
// The details pane: the window's last 119 rows.
constexpr int k_details_h = 119;
// The open panel's rows of the Documents folder: "hello.zovpat", then "other.zovpat".
constexpr long k_panel_file_x = 85, k_panel_hello_y = 50, k_panel_other_y = 72;

// The add-item menu of the project window's tree (a right click where no
// row is), its "Add Existing File..." entry, and the file chosen in the
// open panel, which starts in the Documents folder and lists it by name
// (its name field takes no typing when several files may be chosen).
void choose_from_tree_menu(Display *d, Window project, long entry_y, const std::string &picture)
{
    const std::vector<Window> before = zov_test::x_top_windows(d);
    zov_test::xdotool({"mousemove", "--window", zov_test::str(static_cast<long>(project)), zov_test::str(k_empty_x),
                       zov_test::str(k_empty_y)});
    zov_test::xdotool({"click", "3"});
    const Window menu = zov_test::x_next_window(d, before);
    ASSERT_NE(menu, 0u) << "the add-item menu opens";
    editor_window(d, menu).save(picture);
    editor_window(d, menu).click(k_entry_x, entry_y);
    // Until the menu has taken the click: a pointer move or a click that
    // reaches the program first closes the menu without running its entry.
    EXPECT_TRUE(zov_test::x_window_closes(d, menu)) << "the menu takes the click on its entry";
}

void add_existing_file(Display *d, Window project, long row_y, const std::string &picture)
{
    const std::vector<Window> before = zov_test::x_top_windows(d);
    choose_from_tree_menu(d, project, k_entry_y, picture + "_menu.png");
    // The open panel has the save panel's size, and its Open button stands
    // where the other's Save button does.
    const Window panel = zov_test::x_next_window(d, before, k_panel_w, k_panel_h);
    ASSERT_NE(panel, 0u) << "the open panel opens";
    const editor_window open(d, panel);
    open.click(k_panel_file_x, row_y);
    open.save(picture + "_panel.png");
    open.click(k_save_x, k_save_y);
}

} // namespace

TEST_F(editor_project_program, patchers_added_to_a_project_are_listed_again_at_the_next_start_and_open_from_the_list)
{
    const std::string hello = example_in_documents("hello.zovpat");
    example_in_documents("other.zovpat");
    const std::string file = home / "Documents/Song/Song.zovproj";
    {
        zov_test::editor_session run(home, {hello});
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.wait_for(zov_test::editor_home::k_indexed)) << run.log();
        zov_test::x_display d;
        const Window hello_window = zov_test::window_titled(d.get(), "hello");
        ASSERT_NE(hello_window, 0u);
        new_project_from_menu(d.get(), hello_window, home / "Documents/Song", "editor_project_items_new.png");
        const Window project = zov_test::window_titled(d.get(), "Song");
        ASSERT_NE(project, 0u) << "the project's window shows";
        // Each file added shows in the project's file, which is written as it changes.
        const struct {
            std::string name;
            long row_y;
        } added[] = {{"hello.zovpat", k_panel_hello_y}, {"other.zovpat", k_panel_other_y}};
        for (const auto &[name, row_y] : added) {
            add_existing_file(d.get(), project, row_y, "editor_project_add_" + name);
            EXPECT_TRUE(zov_test::wait_until(
                [&] { return zov_test::read_file(file).find("\"" + name + "\"") != std::string::npos; }, 60000, 20))
                << name << " is an item of the project:\n"
                << zov_test::read_file(file);
        }
        editor_window(d.get(), project).save("editor_project_items.png");
        ASSERT_EQ(run.quit(), 0) << run.log();
    }

    // Started again with the project's file: the first patcher added opens
    // with the project; the second opens from its row of the list.
    zov_test::editor_session again(home, {file});
    ASSERT_TRUE(again.started());
    zov_test::x_display d;
    const Window project = zov_test::window_titled(d.get(), "Song");
    ASSERT_NE(project, 0u) << "the project's window shows again\n" << again.log();
    EXPECT_NE(zov_test::window_titled(d.get(), "hello"), 0u) << "the first patcher opens with its project";
    // In front of the patcher's window, and drawn again: the header of "Patchers" and the two rows, each a line of text.
    const editor_window shown(d.get(), project);
    zov_test::xdotool({"windowraise", zov_test::str(static_cast<long>(project))});
    EXPECT_TRUE(zov_test::wait_until([&] { return shown.lines_in(k_list_area) == 3; }, 60000, 50))
        << "the window lists the category and its two patchers; lines: " << shown.lines_in(k_list_area);
    shown.save("editor_project_items_again.png");
    EXPECT_TRUE(zov_test::x_windows_titled(d.get(), "other").empty()) << "the second waits for the user";
    zov_test::xdotool({"mousemove", "--window", zov_test::str(static_cast<long>(project)),
                       zov_test::str(k_first_row_x), zov_test::str(k_first_row_y + k_row_h)});
    zov_test::xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_NE(zov_test::window_titled(d.get(), "other"), 0u) << "a double click on its row opens the patcher";

    // The details pane shown from the tree's menu, under a divider: the
    // selected item's name, kind, path and whether it opens with the project.
    zov_test::xdotool({"windowraise", zov_test::str(static_cast<long>(project))});
    const juce::Rectangle<int> details{0, shown.height() - k_details_h + 4, 300, k_details_h - 8};
    EXPECT_EQ(shown.lines_in(details), 0) << "no details before they are shown";
    choose_from_tree_menu(d.get(), project, k_details_entry_y, "editor_project_details_menu.png");
    shown.click(k_first_row_x, k_first_row_y);
    EXPECT_TRUE(zov_test::wait_until([&] { return shown.lines_in(details) >= 4; }, 60000, 50))
        << "lines: " << shown.lines_in(details);
    shown.save("editor_project_details.png");
    // Between the tree and the details, one row of the divider's colour.
    {
        const juce::Image image = zov_test::x_window_image(d.get(), project);
        const int x = image.getWidth() - 6, top = image.getHeight() - k_details_h;
        const juce::Colour tree = image.getPixelAt(x, top - 30), pane = image.getPixelAt(x, top + 20);
        int rows = 0;
        for (int y = top - 20; y < top + 10; ++y)
            rows += image.getPixelAt(x, y) != tree && image.getPixelAt(x, y) != pane ? 1 : 0;
        EXPECT_EQ(rows, 1) << "the divider is one pixel high";
    }

    // The delete key takes the selected item out of the project; its file stays.
    shown.click(k_first_row_x, k_first_row_y + k_row_h);
    zov_test::xdotool({"key", "Delete"});
    EXPECT_TRUE(zov_test::wait_until(
        [&] { return zov_test::read_file(file).find("\"other.zovpat\"") == std::string::npos; }, 60000, 20))
        << zov_test::read_file(file);
    EXPECT_NE(zov_test::read_file(file).find("\"hello.zovpat\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_regular_file(home / "Documents/other.zovpat"));

    // A right click on an item row pops up the item's own menu.
    const std::vector<Window> before = zov_test::x_top_windows(d.get());
    zov_test::xdotool({"mousemove", "--window", zov_test::str(static_cast<long>(project)),
                       zov_test::str(k_first_row_x), zov_test::str(k_first_row_y)});
    zov_test::xdotool({"click", "3"});
    const Window menu = zov_test::x_next_window(d.get(), before);
    ASSERT_NE(menu, 0u) << "the item's menu opens";
    editor_window(d.get(), menu).save("editor_project_item_menu.png");
    zov_test::xdotool({"key", "Escape"});
    EXPECT_EQ(again.quit(), 0) << again.log();
}

// The development program edits too: a project made there from its File
// menu takes a patcher from its window's menu and opens again from its file.
TEST_F(editor_project_program, the_development_program_makes_and_opens_projects)
{
    const std::string hello = example_in_documents("hello.zovpat");
    const std::string file = home / "Documents/Song/Song.zovproj";
    const std::string program = zov_test::zov_development_program();
    zov_test::x_display d;
    {
        zov_test::editor_session run(home, {hello}, program);
        ASSERT_TRUE(run.started());
        const Window hello_window = zov_test::window_titled(d.get(), "hello");
        ASSERT_NE(hello_window, 0u) << run.log();
        // This program shows the window before its menu bar, which then grows
        // it upwards: the menu is clicked once the canvas (under the menu bar
        // and the toolbar, 34 and 58 pixels in) stands where the file puts it.
        EXPECT_TRUE(zov_test::wait_until(
            [&] {
                const juce::Rectangle<int> b = zov_test::x_window_bounds(d.get(), hello_window);
                return b.getX() + 34 == 100 && b.getY() + 58 == 100;
            },
            60000, 20))
            << "the window at " << zov_test::x_window_bounds(d.get(), hello_window).toString();
        new_project_from_menu(d.get(), hello_window, home / "Documents/Song", "development_project_new.png");
        const Window project = zov_test::window_titled(d.get(), "Song");
        ASSERT_NE(project, 0u) << "the project's window shows\n" << run.log();
        add_existing_file(d.get(), project, k_panel_hello_y, "development_project_add");
        EXPECT_TRUE(zov_test::wait_until(
            [&] { return zov_test::read_file(file).find("\"hello.zovpat\"") != std::string::npos; }, 60000, 20))
            << zov_test::read_file(file);
        // "Add New File...": the save panel proposes "New File.zovpat" in the
        // project's folder; saved, the new patcher goes to the patchers folder,
        // joins the project and opens for editing.
        const std::vector<Window> before = zov_test::x_top_windows(d.get());
        choose_from_tree_menu(d.get(), project, k_new_entry_y, "development_project_new_menu.png");
        const Window panel = zov_test::x_next_window(d.get(), before, k_panel_w, k_panel_h);
        ASSERT_NE(panel, 0u) << "the save panel opens";
        editor_window(d.get(), panel).save("development_project_new_file_panel.png");
        editor_window(d.get(), panel).click(k_save_x, k_save_y);
        EXPECT_NE(zov_test::window_titled(d.get(), "New File (unlocked)"), 0u) << "the new patcher opens unlocked";
        EXPECT_TRUE(zov_test::wait_until(
            [&] { return zov_test::read_file(file).find("\"New File.zovpat\"") != std::string::npos; }, 60000, 20))
            << zov_test::read_file(file);
        EXPECT_TRUE(std::filesystem::is_regular_file(home / "Documents/Song/patchers/New File.zovpat"));
        ASSERT_EQ(run.quit(), 0) << run.log();
    }
    zov_test::editor_session again(home, {file}, program);
    ASSERT_TRUE(again.started());
    const Window project = zov_test::window_titled(d.get(), "Song");
    ASSERT_NE(project, 0u) << "the project's window shows again\n" << again.log();
    EXPECT_NE(zov_test::window_titled(d.get(), "hello"), 0u) << "its patcher opens with it";
    EXPECT_EQ(again.quit(), 0) << again.log();
}
