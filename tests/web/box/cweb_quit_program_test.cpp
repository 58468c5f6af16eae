// The program on a display with a web-view box showing a page: SIGTERM
// ends it cleanly while the engine's processes still run. Shutting the
// drawing layer down finalised the font library under the engine,
// which still held its caches, and the program aborted on its way out.
#include "support/program_run.h"
#include "support/log_files.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "tests/web/child_processes.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(CwebQuitProgram, sigterm_ends_the_program_cleanly_while_a_page_is_shown)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under scripts/with-display";
    zov_test::temp_home home;
    zov_test::scoped_env schemas("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas");
    const std::string patcher = home / "page.zovpat";
    std::ofstream(patcher) << R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 500.0, 400.0], "boxes": [
        {"box": {"id": "obj-1", "zovclass": "veza", "numinlets": 1, "numoutlets": 1, "url": "about:blank",
                 "patching_rect": [20.0, 20.0, 320.0, 240.0]}}], "lines": []}})";
    const std::string out = home / "stdout.txt";
    const pid_t pid = zov_test::start_program_on_display({patcher}, home.path(), out);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGTERM}, 60s));
    EXPECT_TRUE(zov_test::wait_until([&] { return !zov_test::children(pid).empty(); }, 60000, 20))
        << "the engine started its processes";
    std::this_thread::sleep_for(500ms); // the page's first load under way
    kill(pid, SIGTERM);
    EXPECT_EQ(zov_test::finish_program(pid, 60s), 0);
}

} // namespace
