// The plug-in library as a host runs it: zovhost loads it, calls its entry
// points on the main thread of a GLib loop, and writes what it saw. One
// engine and one set of flags a process, so each case is a child process.
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct host_run {
    int status = -1;
    std::vector<std::string> lines;
};

host_run run_host(std::vector<std::string> args)
{
    zov_test::temp_home home;
    const std::string out = home / "out.txt";
    args.insert(args.begin(), {"--plugin", ZOV_PLUGLIB, "--standin", ZOV_DOVA_STANDIN});
    host_run r;
    const pid_t pid = zov_test::start_other_program_on_display(ZOVHOST, args, home.path(), out);
    r.status = zov_test::finish_program(pid, std::chrono::seconds(120));
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        r.lines.push_back(line);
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

} // namespace
