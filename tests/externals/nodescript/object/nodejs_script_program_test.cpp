// The program runs a patcher whose nodejs.script box starts a fixture
// script by itself: the echoing one, sent a message and "where" on the
// start reply, what comes back printed; one that posts as it loads; one
// that fails as it loads.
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
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A run of the program on one patcher, its console kept, until done()
// holds for the console however long node takes on a loaded machine.
struct script_run {
    zov_test::temp_home home;
    zov_test::temp_folder tmp;
    std::string console;

    std::string fixture(const char *name) const { return std::string(ZOV_NODESCRIPT_FIXTURES) + "/" + name; }

    // The package comes from the user's packages folder, or from the
    // program's own "packages" folder, where every build puts it.
    void run(const std::string &boxes_and_lines, bool user_package,
             const std::function<bool(const std::string &)> &done)
    {
        const fs::path packages = fs::path(home.path()) / "Documents/zov/packages";
        fs::create_directories(packages);
        if (user_package)
            fs::create_directory_symlink(ZOV_NODE_FOR_ZOV_PACKAGE, packages / "Node for Zov");
        const std::string patcher = (fs::path(home.path()) / "script.zovpat").string();
        std::ofstream(patcher) << R"({"patcher": {"fileversion": 1, "rect": [100.0, 100.0, 400.0, 300.0], "boxes": [)" +
                                      boxes_and_lines + "]}}";
        const std::string out = (fs::path(home.path()) / "out.txt").string();
        const char *path = std::getenv("PATH");
        const std::vector<std::string> env = {"HOME=" + home.path(),
                                              "XDG_DATA_HOME=" + home / ".local/share",
                                              "XDG_DOCUMENTS_DIR=" + home / "Documents",
                                              "XDG_DATA_DIRS=" + home / "missing:" + home / "shared",
                                              "TMPDIR=" + tmp.path(),
                                              std::string("PATH=") + (path ? path : "/usr/bin")};
        const pid_t pid = zov_test::start_program_with_env({patcher}, home.path(), out, env);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(zov_test::finish_program_once(pid, [&] { return done(zov_test::read_file(out)); }), 0)
            << zov_test::read_file(out);
        console = zov_test::without_refpage_notes(zov_test::read_file(out));
        // The program leaves no script running behind it.
        EXPECT_TRUE(nodescript_test::script_children_ended(tmp.path() + "/n4z.connections"));
    }
};

bool holds_all(const std::string &console, const std::vector<std::string> &texts)
{
    return std::all_of(texts.begin(), texts.end(),
                       [&](const std::string &t) { return console.find(t) != std::string::npos; });
}

size_t count_of(const std::string &console, const std::string &text)
{
    size_t n = 0;
    for (size_t at = console.find(text); at != std::string::npos; at = console.find(text, at + text.size()))
        ++n;
    return n;
}

void echoes_its_input(bool user_package)
{
    using zov_test::patcher_box;
    using zov_test::patcher_line;
    script_run r;
    // The start reply sends the message (queued until the child's control
    // connection is up: its standard output may come before the reply); the
    // echo of the message asks whether the script runs.
    const std::string script = r.fixture("echo.js");
    const std::string patcher = patcher_box(1, "newobj", "nodejs.script " + script + " @autostart 1", 20) + ", " +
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
                                patcher_line(2, 2, 10, 0);
    const std::vector<std::string> answers = {"std: ready\n", "out: hello 1 2\n",
                                              // The program without a display runs as a standalone runtime.
                                              "out: where zov:standalone\n", "run: 1\n"};
    r.run(patcher, user_package, [&](const std::string &console) { return holds_all(console, answers); });
    for (const std::string &a : answers)
        EXPECT_NE(r.console.find(a), std::string::npos) << r.console;
}

TEST(nodejs_script_program_test, a_started_script_echoes_its_input_through_the_box)
{
    echoes_its_input(true);
}

TEST(nodejs_script_program_test, the_package_beside_the_program_is_found_without_the_users)
{
    echoes_its_input(false);
}

// Posts and outlets of a script's first lines wait for the connection to its
// host: they arrive, and the script runs on.
TEST(nodejs_script_program_test, a_script_that_posts_as_it_loads_is_heard_and_not_restarted)
{
    using zov_test::patcher_box;
    using zov_test::patcher_line;
    script_run r;
    const std::string patcher =
        patcher_box(1, "newobj", "nodejs.script " + r.fixture("posts_at_load.js") + " @autostart 1", 20) + ", " +
        patcher_box(2, "newobj", "print out", 60) + R"(], "lines": [)" + patcher_line(1, 0, 2, 0);
    const std::vector<std::string> answers = {"posted while loading", "out: loaded\n"};
    r.run(patcher, true, [&](const std::string &console) { return holds_all(console, answers); });
    EXPECT_EQ(count_of(r.console, "posted while loading"), 1u) << r.console;
    EXPECT_EQ(count_of(r.console, "will restart"), 0u) << r.console;
}

// A script that fails as it loads is started again a few times, spaced,
// then given up with its name and its last error line.
TEST(nodejs_script_program_test, a_script_that_throws_as_it_loads_is_restarted_a_few_times_then_given_up)
{
    using zov_test::patcher_box;
    script_run r;
    const std::string script = r.fixture("throws_at_load.js");
    const std::string patcher =
        patcher_box(1, "newobj", "nodejs.script " + script + " @autostart 1", 20) + R"(], "lines": [)";
    r.run(patcher, true,
          [&](const std::string &console) { return console.find("not restarted") != std::string::npos; });
    EXPECT_EQ(count_of(r.console, "Node child process quit, will restart"), 3u) << r.console;
    const size_t error = r.console.find("crashed 4 times in a row and is not restarted");
    ASSERT_NE(error, std::string::npos) << r.console;
    const size_t start = r.console.rfind('\n', error) == std::string::npos ? 0 : r.console.rfind('\n', error) + 1;
    const std::string line = r.console.substr(start, r.console.find('\n', error) - start);
    EXPECT_NE(line.find(script), std::string::npos) << line;
    EXPECT_NE(line.find("Error: no settings here"), std::string::npos) << line;
}

} // namespace
