// The Mappings window in the release program, as a user reaches it: a
// double click on the patcher's [mappings] box opens the window on the
// "MIDI" tab with the document's MIDI mapping as its one row.
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/x_errors.h"
#include "support/x_window_image.h"
#include "support/xdotool.h"
#include "tests/graphics/draw/golden_compare.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zov_test::xdotool;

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
    Window wait_for(const std::string &title)
    {
        std::vector<Window> found;
        zov_test::wait_until([&] { return !(found = zov_test::x_windows_titled(display.get(), title)).empty(); },
                             30000, 20);
        return found.empty() ? 0 : found.front();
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
    zov_test::x_window_settled_bounds(display.get(), patcher);

    // The box at (20, 20) of the canvas, under the window's menu bar.
    const std::string id = std::to_string(static_cast<long>(patcher));
    xdotool({"mousemove", "--window", id, "60", "54"});
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    const Window w = wait_for("mappings");
    ASSERT_NE(w, 0u) << zov_test::read_file(out);
    EXPECT_EQ(zov_test::x_window_settled_bounds(display.get(), w).getWidth(), 600);
    juce::Image shot;
    ASSERT_TRUE(zov_test::wait_until(
        [&] {
            shot = zov_test::x_window_image(display.get(), w);
            return shot.isValid() && inked(shot) > 300;
        },
        30000, 200));
    zov_test::write_png(shot, zov_test::golden_output_folder() / "param_map_window_program.png");
}

}
