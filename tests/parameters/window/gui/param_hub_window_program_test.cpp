// The Parameters window in the development program, as a user reaches it:
// a patcher with three "param" boxes and a "param_tester" box; a double
// click on the tester opens the window with one row per parameter, at the
// default rectangle when the saved state is damaged; closing it writes
// "parameter_window.json", and the next window of the run opens where the
// last one was.
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/net_helpers.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/x_errors.h"
#include "support/xdotool.h"
#include "tests/graphics/draw/golden_compare.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/x_window_image.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zov_test::xdotool;

// Non-background pixels: the grid's texts and lines.
int inked(const juce::Image &image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt(x, y).getBrightness() < 0.5f ? 1 : 0;
    return n;
}

class param_hub_window_program_test : public ::testing::Test {
protected:
    zov_test::temp_home home;
    zov_test::temp_folder files;
    zov_test::x_display display;
    pid_t pid = -1;

    void SetUp() override
    {
        zov_test::ignore_x_errors();
        fs::copy_file(zov_test::source_folder("tests/fixtures/patchers/paramwindow/pw.zovpat"),
                      fs::path(files.path()) / "pw.zovpat");
        const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
        fs::create_directory_symlink(fs::path(bin ? bin : ".") / "tests/fixtures/externals/param_tester.zvo",
                                     fs::path(files.path()) / "param_tester.zvo");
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
    bool gone(const std::string &title)
    {
        return zov_test::wait_until([&] { return zov_test::x_windows_titled(display.get(), title).empty(); },
                                    30000, 20);
    }
    // A double click on the tester box, inside the canvas below the
    // editor's toolbars.
    Window open_window(Window patcher)
    {
        const std::string id = std::to_string(static_cast<long>(patcher));
        xdotool({"mousemove", "--window", id, "89", "89"});
        xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
        return wait_for("Parameter Objects in pw");
    }
    juce::Image settled_image(Window w)
    {
        juce::Image shot, before;
        zov_test::wait_until(
            [&] {
                shot = zov_test::x_window_image(display.get(), w);
                const bool settled = shot.isValid() && inked(shot) > 500 && before.isValid() &&
                                     shot.getBounds() == before.getBounds() && inked(shot) == inked(before);
                before = shot;
                return settled;
            },
            30000, 300);
        return shot;
    }
};

TEST_F(param_hub_window_program_test, a_double_click_opens_the_window_and_its_place_is_kept)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    // A damaged state file: the window takes the defaults.
    fs::create_directories(home.settings());
    zov_test::write_file(home.settings() + "/parameter_window.json", "{ \"rect\": [1, 2, ");
    const std::string out = home / "stdout.txt";
    pid = zov_test::start_other_program_on_display(zov_test::zov_development_program(), {"pw.zovpat"},
                                                   files.path(), out);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(zov_test::wait_until([&] { return zov_test::read_file(out).find("pw: bang") != std::string::npos; },
                                     60000, 20));
    const Window patcher = wait_for("pw");
    ASSERT_NE(patcher, 0u);
    ASSERT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s, zov_test::zov_development_program()));
    zov_test::x_window_settled_bounds(display.get(), patcher);

    Window w = open_window(patcher);
    ASSERT_NE(w, 0u) << zov_test::read_file(out);
    EXPECT_TRUE(zov_test::x_window_takes_width(display.get(), w, 1050))
        << zov_test::x_window_bounds(display.get(), w).toString();
    const juce::Rectangle<int> first = zov_test::x_window_bounds(display.get(), w);
    EXPECT_GE(first.getHeight(), 300);
    const juce::Image shot = settled_image(w);
    ASSERT_TRUE(shot.isValid());
    zov_test::write_png(shot, zov_test::golden_output_folder() / "param_hub_window_program.png");

    // Closed by its key command, the window focused by a click on the empty grid.
    const std::string wid = std::to_string(static_cast<long>(w));
    xdotool({"mousemove", "--window", wid, "500", "250"});
    xdotool({"click", "1"});
    xdotool({"key", "--window", wid, "ctrl+w"});
    ASSERT_TRUE(gone("Parameter Objects in pw"));
    const std::string state = home.settings() + "/parameter_window.json";
    ASSERT_TRUE(zov_test::wait_until(
        [&] { return zov_test::read_file(state).find("\"columns\"") != std::string::npos; }, 20000, 20));
    const std::string text = zov_test::read_file(state);
    EXPECT_NE(text.find("\"rect\""), std::string::npos);
    EXPECT_NE(text.find("parameter_longname"), std::string::npos);
    EXPECT_EQ(text.find("parameter_scriptname"), std::string::npos); // hidden at first

    w = open_window(patcher);
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(zov_test::x_window_takes_width(display.get(), w, first.getWidth()))
        << zov_test::x_window_bounds(display.get(), w).toString();
}

}
