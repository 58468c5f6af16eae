// The box editor window in the development program, as a user meets it: a
// double click on a [menubar] box of a locked patcher opens the window over
// the box with the box's script; the script typed there and confirmed with
// OK replaces the box's menus, marks the patcher changed, and the new item's
// key reaches the box's outlet.
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/xdotool.h"
#include "support/x_errors.h"
#include "tests/graphics/draw/golden_compare.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/x_window_image.h"

namespace {

using namespace std::chrono_literals;
using zov_test::xdotool;

std::string str(long v)
{
    return std::to_string(v);
}

// A canvas point in the window: below the menu bar and the top toolbar,
// right of the left toolbar.
long at_x(long x)
{
    return 34 + x;
}

long at_y(long y)
{
    return 58 + y;
}

TEST(modal_editor_program, a_menubar_script_is_edited_through_the_box_editor_window)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::ignore_x_errors();
    zov_test::temp_home home;
    zov_test::temp_folder files;
    // loadbang describes menu 5 with item 3 "Run" on the key j and installs
    // the bar; the chosen item's number goes to "print chosen".
    std::filesystem::copy_file(zov_test::fixtures_root() / "menubar/bar.zovpat", files / "bar.zovpat");
    const std::string out = home / "stdout.txt";
    const pid_t pid = zov_test::start_other_program_on_display(zov_test::zov_development_program(), {"bar.zovpat"},
                                                               files.path(), out);
    ASSERT_GT(pid, 0);
    // The changed patcher would ask to be saved at quitting: the run ends the
    // program, whatever the test found.
    struct ender {
        pid_t pid;
        ~ender()
        {
            kill(pid, SIGKILL);
            zov_test::finish_program(pid, 60s);
        }
    } end_program{pid};
    EXPECT_TRUE(zov_test::wait_until([&] { return zov_test::read_file(out).find("shown: bang") != std::string::npos; },
                                     60000, 10));
    zov_test::x_display d;
    std::vector<Window> windows;
    ASSERT_TRUE(zov_test::wait_until([&] { return !(windows = zov_test::x_windows_titled(d.get(), "bar")).empty(); },
                                     30000, 10));
    const std::string id = str(static_cast<long>(windows[0]));
    ASSERT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s, zov_test::zov_development_program()));

    // The box takes clicks once it is drawn: its text shows dark on the canvas.
    auto box_drawn = [&] {
        const juce::Image shown = zov_test::x_window_image(d.get(), windows[0]);
        int dark = 0, light = 0;
        for (long y = at_y(120); y < at_y(142) && y < shown.getHeight(); ++y)
            for (long x = at_x(20); x < at_x(120) && x < shown.getWidth(); ++x) {
                const float b = shown.getPixelAt(static_cast<int>(x), static_cast<int>(y)).getBrightness();
                dark += b < 0.4f;
                light += b > 0.6f;
            }
        return dark > 20 && light > 100;
    };
    ASSERT_TRUE(zov_test::wait_until(box_drawn, 30000, 50)) << "the [menubar 5] box is drawn";
    zov_test::write_png(zov_test::x_window_image(d.get(), windows[0]),
                        zov_test::golden_output_folder() / "menubar_box_patcher.png");
    // The window opens on a double click; a click lost to a busy program is tried again.
    const std::vector<Window> before = zov_test::x_top_windows(d.get(), 200, 100);
    Window editor = 0;
    for (int i = 0; i < 5 && !editor; ++i) {
        xdotool({"mousemove", "--window", id, str(at_x(60)), str(at_y(131))});
        xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
        zov_test::wait_until(
            [&] {
                for (Window w : zov_test::x_top_windows(d.get(), 400, 200))
                    if (std::find(before.begin(), before.end(), w) == before.end())
                        editor = w;
                return editor != 0;
            },
            5000, 50);
    }
    ASSERT_NE(editor, 0u) << "the box editor window opens: " << zov_test::read_file(out);
    const std::string editor_id = str(static_cast<long>(editor));
    // The editor's text area as drawn: dark text on white, once its text came.
    auto text_area = [&] {
        const juce::Image shown = zov_test::x_window_image(d.get(), editor);
        return shown.isValid() ? shown.getClippedImage({21, 44, 376, 120}).createCopy() : juce::Image();
    };
    auto dark_in = [](const juce::Image &area) {
        int dark = 0;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                dark += area.getPixelAt(x, y).getBrightness() < 0.4f;
        return dark;
    };
    juce::Image before_typing;
    ASSERT_TRUE(zov_test::wait_until([&] { return dark_in(before_typing = text_area()) > 100; }, 20000, 50))
        << "the box's script shows";
    const juce::Image shown = zov_test::x_window_image(d.get(), editor);
    zov_test::write_png(shown, zov_test::golden_output_folder() / "menubar_box_editor.png");
    EXPECT_EQ(shown.getWidth(), 418);

    // The whole script replaced by one with another item on another key,
    // typed again should the keys reach the window before it takes them.
    auto changed = [&] {
        const juce::Image now = text_area();
        if (!now.isValid() || now.getBounds() != before_typing.getBounds())
            return false;
        for (int y = 0; y < now.getHeight(); ++y)
            for (int x = 0; x < now.getWidth(); ++x)
                if (now.getPixelAt(x, y) != before_typing.getPixelAt(x, y))
                    return dark_in(now) > 100;
        return false;
    };
    bool typed = false;
    for (int i = 0; i < 5 && !typed; ++i) {
        xdotool({"mousemove", "--window", editor_id, "200", "100"});
        xdotool({"click", "1"});
        xdotool({"key", "--window", editor_id, "ctrl+a"});
        xdotool({"type", "--window", editor_id, "--delay", "20",
                 "#X about About Mine;\n#X menutitle 5 Tools;\n#X item 5 4 Other/k;\n#X end;\n"});
        typed = zov_test::wait_until(changed, 5000, 50);
    }
    ASSERT_TRUE(typed) << "the new script shows in the editor";
    // OK closes the window.
    bool closed = false;
    for (int i = 0; i < 5 && !closed; ++i) {
        xdotool({"mousemove", "--window", editor_id, str(418 - 48), str(260 - 27)});
        xdotool({"click", "1"});
        closed = zov_test::wait_until(
            [&] {
                const std::vector<Window> now = zov_test::x_top_windows(d.get(), 400, 200);
                return std::find(now.begin(), now.end(), editor) == now.end();
            },
            5000, 50);
    }
    ASSERT_TRUE(closed) << "OK closes the box editor window";
    EXPECT_TRUE(zov_test::wait_until([&] { return zov_test::x_windows_titled(d.get(), "*bar").size() == 1; }, 20000,
                                     20))
        << "the edited patcher is marked changed";

    bool chosen = false;
    for (int i = 0; i < 20 && !chosen; ++i) {
        xdotool({"mousemove", "--window", id, "300", "250"});
        xdotool({"click", "1"});
        xdotool({"key", "--window", id, "--delay", "60", "ctrl+k"});
        chosen = zov_test::wait_until(
            [&] { return zov_test::read_file(out).find("chosen: 4") != std::string::npos; }, 1000, 20);
    }
    EXPECT_TRUE(chosen) << zov_test::read_file(out);

}

}
