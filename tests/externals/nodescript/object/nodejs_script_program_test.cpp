// The program runs a patcher whose nodejs.script box starts the echoing
// fixture script by itself; the start reply sends it a message and
// "where", and what comes back is printed.
#include "node_fixture.h"
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/program_until.h"
#include "support/sine_patchers.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The package comes from the user's packages folder, or from the program's
// own "packages" folder, where every build puts it.
void echoes_its_input(bool user_package)
{
    zov_test::temp_home home;
    zov_test::temp_folder tmp;
    const fs::path packages = fs::path(home.path()) / "Documents/zov/packages";
    fs::create_directories(packages);
    if (user_package)
        fs::create_directory_symlink(ZOV_NODE_FOR_ZOV_PACKAGE, packages / "Node for Zov");

    using zov_test::patcher_box;
    using zov_test::patcher_line;
    const std::string script = std::string(ZOV_NODESCRIPT_FIXTURES) + "/echo.js";
    const std::string patcher = (fs::path(home.path()) / "echo.zovpat").string();
    // The start reply sends the message (queued until the child's control
    // connection is up: its standard output may come before the reply); the
    // echo of the message asks whether the script runs.
    std::ofstream(patcher) << R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)" +
                                  patcher_box(1, "newobj", "nodejs.script " + script + " @autostart 1", 20) + ", " +
                                  patcher_box(2, "newobj", "route stdout start running", 60) + ", " +
                                  patcher_box(3, "newobj", "print std", 100) + ", " +
                                  patcher_box(4, "newobj", "print out", 140) + ", " +
                                  patcher_box(5, "newobj", "t b", 180) + ", " +
                                  patcher_box(6, "message", "hello 1 2, where", 220) + ", " +
                                  patcher_box(7, "newobj", "route hello", 260) + ", " +
                                  patcher_box(8, "newobj", "t b", 300) + ", " +
                                  patcher_box(9, "message", "script running", 340) + ", " +
                                  patcher_box(10, "newobj", "print run", 380) + R"(], "lines": [)" +
                                  patcher_line(1, 1, 2, 0) + ", " + patcher_line(2, 0, 3, 0) + ", " +
                                  patcher_line(2, 1, 5, 0) + ", " + patcher_line(5, 0, 6, 0) + ", " +
                                  patcher_line(6, 0, 1, 0) + ", " + patcher_line(1, 0, 4, 0) + ", " +
                                  patcher_line(1, 0, 7, 0) + ", " + patcher_line(7, 0, 8, 0) + ", " +
                                  patcher_line(8, 0, 9, 0) + ", " + patcher_line(9, 0, 1, 0) + ", " +
                                  patcher_line(2, 2, 10, 0) + "]}}";

    const std::string out = (fs::path(home.path()) / "out.txt").string();
    const char *path = std::getenv("PATH");
    const std::vector<std::string> env = {"HOME=" + home.path(), "XDG_DATA_HOME=" + home / ".local/share",
                                          "XDG_DOCUMENTS_DIR=" + home / "Documents",
                                          "XDG_DATA_DIRS=" + home / "missing:" + home / "shared",
                                          "TMPDIR=" + tmp.path(), std::string("PATH=") + (path ? path : "/usr/bin")};
    // Until the script has answered everything, however long node takes to
    // start on a loaded machine.
    const std::vector<std::string> answers = {"std: ready\n", "out: hello 1 2\n",
                                              // The program without a display runs as a standalone runtime.
                                              "out: where zov:standalone\n", "run: 1\n"};
    const auto answered = [&] {
        const std::string console = zov_test::read_file(out);
        return std::all_of(answers.begin(), answers.end(),
                           [&](const std::string &a) { return console.find(a) != std::string::npos; });
    };
    const pid_t pid = zov_test::start_program_with_env({patcher}, home.path(), out, env);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(zov_test::finish_program_once(pid, answered), 0) << zov_test::read_file(out);
    const std::string console = zov_test::without_refpage_notes(zov_test::read_file(out));
    for (const std::string &a : answers)
        EXPECT_NE(console.find(a), std::string::npos) << console;
    // The program leaves no script running behind it.
    EXPECT_TRUE(nodescript_test::script_children_ended(tmp.path() + "/n4z.connections"));
}

TEST(nodejs_script_program_test, a_started_script_echoes_its_input_through_the_box)
{
    echoes_its_input(true);
}

TEST(nodejs_script_program_test, the_package_beside_the_program_is_found_without_the_users)
{
    echoes_its_input(false);
}

} // namespace
