// The menu bar box in the program on a display: a patcher that describes an
// own menu and installs it at load; the item's key, typed into the patcher's
// window, reaches the menu's outlet through the bar the window shows.
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/net_helpers.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/x_window_image.h"

namespace {

using namespace std::chrono_literals;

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
    // loadbang describes menu 5 with item 3 "Run" on the key j and installs
    // the bar; the chosen item's number goes to "print chosen".
    std::filesystem::copy_file(zov_test::fixtures_root() / "menubar/bar.zovpat", files / "bar.zovpat");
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
