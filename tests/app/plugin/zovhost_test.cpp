// The plug-in library as a host runs it: zovhost loads it, calls its entry
// points on the main thread of a GLib loop, and writes what it saw. One
// engine and one set of flags a process, so each case is a child process.
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

namespace {

struct host_run {
    int status = -1;
    std::vector<std::string> lines;
};

host_run run_host(std::vector<std::string> args, std::vector<std::string> *log = nullptr)
{
    zov_test::temp_home home;
    zov_test::temp_folder logs;
    zov_test::scoped_env folder("ZOV_LOG_FOLDER", (logs.path() + "/").c_str());
    const std::string out = home / "out.txt";
    args.insert(args.begin(), {"--plugin", ZOV_PLUGLIB, "--standin", ZOV_DOVA_STANDIN});
    host_run r;
    const pid_t pid = zov_test::start_other_program_on_display(ZOVHOST, args, home.path(), out);
    r.status = zov_test::finish_program(pid, std::chrono::seconds(120));
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        r.lines.push_back(line);
    if (log)
        for (const std::string &name : zov_test::folder_entries(logs.path()))
            for (const zov_test::log_line &line : zov_test::read_log(logs / name))
                log->push_back(line.text);
    return r;
}

bool has(const host_run &r, const std::string &line)
{
    for (const std::string &l : r.lines)
        if (l == line)
            return true;
    return false;
}

std::string all(const host_run &r)
{
    std::ostringstream s;
    for (const std::string &l : r.lines)
        s << l << "\n";
    return s.str();
}

TEST(Zovhost, the_engine_starts_once_with_the_embedding_bit_and_never_again_after_exit)
{
    const host_run r = run_host({"--exit-first", "--flags", "0", "--flags", "0x30", "--flags", "0x11",
                                 "--quit-after", "300", "--after-exit"});
    ASSERT_EQ(r.status, 0) << all(r);
    // Exit before any start, and a start without 0x10, change nothing.
    EXPECT_TRUE(has(r, "exited before init")) << all(r);
    EXPECT_TRUE(has(r, "init 0: flags 0")) << all(r);
    // The flags are the host's argument, exactly; a later start keeps them.
    EXPECT_TRUE(has(r, "init 48: flags 48")) << all(r);
    EXPECT_TRUE(has(r, "init 17: flags 48")) << all(r);
    // The host supplies audio and MIDI; the application object is a library's.
    EXPECT_TRUE(has(r, "options 0 0 null")) << all(r);
    EXPECT_TRUE(has(r, "islib 1")) << all(r);
    EXPECT_TRUE(has(r, "exited")) << all(r);
    EXPECT_TRUE(has(r, "init after exit: flags 48")) << all(r);
}

TEST(Zovhost, a_patcher_loads_with_a_device_and_the_loop_serves_it_until_exit)
{
    const std::string patcher = std::string(ZOV_TEST_SOURCE) + "/examples/hello.zovpat";
    const host_run r = run_host({"--flags", "0x19", "--device", "--open", patcher, "--quit-after", "500"});
    ASSERT_EQ(r.status, 0) << all(r);
    EXPECT_TRUE(has(r, "opened " + patcher)) << all(r);
    EXPECT_TRUE(has(r, "exited")) << all(r);
}

// A host sets no room aside: what glibc keeps in the static TLS block for
// libraries opened late holds the engine's per-thread records.
TEST(Zovhost, loads_in_a_host_started_without_tunables)
{
    zov_test::scoped_env tunables("GLIBC_TUNABLES", nullptr);
    const std::string patcher = std::string(ZOV_TEST_SOURCE) + "/examples/hello.zovpat";
    const host_run r = run_host({"--flags", "0x30", "--open", patcher, "--quit-after", "300"});
    ASSERT_EQ(r.status, 0) << all(r);
    EXPECT_TRUE(has(r, "init 48: flags 48")) << all(r);
    EXPECT_TRUE(has(r, "opened " + patcher)) << all(r);
    EXPECT_TRUE(has(r, "exited")) << all(r);
}

TEST(Zovhost, start_up_sets_up_no_class_the_host_has_or_does_not_use)
{
    std::vector<std::string> log;
    const host_run r = run_host({"--flags", "0x19", "--quit-after", "300", "--log", "trace"}, &log);
    ASSERT_EQ(r.status, 0) << all(r);
    auto opened = [&](const std::string &step) {
        return std::find(log.begin(), log.end(), "-> " + step + "()") != log.end();
    };
    ASSERT_TRUE(opened("jpatcher_api_init")) << log.size() << " log rows";
    EXPECT_TRUE(opened("jboxview_init"));
    for (const char *left : {"unibrowser_initclass", "unibrowser_search_initclass", "unibrowser_communicator_initclass",
                             "refbarwindow_initclass", "refbar_initclass", "snapshotwindow_initclass", "objdata_init",
                             "obc_initclass", "jaudiowrapper_initclass"})
        EXPECT_FALSE(opened(left)) << left;
}

// The message debugger holds a message in a nested run of the shell: inside
// a host that run turns the host's loop, whose own sources end it.
TEST(Zovhost, a_nested_run_turns_the_hosts_loop_until_it_is_ended)
{
    const host_run r = run_host({"--flags", "0x19", "--nested-run", "300", "--quit-after", "3000"});
    ASSERT_EQ(r.status, 0) << all(r);
    auto at = [&](const std::string &text) {
        return std::find(r.lines.begin(), r.lines.end(), text) - r.lines.begin();
    };
    ASSERT_TRUE(has(r, "nested run") && has(r, "ending nested run") && has(r, "nested run ended")) << all(r);
    EXPECT_LT(at("nested run"), at("ending nested run")) << all(r);
    EXPECT_LT(at("ending nested run"), at("nested run ended")) << all(r);
    EXPECT_TRUE(has(r, "exited")) << all(r);
}

// The names of the display's windows while the host runs, once it has
// opened its files: once the awaited name shows among them, or (none
// awaited) after the loop's next turns had their time to show one.
std::string windows_while_running(const std::vector<std::string> &extra,
                                  std::string patcher = std::string(ZOV_TEST_SOURCE) + "/examples/hello.zovpat",
                                  const std::string &awaited = "")
{
    zov_test::temp_home home;
    const std::string out = home / "out.txt";
    std::vector<std::string> args = {"--plugin", ZOV_PLUGLIB, "--flags", "0x19", "--open", patcher,
                                     "--quit-after", "20000"};
    args.insert(args.end(), extra.begin(), extra.end());
    const pid_t pid = zov_test::start_other_program_on_display(ZOVHOST, args, home.path(), out);
    bool opened = false;
    for (int i = 0; i < 400 && !opened; ++i) {
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            opened = opened || line.rfind("opened ", 0) == 0;
        if (!opened)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The window appears from the loop's next turns.
    std::string windows;
    if (awaited.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        windows = zov_test::command_output("xwininfo -root -tree");
    } else {
        zov_test::wait_until(
            [&] { return (windows = zov_test::command_output("xwininfo -root -tree")).find(awaited) != std::string::npos; },
            60000, 50);
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(zov_test::finish_program(pid, std::chrono::seconds(60)), 0);
    EXPECT_TRUE(opened);
    return windows;
}

TEST(Zovhost, a_patcher_shows_when_the_host_asks_and_no_console_opens_at_start_up)
{
    const std::string shown = windows_while_running({}, std::string(ZOV_TEST_SOURCE) + "/examples/hello.zovpat", "\"hello\"");
    EXPECT_NE(shown.find("\"hello\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Zov for Dova"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Zov Console"), std::string::npos) << shown;
    const std::string hidden = windows_while_running({"--hidden"});
    EXPECT_EQ(hidden.find("\"hello\""), std::string::npos) << hidden;
}

// An old-format patcher ends each subpatcher's construction with "pop",
// whose flag asks the application to show it; inside a host only the host
// shows patchers.
TEST(Zovhost, an_old_format_subpatcher_asking_to_be_shown_stays_hidden)
{
    zov_test::temp_folder folder;
    const std::string file = folder / "legacyshow.pat";
    {
        std::ofstream text(file);
        text << "#N vpatcher 10 59 610 459;\n#N vpatcher 20 70 300 300;\n#P newex 40 50 60 196617 loadbang;\n"
                "#P pop 1;\n#P newobj 40 80 50 196617 p inner;\n#P pop;\n";
    }
    const std::string windows = windows_while_running({"--hidden"}, file);
    EXPECT_EQ(windows.find("inner"), std::string::npos) << windows;
}

} // namespace
