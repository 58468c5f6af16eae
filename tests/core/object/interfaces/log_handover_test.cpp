// The logging thread's hand-over, through the loggers of a blocking queue
// (zovlog_init mode 1).
#include "core/object/interfaces/logging_support.h"

#include "support/log_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using zov_test::read_file;
using zov_test::temp_folder;

namespace {

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A logger of the blocking queue with `records` records, writing the
// thread and the text of each line to one file of the folder.
t_zovlogger *queued_logger(const temp_folder &dir, long records)
{
    zovlog_init(dir.path().c_str(), 1, records);
    t_zovlogger_sink *sink = zovlogger_sink_createfilesink("queued.log", 1 << 24, 1);
    t_zovlogger *logger = zovlogger_new("queued", 1, &sink);
    zovlogger_sink_release(sink);
    zovlogger_setpattern(logger, "%t %v");
    return logger;
}

// Short lines fit a record, long ones do not.
std::string line_text(int thread, int i)
{
    std::string text = "w" + std::to_string(thread) + " l" + std::to_string(i);
    if (i % 7 == 3)
        text += " " + std::string(300 + i % 50, 'x');
    return text;
}

TEST(log_handover, keeps_every_line_of_many_threads_in_order_through_a_full_ring)
{
    struct ring_case {
        long records;
        int threads;
        int lines;
    } const cases[] = {
        {8, 6, 400},    // full most of the time: writers wait for room
        {0, 3, 200},    // the default size
        {1, 2, 100},    // the smallest ring there is
    };
    for (const ring_case &c : cases) {
        SCOPED_TRACE(c.records);
        temp_folder dir;
        t_zovlogger *logger = queued_logger(dir, c.records);
        std::vector<long> ids(c.threads);
        std::vector<std::thread> writers;
        for (int t = 0; t < c.threads; ++t)
            writers.emplace_back([&, t] {
                ids[t] = syscall(SYS_gettid);
                for (int i = 0; i < c.lines; ++i)
                    zovlogger_log(logger, 2, "%s", line_text(t, i).c_str());
            });
        for (auto &w : writers)
            w.join();
        // Quitting right after the last lines loses none of them.
        zovlog_shutdown();
        zovlogger_release(logger);
        const std::vector<std::string> lines = lines_of(read_file(dir / "queued.log"));
        ASSERT_EQ(lines.size(), size_t(c.threads) * c.lines);
        std::vector<int> next(c.threads, 0);
        for (const std::string &line : lines) {
            const size_t w = line.find(" w");
            ASSERT_NE(w, std::string::npos) << line;
            const int t = std::stoi(line.substr(w + 2));
            ASSERT_LT(t, c.threads) << line;
            // Each line keeps the thread that logged it and that thread's order.
            EXPECT_EQ(line, std::to_string(ids[t]) + " " + line_text(t, next[t]++));
        }
        for (int t = 0; t < c.threads; ++t)
            EXPECT_EQ(next[t], c.lines) << t;
    }
}

TEST(log_handover, a_logger_freed_after_its_lines_has_written_them)
{
    temp_folder dir;
    t_zovlogger *logger = queued_logger(dir, 16);
    zovlogger_setpattern(logger, "%v");
    for (int i = 0; i < 200; ++i)
        zovlogger_log(logger, 2, "line %d", i);
    // The last handle: the logger and its file go now, while the thread runs.
    zovlogger_release(logger);
    const std::vector<std::string> lines = lines_of(read_file(dir / "queued.log"));
    zovlog_shutdown();
    ASSERT_EQ(lines.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(lines[i], "line " + std::to_string(i));
}

TEST(log_handover, lines_after_the_shut_down_are_written_by_their_caller)
{
    temp_folder dir;
    t_zovlogger *logger = queued_logger(dir, 16);
    zovlogger_setpattern(logger, "%v");
    zovlogger_setlevel(logger, 3);
    zovlogger_log(logger, 3, "before");
    zovlogger_log(logger, 2, "below the level");
    zovlog_shutdown();
    zovlogger_log(logger, 4, "after");
    zovlogger_release(logger);
    EXPECT_EQ(read_file(dir / "queued.log"), "before\nafter\n");
}

// Resident kilobytes of the process.
long resident_kb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// A start posts a few lines: the rest of the ring stays untouched, not
// resident, whatever its size.
TEST(log_handover, a_new_ring_takes_no_memory_until_lines_fill_it)
{
    constexpr long records = 1 << 16; // 16 MB of records
    temp_folder dir;
    const long before = resident_kb();
    t_zovlogger *logger = queued_logger(dir, records);
    const long after = resident_kb();
    ASSERT_GE(before, 0);
    EXPECT_LT(after - before, 16 * 1024 / 4) << "kilobytes made resident by the start";

    // Records still hold each line's text and time.
    zovlogger_setpattern(logger, "%E %v");
    // The lines' clock: time() reads the coarse clock, which can still show
    // the last second when a line has been stamped in the next.
    const auto now = [] { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); };
    const std::time_t first = now();
    for (int i = 0; i < 3; ++i)
        zovlogger_log(logger, 2, "line %d", i);
    zovlog_shutdown();
    const std::time_t last = now();
    zovlogger_release(logger);
    const std::vector<std::string> lines = lines_of(read_file(dir / "queued.log"));
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[i]);
        const long seconds = std::stol(lines[i]);
        EXPECT_GE(seconds, static_cast<long>(first));
        EXPECT_LE(seconds, static_cast<long>(last));
        EXPECT_EQ(lines[i].substr(lines[i].find(' ') + 1), "line " + std::to_string(i));
    }
}

TEST(log_handover, a_forked_child_ends_without_the_parent_s_logging_thread)
{
    temp_folder dir;
    t_zovlogger *logger = queued_logger(dir, 16);
    zovlogger_setpattern(logger, "%v");
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's exit ends logging too, with no thread of its own to join.
        std::exit(0);
    }
    int status = -1;
    pid_t done = 0;
    for (int i = 0; i < 1000 && done == 0; ++i) {
        done = waitpid(child, &status, WNOHANG);
        if (done == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_EQ(done, child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The parent's thread still writes.
    zovlogger_log(logger, 2, "parent");
    zovlog_shutdown();
    zovlogger_release(logger);
    EXPECT_EQ(read_file(dir / "queued.log"), "parent\n");
}

}
