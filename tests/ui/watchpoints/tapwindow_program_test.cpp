// The Watchpoints window in the development program, as a patcher reaches
// it: a patcher saved with two watched cords turns tracing on and sends the
// application "showwatchpoints" at load; the window opens with a row for
// each watchpoint, its number drawn in the colour of its action, and the
// printing watchpoint posts what passed it.
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/x_errors.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/watchpoints/number_pixels.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/x_window_image.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zov_test::number_pixels;

TEST(tapwindow_program, showwatchpoints_opens_the_window_with_a_row_per_watchpoint)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::ignore_x_errors();
    zov_test::temp_home home;
    zov_test::temp_folder files;
    zov_test::x_display display;
    fs::copy_file(zov_test::source_folder("tests/fixtures/patchers/watchpoints/wp.zovpat"),
                  fs::path(files.path()) / "wp.zovpat");
    const std::string out = home / "stdout.txt";
    const pid_t pid = zov_test::start_other_program_on_display(zov_test::zov_development_program(), {"wp.zovpat"},
                                                               files.path(), out);
    ASSERT_GT(pid, 0);
    struct stopper {
        pid_t pid;
        ~stopper()
        {
            kill(pid, SIGTERM);
            zov_test::finish_program(pid, 60s);
        }
    } stop{pid};

    ASSERT_TRUE(zov_test::wait_until(
        [&] { return zov_test::read_file(out).find("wp: set 1 2") != std::string::npos; }, 60000, 20))
        << zov_test::read_file(out);
    std::vector<Window> found;
    ASSERT_TRUE(zov_test::wait_until(
        [&] { return !(found = zov_test::x_windows_titled(display.get(), "Watchpoints")).empty(); }, 30000, 20));
    EXPECT_TRUE(zov_test::x_window_takes_width(display.get(), found.front(), 380))
        << zov_test::x_window_bounds(display.get(), found.front()).toString();
    EXPECT_GE(zov_test::x_window_bounds(display.get(), found.front()).getHeight(), 400);

    // The watching watchpoint's number in orange, the printing one's in blue.
    juce::Image shot;
    const bool drawn = zov_test::wait_until(
        [&] {
            shot = zov_test::x_window_image(display.get(), found.front());
            return shot.isValid() && number_pixels(shot, 235, 161, 88) > 50 && number_pixels(shot, 95, 173, 210) > 50;
        },
        30000, 100);
    zov_test::write_png(shot, zov_test::golden_output_folder() / "tapwindow_program.png");
    ASSERT_TRUE(drawn);
    EXPECT_EQ(number_pixels(shot, 221, 70, 82), 0) << "no watchpoint breaks";
    // The printing watchpoint posts the message it saw, as the console row of its source.
    EXPECT_TRUE(zov_test::wait_until(
        [&] { return zov_test::read_file(out).find("(to print) set 1 2") != std::string::npos; }, 20000, 20))
        << zov_test::read_file(out);
}

}
