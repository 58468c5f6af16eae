// The menu bar box in the program on a display: a patcher that describes an
// own menu and installs it at load; the item's key, typed into the patcher's
// window, reaches the menu's outlet through the bar the window shows.
#include "support/log_files.h"
#include "support/net_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/x_window_image.h"

namespace {

using namespace std::chrono_literals;

// loadbang describes menu 5 with the item 3 "Run" on the key j, installs the
// bar, then says so; the item's number goes to "print chosen".
const char *kPatcher = R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [
 {"box": {"id": "obj-1", "zovclass": "newobj", "text": "loadbang", "patching_rect": [20.0, 20.0, 80.0, 22.0]}},
 {"box": {"id": "obj-2", "zovclass": "newobj", "text": "t b b", "patching_rect": [20.0, 50.0, 60.0, 22.0]}},
 {"box": {"id": "obj-3", "zovclass": "message",
          "text": "about About Mine, menutitle 5 Tools, item 5 3 Run/j, end, 1",
          "patching_rect": [20.0, 80.0, 300.0, 22.0]}},
 {"box": {"id": "obj-4", "zovclass": "newobj", "text": "menubar 5", "patching_rect": [20.0, 120.0, 200.0, 22.0]}},
 {"box": {"id": "obj-5", "zovclass": "newobj", "text": "print chosen", "patching_rect": [20.0, 160.0, 90.0, 22.0]}},
 {"box": {"id": "obj-6", "zovclass": "newobj", "text": "print shown", "patching_rect": [200.0, 160.0, 90.0, 22.0]}}],
 "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
           {"patchline": {"source": ["obj-2", 1], "destination": ["obj-3", 0]}},
           {"patchline": {"source": ["obj-2", 0], "destination": ["obj-6", 0]}},
           {"patchline": {"source": ["obj-3", 0], "destination": ["obj-4", 0]}},
           {"patchline": {"source": ["obj-4", 4], "destination": ["obj-5", 0]}}]}})";

void xdotool(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    zov_test::child_process child(argv);
    child.wait(20000);
}

TEST(menubar_program, the_installed_bar_takes_its_items_keys_in_the_window)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::ignore_x_errors();
    zov_test::temp_home home;
    zov_test::temp_folder files;
    std::ofstream(files / "bar.zovpat") << kPatcher;
    const std::string out = home / "stdout.txt";
    const pid_t pid = zov_test::start_program_on_display({"bar.zovpat"}, files.path(), out);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(zov_test::wait_until([&] { return zov_test::read_file(out).find("shown: bang") != std::string::npos; },
                                     60000, 10));
    zov_test::x_display d;
    std::vector<Window> windows;
    EXPECT_TRUE(zov_test::wait_until([&] { return !(windows = zov_test::x_windows_titled(d.get(), "bar")).empty(); },
                                     20000, 10));
    ASSERT_EQ(windows.size(), 1u);
    const std::string id = std::to_string(static_cast<long>(windows[0]));
    bool chosen = false;
    // The window takes the keyboard once it shows; a key typed before is lost, so type until one lands.
    for (int i = 0; i < 20 && !chosen; ++i) {
        xdotool({"mousemove", "--window", id, "300", "250"});
        xdotool({"click", "1"});
        xdotool({"key", "--window", id, "--delay", "60", "ctrl+j"});
        chosen = zov_test::wait_until(
            [&] { return zov_test::read_file(out).find("chosen: 3") != std::string::npos; }, 1000, 20);
    }
    EXPECT_TRUE(chosen) << zov_test::read_file(out);

    EXPECT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s));
    kill(pid, SIGTERM);
    zov_test::finish_program(pid, 60s);
}

}
