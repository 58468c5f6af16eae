// The clue window on a display: "zov showclue" from a patcher opens it at
// its default place beside the patcher's window, which keeps the focus; it
// shows the hint written before ("zov jargon") on the system background,
// and its place is saved as a preference at quit.
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>

#include "support/x_window_image.h"

namespace {

using namespace std::chrono_literals;

// A patcher at the right of the default clue place: loadbang defines a word,
// shows the clue window and writes the word's definition into it.
const char *kPatcher = R"({"patcher": {"fileversion": 1, "rect": [400.0, 100.0, 300.0, 300.0], "boxes": [
 {"box": {"id": "obj-1", "zovclass": "newobj", "text": "loadbang", "patching_rect": [20.0, 20.0, 80.0, 22.0]}},
 {"box": {"id": "obj-2", "zovclass": "message",
          "text": "; zov definejargon patcher A window of boxes; zov showclue; zov jargon patcher",
          "patching_rect": [20.0, 60.0, 160.0, 22.0]}},
 {"box": {"id": "obj-3", "zovclass": "newobj", "text": "print shown", "patching_rect": [20.0, 200.0, 80.0, 22.0]}}],
 "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
           {"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}}]}})";

bool is_system_background(const juce::Colour &c)
{
    return c.getRed() == 250 && c.getGreen() == 255 && c.getBlue() == 206;
}

TEST(jclue_window_program, shows_the_hint_in_a_window_that_leaves_the_focus_where_it_was)
{
    zov_test::temp_home home;
    zov_test::temp_folder files;
    std::ofstream(files / "clue.zovpat") << kPatcher;
    const std::string out = home / "stdout.txt";
    const pid_t pid = zov_test::start_program_on_display({"clue.zovpat"}, files.path(), out);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(zov_test::wait_until([&] { return zov_test::read_file(out).find("shown: bang") != std::string::npos; },
                                     60000, 10));
    // Other tests' windows come and go on the shared display: a window that
    // goes between listing and asking is not an error of this test.
    zov_test::ignore_x_errors();
    zov_test::x_display d;
    std::vector<Window> clue, patcher;
    EXPECT_TRUE(zov_test::wait_until([&] { return !(clue = zov_test::x_windows_titled(d.get(), "Clue")).empty(); },
                                     20000, 10));
    EXPECT_TRUE(zov_test::wait_until([&] { return !(patcher = zov_test::x_windows_titled(d.get(), "clue")).empty(); },
                                     20000, 10));
    ASSERT_EQ(clue.size(), 1u);
    ASSERT_EQ(patcher.size(), 1u);
    EXPECT_EQ(zov_test::x_window_bounds(d.get(), clue[0]), juce::Rectangle<int>(200, 200, 140, 300));

    // Painted: the background, and the headline's dark text in its top band.
    juce::Image image;
    auto headline_pixels = [&] {
        int n = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt(x, y).getBrightness() < 0.3f ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(zov_test::wait_until(
        [&] {
            image = zov_test::x_window_image(d.get(), clue[0]);
            return image.isValid() &&
                   is_system_background(image.getPixelAt(image.getWidth() - 2, image.getHeight() - 2)) &&
                   headline_pixels() > 10;
        },
        20000, 100));
    ASSERT_TRUE(image.isValid());
    int text_rows = 0;
    for (int y = 20; y < image.getHeight(); ++y) {
        bool dark = false;
        for (int x = 0; x < image.getWidth(); ++x)
            dark = dark || image.getPixelAt(x, y).getBrightness() < 0.3f;
        text_rows += dark ? 1 : 0;
    }
    EXPECT_GT(text_rows, 5) << "the definition is drawn below the headline";

    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d.get(), &focus, &revert);
    EXPECT_NE(focus, clue[0]) << "the clue window never takes the focus";

    EXPECT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s));
    kill(pid, SIGTERM);
    zov_test::finish_program(pid, 60s);
    const std::string prefs = zov_test::read_file(home / ".local/share/Orvane/zov/Settings/zovpreferences.zovpref");
    EXPECT_NE(prefs.find("\"cluewindow_rect\" : [ 200.0, 200.0, 140.0, 300.0 ]"), std::string::npos);
    EXPECT_NE(prefs.find("\"cluewindow_startup\" : 1"), std::string::npos) << "quitting keeps it";
}

}
