// The Mappings window as a user reaches it. In the release program a double
// click on the patcher's [mappings] box opens the window on the "MIDI" tab
// with the document's MIDI mapping as its one row. In the development
// program a patcher that switches key mapping on shows the overlay; a click
// on a parameter box and a key make a mapping that the window lists, whose
// range is edited in the grid; removing all and undoing brings it back.
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/x_errors.h"
#include "support/x_window_image.h"
#include "support/xdotool.h"
#include "tests/graphics/draw/golden_compare.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zov_test::xdotool;

// Clicks (twice: a double click) at the point of the window, sent to that
// window: tests beside it share the display, its pointer and its stacking.
void click_on(const std::string &window, const std::string &x, const std::string &y, int times = 1)
{
    xdotool({"mousemove", "--window", window, x, y, "click", "--window", window, "--repeat", std::to_string(times),
             "--delay", "80", "1"});
}

// Dark pixels: the grid's texts and lines.
int inked(const juce::Image &image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt(x, y).getBrightness() < 0.5f ? 1 : 0;
    return n;
}

class param_map_window_program_test : public ::testing::Test {
protected:
    zov_test::temp_home home;
    zov_test::temp_folder files;
    zov_test::x_display display;
    pid_t pid = -1;

    void SetUp() override
    {
        zov_test::ignore_x_errors();
        fs::copy_file(zov_test::source_folder("tests/fixtures/patchers/mappings/mw.zovpat"),
                      fs::path(files.path()) / "mw.zovpat");
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            zov_test::finish_program(pid, 60s);
        }
    }
    // The program's own window of that title: tests beside it share the display.
    Window wait_for(const std::string &title)
    {
        Window found = 0;
        zov_test::wait_until(
            [&] {
                for (Window w : zov_test::x_windows_titled(display.get(), title))
                    if (zov_test::x_window_pid(display.get(), w) == pid)
                        found = w;
                return found != 0;
            },
            30000, 20);
        return found;
    }
};

TEST_F(param_map_window_program_test, a_double_click_on_the_mappings_box_opens_the_window)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    const std::string out = home / "stdout.txt";
    pid = zov_test::start_program_on_display({"mw.zovpat"}, files.path(), out);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(zov_test::wait_until([&] { return zov_test::read_file(out).find("mw: bang") != std::string::npos; },
                                     60000, 20));
    const Window patcher = wait_for("mw");
    ASSERT_NE(patcher, 0u);
    ASSERT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s));
    ASSERT_TRUE(zov_test::x_window_at_file_rect(display.get(), patcher, {100, 100, 400, 300}))
        << zov_test::x_window_bounds(display.get(), patcher).toString();

    // The box at (20, 20) of the canvas, under the window's menu bar.
    const std::string id = std::to_string(static_cast<long>(patcher));
    click_on(id, "60", "54", 2);
    const Window w = wait_for("mappings");
    ASSERT_NE(w, 0u) << zov_test::read_file(out);
    EXPECT_TRUE(zov_test::x_window_takes_width(display.get(), w, 600))
        << zov_test::x_window_bounds(display.get(), w).toString();
    juce::Image shot;
    ASSERT_TRUE(zov_test::wait_until(
        [&] {
            shot = zov_test::x_window_image(display.get(), w);
            return shot.isValid() && inked(shot) > 300;
        },
        30000, 200));
    zov_test::write_png(shot, zov_test::golden_output_folder() / "param_map_window_program.png");
}

// Whether the pixel is the key mapping's orange, more red than blue by far.
bool orange(juce::Colour c)
{
    return c.getRed() > c.getBlue() + 60;
}

TEST_F(param_map_window_program_test, mapping_mode_learns_a_key_that_the_window_lists_and_edits)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    fs::copy_file(zov_test::source_folder("tests/fixtures/patchers/mappings/learn.zovpat"),
                  fs::path(files.path()) / "learn.zovpat");
    const fs::path file = fs::path(files.path()) / "learn.zovpat";
    const std::string out = home / "stdout.txt";
    pid = zov_test::start_other_program_on_display(zov_test::zov_development_program(), {"learn.zovpat"},
                                                   files.path(), out);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(zov_test::wait_until([&] { return zov_test::read_file(out).find("ml: bang") != std::string::npos; },
                                     60000, 20));
    const Window patcher = wait_for("learn");
    ASSERT_NE(patcher, 0u);
    ASSERT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s, zov_test::zov_development_program()));
    zov_test::x_window_settled_bounds(display.get(), patcher);

    // The patcher switched key mapping on: the overlay frames the view, tints
    // the parameter boxes and veils the mappings box. The canvas starts at
    // about (38, 59) of the window, below the menu bar and the toolbar.
    juce::Image shot;
    juce::Colour vol, box;
    auto drawn = [&] {
        shot = zov_test::x_window_image(display.get(), patcher);
        if (!shot.isValid())
            return false;
        bool frame = false;
        for (int x = 30; x < 46; ++x)
            frame = frame || orange(shot.getPixelAt(x, 250));
        vol = shot.getPixelAt(110, 149);
        box = shot.getPixelAt(110, 89);
        return frame && vol.getRed() > vol.getBlue() + 20 && std::abs(box.getRed() - box.getBlue()) < 20 &&
               box.getBrightness() > vol.getBrightness();
    };
    EXPECT_TRUE(zov_test::wait_until(drawn, 30000, 100))
        << "tinted " << vol.toDisplayString(true) << ", veiled " << box.toDisplayString(true);
    zov_test::write_png(shot, zov_test::golden_output_folder() / "param_map_overlay_program.png");

    // A click on [param vol] makes it the learning target; the key q maps it.
    const std::string pid_text = std::to_string(static_cast<long>(patcher));
    click_on(pid_text, "70", "148");
    xdotool({"key", "--window", pid_text, "q"});
    xdotool({"key", "--window", pid_text, "Escape"});
    // Mapping off, the box opens the window on the Keyboard tab.
    click_on(pid_text, "70", "88", 2);
    const Window w = wait_for("mappings");
    ASSERT_NE(w, 0u) << zov_test::read_file(out);
    zov_test::x_window_settled_bounds(display.get(), w);
    const std::string wid = std::to_string(static_cast<long>(w));
    zov_test::write_png(zov_test::x_window_image(display.get(), w),
                        zov_test::golden_output_folder() / "param_map_window_program.png");

    // The range's top, Max., edited in its cell (the first row, with no menu bar above).
    click_on(wid, "225", "60");
    click_on(wid, "225", "60", 2);
    xdotool({"type", "--window", wid, "0.5"});
    xdotool({"key", "--window", wid, "Return"});
    auto save = [&] {
        click_on(pid_text, "300", "330");
        xdotool({"key", "--window", pid_text, "ctrl+s"});
    };
    // The window edits the store: the saved patcher holds the edited mapping.
    std::string text;
    ASSERT_TRUE(zov_test::wait_until(
        [&] {
            save();
            text = zov_test::read_file(file.string());
            return text.find("\"zez\" : 0.5") != std::string::npos;
        },
        30000, 500))
        << text;
    EXPECT_NE(text.find("\"key\""), std::string::npos);
    EXPECT_NE(text.find("\"vol\""), std::string::npos);

    // Remove all, then undo: the mapping is back.
    auto toolbar = [&](const char *x) {
        click_on(wid, "300", "400");
        click_on(wid, x, "617");
    };
    toolbar("55");
    ASSERT_TRUE(zov_test::wait_until(
        [&] {
            save();
            return zov_test::read_file(file.string()).find("parameter_map") == std::string::npos;
        },
        30000, 500));
    toolbar("95");
    ASSERT_TRUE(zov_test::wait_until(
        [&] {
            save();
            text = zov_test::read_file(file.string());
            return text.find("parameter_map") != std::string::npos;
        },
        30000, 500));
    EXPECT_NE(text.find("\"zez\" : 0.5"), std::string::npos) << text;
}

}
