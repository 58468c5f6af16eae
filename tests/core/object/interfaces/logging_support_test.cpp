/*
 * Drives the logging functions and compares what ends up in log files and on the captured
 * terminal. The start-up cases either open a log_session or point ZOV_LOG_FOLDER at a temporary
 * folder and call the start-up functions themselves; they log through a null handle, which means
 * the default logger, and end the session before reading its file, because lines pass through a
 * queue. The cases further down call zovlog_init with mode 0 and build sinks and loggers by hand,
 * giving back the handles they take. Logging is state of the whole process, so a test has to shut
 * down what it started.
 */
#include "core/object/interfaces/logging_support.h"

#include "support/log_files.h"
#include "zov/kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using zov_test::file_exists;
using zov_test::folder_entries;
using zov_test::log_line;
using zov_test::log_session;
using zov_test::read_file;
using zov_test::scoped_env;
using zov_test::temp_folder;

namespace {

// Counts the non-overlapping occurrences of needle.
size_t count_of(const std::string &haystack, const std::string &needle)
{
    // The search resumes behind the whole match, so "aa" is found once in "aaa". The needle must
    // not be empty: the position would then stop advancing.
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + needle.size()))
        ++n;
    return n;
}

// A synchronous logger writing bare messages to one file of the folder.
struct plain_logger {
    // The folder has to be set by zovlog_init before the sink is made, since the sink is given a
    // bare file name.
    explicit plain_logger(const temp_folder &dir, const char *name = "plain", const char *file = "plain.log")
    {
        zovlog_init(dir.path().c_str(), 0, 0);
        t_zovlogger_sink *sink = zovlogger_sink_createfilesink(file, 1 << 20, 2);
        logger = zovlogger_new(name, 1, &sink);
        // The logger goes on writing to the sink after this handle is given back, so it holds the
        // sink itself.
        zovlogger_sink_release(sink);
        zovlogger_setpattern(logger, "%v");
        // Level 0 flushes from trace upward, which lets a test read the file while the logger is
        // still open.
        zovlogger_setflushlevel(logger, 0);
    }
    ~plain_logger()
    {
        // The logger handle goes first, then the logging it belongs to.
        zovlogger_release(logger);
        zovlog_shutdown();
    }
    // Owned by this struct: tests log through it but leave the release to the destructor.
    t_zovlogger *logger;
};

// The level is the word right after "--log". With no word there, or an unknown one such as "loud",
// it falls back to trace; without the exact word "--log" it stays at info with no terminal copy.
TEST(logging_init, reads_log_and_level_from_the_command_line)
{
    // `file` also tells whether a logger exists at all. `terminal` is the stored preference, which
    // level off still sets to true although nothing is then written.
    struct row {
        std::vector<std::string> params;
        const char *level;
        long number;
        bool terminal;
        bool file;
    };
    const row rows[] = {
        {{}, "info", 2, false, true},
        {{"--log"}, "trace", 0, true, true},
        {{"--log", "debug"}, "debug", 1, true, true},
        {{"--log", "loud"}, "trace", 0, true, true},
        {{"patch.zovpat", "--log", "error"}, "error", 4, true, true},
        {{"--log", "off"}, "off", 6, true, false},
        {{"--logs", "warn"}, "info", 2, false, true},
        {{"warn", "--log"}, "trace", 0, true, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.params));
        testing::internal::CaptureStdout();
        log_session log(r.params);
        EXPECT_STREQ(logging_getloglevel(), r.level);
        EXPECT_EQ(logging_get_loglevel(), r.number);
        EXPECT_EQ(logging_get_logtosystemconsole(), r.terminal ? 1 : 0);
        // A found logger comes with a handle of its own that must be given back; releasing the
        // null of the "off" row does nothing.
        t_zovlogger *zov = zovlog_getlogger("zov");
        EXPECT_EQ(zov != nullptr, r.file);
        zovlogger_release(zov);
        for (long level = 0; level <= 5; ++level)
            zovlogger_log(nullptr, level, "at %ld", level);
        // The session must end before the capture does, or lines still in the queue would miss the
        // captured text.
        auto lines = log.finish();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(file_exists(log.file()), r.file);
        std::vector<log_line> expected;
        const char *names[] = {"trace", "debug", "info", "warning", "error", "critical"};
        // For the "error" row the loop starts at 4 and expects "at 4" as error and "at 5" as
        // critical. For "off" it starts at 6 and adds nothing.
        for (long level = r.number; level <= 5; ++level)
            expected.push_back({names[level], "at " + std::to_string(level)});
        if (r.file) {
            EXPECT_EQ(lines, expected);
        }
        // A terminal line needs the preference, a logger and a sufficient level. The "off" row has
        // the first without the second, hence the test of r.file. The bracket before the text and
        // the line feed after it tie the match to the end of a full line.
        for (long level = 0; level <= 5; ++level)
            EXPECT_EQ(count_of(out, "] at " + std::to_string(level) + "\n"),
                      r.terminal && r.file && level >= r.number ? 1u : 0u) << level;
    }
}

TEST(logging_init, reads_the_process_s_own_command_line)
{
    temp_folder dir;
    // Set before logging_init, which picks the folder when it runs.
    scoped_env over("ZOV_LOG_FOLDER", dir.path().c_str());
    logging_init(); // this test program runs without "--log"
    EXPECT_STREQ(logging_getloglevel(), "info");
    EXPECT_EQ(logging_get_logtosystemconsole(), 0);
    zovlogger_log(nullptr, 2, "own");
    logging_shutdown();
    // The log file is named after the running program.
    EXPECT_EQ(zov_test::read_log(dir / (zov_test::executable_name() + ".log")),
              (std::vector<log_line>{{"info", "own"}}));
}

TEST(logging_init, writes_lines_with_the_start_up_pattern)
{
    log_session log;
    zovlogger_log(nullptr, 2, "hello %s", "there");
    log.finish();
    // regex_match has to cover the whole file, so this also proves that there is exactly one line:
    // date, time with six decimals and level in one bracket, a number in the next, then the text.
    const std::regex re(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6} info\] \[\d+\] hello there\n)");
    EXPECT_TRUE(std::regex_match(read_file(log.file()), re)) << read_file(log.file());
}

// The same text is logged once through "%.*s" and once through zovlogger_logtext, and the two
// files must hold the same line. So the direct call has to follow the format's rules: "cut here"
// with length 3 gives "cut", one trailing line feed goes, a nul ends the text even when the length
// reaches past it, and an overlong text is cut at the same place.
TEST(logging_init, a_plain_text_is_written_as_the_format_writes_it)
{
    const std::string longest(3000, 'x');
    struct text_case {
        std::string text;
        size_t length;
    } const cases[] = {
        {"plain", 5},
        {"cut here", 3},
        {"one line feed dropped\n", 22},
        {"two kept\n\n", 10},
        {longest, longest.size()},
        {std::string("stops\0at nul", 12), 12},
    };
    for (const text_case &c : cases) {
        log_session formatted;
        zovlogger_log(nullptr, 2, "%.*s", static_cast<int>(c.length), c.text.c_str());
        // The first session must be finished before the second one starts logging. Its object
        // stays in scope, so its file can still be read for the comparison.
        formatted.finish();
        log_session plain;
        zovlogger_logtext(2, c.text.c_str(), c.length);
        plain.finish();
        const std::vector<zov_test::log_line> expected = zov_test::read_log(formatted.file());
        // Without this check two empty logs would compare as equal.
        EXPECT_EQ(expected.size(), 1u) << c.text.substr(0, 30);
        EXPECT_EQ(zov_test::read_log(plain.file()), expected) << c.text.substr(0, 30);
    }
}

// The order of choice is ZOV_LOG_FOLDER, then XDG_STATE_HOME, then .local/state under HOME.
TEST(logging_init, logs_to_the_user_state_folder)
{
    temp_folder dir;
    const std::string exe = zov_test::executable_name();
    // `override_folder` works as a yes or no: when it is not null, the folder used is `moved`
    // below, not the text of the row.
    struct row {
        const char *override_folder;
        std::string xdg;
        std::string home;
        std::string file;
    };
    // The third row shows that a relative XDG_STATE_HOME is passed over in favour of HOME. The
    // last one shows that the override is taken as it is, with no Zov/Logs added below it.
    const row rows[] = {
        {nullptr, dir / "state", dir / "home", dir / ("state/Zov/Logs/" + exe + ".log")},
        {nullptr, "", dir / "home", dir / ("home/.local/state/Zov/Logs/" + exe + ".log")},
        {nullptr, "relative/state", dir / "home", dir / ("home/.local/state/Zov/Logs/" + exe + ".log")},
        {"set", dir / "state", dir / "home", dir / ("moved/" + exe + ".log")},
    };
    for (const auto &r : rows) {
        const std::string moved = dir / "moved/";
        scoped_env over("ZOV_LOG_FOLDER", r.override_folder ? moved.c_str() : nullptr);
        scoped_env xdg("XDG_STATE_HOME", r.xdg.empty() ? nullptr : r.xdg.c_str());
        scoped_env home("HOME", r.home.c_str());
        logging_init_with_parameters({});
        zovlogger_log(nullptr, 2, "here");
        logging_shutdown();
        EXPECT_EQ(zov_test::read_log(r.file), (std::vector<log_line>{{"info", "here"}})) << r.file;
    }
}

// Runs in a fresh process: the target flags cannot be cleared again.
int remote_log_in_fresh_process()
{
    temp_folder startup;
    scoped_env over("ZOV_LOG_FOLDER", startup.path().c_str());
    // The override is already in place here, so a log opened by the core's start goes to the
    // `startup` folder. The shutdown ends that logging, and the session below starts afresh with
    // the server flag set.
    zov_core_init(ZOV_TARGET_SERVER);
    logging_shutdown();
    log_session log;
    zovlogger_log(nullptr, 2, "serving");
    log.finish();
    const std::string remote = log.folder() / (zov_test::executable_name() + "-remote.log");
    // Besides the line in the "-remote" file, the folder must hold a single entry, which rules out
    // a second log under the plain name. The result is an exit code, so 0 stands for success.
    return zov_test::read_log(remote) == std::vector<log_line>{{"info", "serving"}} &&
                   folder_entries(log.folder().path()).size() == 1
               ? 0
               : 1;
}

TEST(logging_init, helper_server_logs_to_a_remote_file)
{
    // In this style the test program is started again for the statement instead of going on from a
    // bare fork, which gives the fresh process the function needs.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(remote_log_in_fresh_process()), testing::ExitedWithCode(0), "");
}

TEST(logging_init, creates_a_missing_log_folder)
{
    temp_folder dir;
    // None of the three nested folders exists yet, so the start-up has to make the whole path.
    scoped_env over("ZOV_LOG_FOLDER", (dir / "a/b/c").c_str());
    logging_init_with_parameters({});
    zovlogger_log(nullptr, 2, "made");
    logging_shutdown();
    EXPECT_EQ(zov_test::read_log(dir / ("a/b/c/" + zov_test::executable_name() + ".log")),
              (std::vector<log_line>{{"info", "made"}}));
}

TEST(logging_init, keeps_logging_without_a_file_it_cannot_open)
{
    temp_folder dir;
    // The temporary stream closes at the end of the statement, so the file is complete before
    // logging starts. Being a regular file, it makes "plain-file/Logs" impossible to create.
    std::ofstream(dir / "plain-file") << "x";
    scoped_env over("ZOV_LOG_FOLDER", (dir / "plain-file/Logs").c_str());
    testing::internal::CaptureStdout();
    logging_init_with_parameters({"--log"});
    t_zovlogger *zov = zovlog_getlogger("zov");
    // The file sink fails, but the logger is still made and keeps its terminal sink.
    EXPECT_NE(zov, nullptr);
    zovlogger_release(zov);
    zovlogger_log(nullptr, 2, "still here");
    logging_shutdown();
    EXPECT_EQ(count_of(testing::internal::GetCapturedStdout(), "] still here\n"), 1u);
    EXPECT_EQ(read_file(dir / "plain-file"), "x");
}

// With "off" there is no logger for the setters to act on. They still store their values, so the
// getters report level 0 and terminal 1 while the line logged at level 4 goes nowhere.
TEST(logging_init, level_off_makes_no_logger_and_preferences_do_not_start_one)
{
    log_session log({"--log", "off"});
    logging_set_loglevel(0);
    logging_set_logtosystemconsole(1);
    t_zovlogger *zov = zovlog_getlogger("zov");
    EXPECT_EQ(zov, nullptr);
    zovlogger_log(nullptr, 4, "lost");
    EXPECT_EQ(logging_get_loglevel(), 0);
    EXPECT_EQ(logging_get_logtosystemconsole(), 1);
    log.finish();
    // Not even an empty log file may be left behind.
    EXPECT_TRUE(folder_entries(log.folder().path()).empty());
}

// Sinks filter on the writer thread, so a change also reaches lines queued
// before it: each session below changes settings before it logs.
TEST(logging_set_loglevel, stores_the_level_and_filters_the_log)
{
    {
        log_session log;
        logging_set_loglevel(3);
        // The settings table says "warn", while the written line, checked below, carries
        // "warning".
        EXPECT_STREQ(logging_getloglevel(), "warn");
        EXPECT_EQ(logging_get_loglevel(), 3);
        zovlogger_log(nullptr, 2, "info dropped");
        zovlogger_log(nullptr, 3, "warn kept");
        EXPECT_EQ(log.finish(), (std::vector<log_line>{{"warning", "warn kept"}}));
    }
    {
        log_session log;
        logging_set_loglevel(9); // the sinks go to trace; the table has no name for it
        EXPECT_STREQ(logging_getloglevel(), "info");
        EXPECT_EQ(logging_get_loglevel(), 9);
        zovlogger_log(nullptr, 0, "trace kept");
        EXPECT_EQ(log.finish(), (std::vector<log_line>{{"trace", "trace kept"}}));
    }
}

// Covers both directions: switching the copy on in a session that began without it, and off in one
// that began with it.
TEST(logging_set_logtosystemconsole, adds_one_terminal_copy_and_keeps_the_file)
{
    {
        log_session log;
        testing::internal::CaptureStdout();
        logging_set_logtosystemconsole(1);
        // Asking again for what is already set must not add a second terminal sink, which would
        // print the line twice; the count of 1 below checks that.
        logging_set_logtosystemconsole(1);
        EXPECT_EQ(logging_get_logtosystemconsole(), 1);
        zovlogger_log(nullptr, 2, "both");
        zovlogger_log(nullptr, 1, "below the level");
        auto lines = log.finish();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(lines, (std::vector<log_line>{{"info", "both"}}));
        EXPECT_EQ(count_of(out, "] both\n"), 1u) << out;
        EXPECT_EQ(count_of(out, "below the level"), 0u);
    }
    {
        // The level is named because a bare "--log" would mean trace.
        log_session log({"--log", "info"});
        testing::internal::CaptureStdout();
        logging_set_logtosystemconsole(0);
        EXPECT_EQ(logging_get_logtosystemconsole(), 0);
        zovlogger_log(nullptr, 2, "file only");
        auto lines = log.finish();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(lines, (std::vector<log_line>{{"info", "file only"}}));
    }
}

TEST(zovlogger_log, drops_one_line_feed_and_turns_odd_levels_into_trace)
{
    // A bare "--log" sets the sinks to trace, so lines whose odd level turns into trace can be
    // seen. It also turns on the terminal copy, which is captured here and thrown away at the end.
    log_session log({"--log"});
    testing::internal::CaptureStdout();
    struct row {
        long level;
        const char *text;
        log_line expected;
    };
    // Levels 9 and -1 lie outside 0 to 5 and come out as trace. "two\n\n" keeps one of its two
    // line feeds.
    const row rows[] = {
        {2, "one\n", {"info", "one"}},
        {2, "two\n\n", {"info", "two\n"}},
        {9, "nine", {"trace", "nine"}},
        {-1, "minus", {"trace", "minus"}},
        {0, "zero", {"trace", "zero"}},
        {1, "one level", {"debug", "one level"}},
        {5, "five", {"critical", "five"}},
    };
    std::vector<log_line> expected;
    for (const auto &r : rows) {
        zovlogger_log(nullptr, r.level, "%s", r.text);
        expected.push_back(r.expected);
    }
    // A null format must write no line, so nothing is added to `expected` for it. Through volatile
    // the pointer is read at run time and the compiler cannot treat it as a known null.
    const char *volatile none = nullptr;
    zovlogger_log(nullptr, 2, none);
    // Formatted text is cut to 2047 characters: of these 3000 the rest is dropped, and the line is
    // still written.
    zovlogger_log(nullptr, 2, "%s", std::string(3000, 'q').c_str());
    expected.push_back({"info", std::string(2047, 'q')});
    EXPECT_EQ(log.finish(), expected);
    testing::internal::GetCapturedStdout();
}

// Lines a sink filters out are not formatted; the filter is each sink's
// level as it is at the time, also for a sink two loggers share.
TEST(zovlogger_log, writes_what_the_sinks_levels_let_through_at_the_time)
{
    temp_folder dir;
    zovlog_init(dir.path().c_str(), 0, 0);
    t_zovlogger_sink *sink = zovlogger_sink_createfilesink("shared.log", 1 << 20, 2);
    t_zovlogger *one = zovlogger_new("one", 1, &sink);
    t_zovlogger *two = zovlogger_new("two", 1, &sink);
    zovlogger_sink_release(sink);
    // Both loggers write through the one sink, so a line's "%n" is what tells which of them logged
    // it.
    for (t_zovlogger *l : {one, two}) {
        zovlogger_setpattern(l, "%n %v");
        zovlogger_setflushlevel(l, 0);
    }
    // The level belongs to the sink, so setting it through one logger binds the other too. In the
    // second row `one` sets 3; in the fourth, `two` is refused at level 2 without having been
    // touched. The fifth row sets 0 through `two`, and `one` may write trace again.
    const struct {
        t_zovlogger *set; // null: the levels stay
        long sink_level;
        t_zovlogger *writer;
        long level;
        bool written;
    } rows[] = {
        {nullptr, 0, one, 0, true},  {one, 3, one, 2, false}, {nullptr, 0, one, 3, true},
        {nullptr, 0, two, 2, false}, {two, 0, one, 0, true},  {one, 6, two, 5, false},
        {one, 1, two, 1, true},      {nullptr, 0, two, 0, false},
    };
    std::string expected;
    int n = 0;
    for (const auto &r : rows) {
        if (r.set)
            zovlogger_setlevel(r.set, r.sink_level);
        const std::string text = "line " + std::to_string(n++);
        zovlogger_log(r.writer, r.level, "%s", text.c_str());
        if (r.written)
            expected += std::string(r.writer == one ? "one " : "two ") + text + "\n";
    }
    zovlogger_release(one);
    zovlogger_release(two);
    zovlog_shutdown();
    EXPECT_EQ(read_file(dir.path() + "/shared.log"), expected);
}

// Level 9 has to become trace before the filter looks at it. Compared as a plain number it would
// pass the info level of 2.
TEST(zovlogger_log, startup_sinks_at_info_drop_trace)
{
    log_session log;
    zovlogger_log(nullptr, 9, "nine");
    zovlogger_log(nullptr, 0, "zero");
    zovlogger_log(nullptr, 2, "kept");
    EXPECT_EQ(log.finish(), (std::vector<log_line>{{"info", "kept"}}));
}

TEST(zovlogger_log, writes_nothing_without_a_logger)
{
    // Ends whatever logging may still be running, so that there is no default logger for the null
    // handle.
    zovlog_shutdown();
    zovlogger_log(nullptr, 4, "nowhere %d", 1); // must not crash
    SUCCEED();
}

// The terminal sink is added and removed while four threads log, and the file must still receive
// all 2000 lines.
TEST(zovlogger_log, keeps_every_line_of_many_threads_while_the_terminal_copy_switches)
{
    log_session log;
    constexpr int kThreads = 4, kLines = 500;
    testing::internal::CaptureStdout();
    std::atomic<bool> done{false};
    std::thread toggler([&] {
        // The lowest bit of the counter alternates between 0 and 1, so the copy goes off and on in
        // turn.
        for (long i = 0; !done.load(); ++i)
            logging_set_logtosystemconsole(i & 1);
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                zovlogger_log(nullptr, 2, "w%d l%d", t, i);
        });
    for (auto &w : writers)
        w.join();
    // Set after the writers have been joined, so the switching lasts as long as the writing. The
    // toggler is joined before finish(), so that no switch runs while logging is being ended.
    done = true;
    toggler.join();
    auto lines = log.finish();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(lines.size(), size_t{kThreads * kLines});
    // One writer's lines keep their order through the single queue.
    for (int t = 0; t < kThreads; ++t) {
        int next = 0;
        // rfind with position 0 is a test for a prefix. Lines of different writers may mix; within
        // one writer the numbers must run from 0 without a gap.
        for (const auto &l : lines)
            if (l.text.rfind("w" + std::to_string(t) + " ", 0) == 0) {
                EXPECT_EQ(l.text, "w" + std::to_string(t) + " l" + std::to_string(next++));
            }
        EXPECT_EQ(next, kLines);
    }
}

TEST(zovlog_init, keeps_one_slash_after_the_folder)
{
    temp_folder dir;
    // No slash, one, three, and a slash followed by two backslashes must all lead to the same
    // folder.
    const std::string folders[] = {dir.path(), dir.path() + "/", dir.path() + "///", dir.path() + "/\\\\"};
    for (const auto &folder : folders) {
        zovlog_init(folder.c_str(), 0, 0);
        // Making the sink already creates the file, so no logger is needed.
        t_zovlogger_sink *sink = zovlogger_sink_createfilesink("x.log", 100, 1);
        zovlogger_sink_release(sink);
        EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"x.log"}) << folder;
        // A file left here would be rotated when the next sink opens the same name, and the folder
        // would then list two entries.
        std::remove((dir / "x.log").c_str());
    }
}

TEST(zovlogger_sink_createfilesink, rotates_on_opening_and_by_size)
{
    temp_folder dir;
    std::ofstream(dir / "r.log") << "old run\n";
    zovlog_init(dir.path().c_str(), 0, 0);
    t_zovlogger_sink *sink = zovlogger_sink_createfilesink("r.log", 100, 2);
    // The earlier run's text moves to r.1.log as soon as the sink opens, so a new run starts with
    // an empty file.
    EXPECT_EQ(read_file(dir / "r.1.log"), "old run\n");
    EXPECT_EQ(read_file(dir / "r.log"), "");
    t_zovlogger *logger = zovlogger_new("r", 1, &sink);
    zovlogger_setpattern(logger, "%v");
    for (int i = 0; i < 20; ++i)
        zovlogger_log(logger, 2, "line %02d of twenty", i);
    zovlogger_release(logger);
    zovlogger_sink_release(sink);
    zovlog_shutdown();
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"r.1.log", "r.2.log", "r.log"}));
    EXPECT_EQ(read_file(dir / "r.log").substr(0, 18), "line 15 of twenty\n");
}

TEST(zovlogger_new, skips_sinks_that_could_not_be_made)
{
    temp_folder dir;
    std::ofstream(dir / "plain-file") << "x";
    zovlog_init((dir / "plain-file").c_str(), 0, 0);
    // The folder given is a regular file, so this sink cannot open its log, yet the caller still
    // gets a handle that has to be released.
    t_zovlogger_sink *broken = zovlogger_sink_createfilesink("x.log", 100, 1);
    EXPECT_NE(broken, nullptr);
    zovlog_init(dir.path().c_str(), 0, 0);
    t_zovlogger_sink *good = zovlogger_sink_createfilesink("good.log", 1000, 1);
    t_zovlogger_sink *sinks[] = {broken, nullptr, good};
    // The count of 3 includes the broken sink and the null one. They are passed over and the good
    // sink still gets its line.
    t_zovlogger *logger = zovlogger_new("mixed", 3, sinks);
    ASSERT_NE(logger, nullptr);
    zovlogger_setpattern(logger, "%v");
    zovlogger_log(logger, 2, "reached");
    zovlogger_release(logger);
    zovlogger_sink_release(broken);
    zovlogger_sink_release(good);
    zovlogger_sink_release(nullptr);
    zovlogger_release(nullptr);
    zovlog_shutdown();
    EXPECT_EQ(read_file(dir / "good.log"), "reached\n");
}

TEST(zovlogger_setlevel, filters_every_sink_and_treats_odd_levels_as_trace)
{
    temp_folder dir;
    plain_logger p(dir);
    zovlogger_setlevel(p.logger, 4);
    zovlogger_log(p.logger, 3, "warn dropped");
    zovlogger_log(p.logger, 4, "error kept");
    // Levels 7 and -3 are out of range and open the sinks fully: a trace line gets through after
    // either of them.
    zovlogger_setlevel(p.logger, 7);
    zovlogger_log(p.logger, 0, "trace kept");
    zovlogger_setlevel(p.logger, -3);
    zovlogger_log(p.logger, 0, "trace kept again");
    EXPECT_EQ(read_file(dir / "plain.log"), "error kept\ntrace kept\ntrace kept again\n");
}

TEST(zovlogger_setflushlevel, flushes_at_and_above_the_level)
{
    temp_folder dir;
    plain_logger p(dir);
    zovlogger_setflushlevel(p.logger, 4);
    zovlogger_log(p.logger, 3, "held");
    // The line has been accepted but still sits in the buffer. The next line, at level 4, flushes
    // and brings both to the file in order.
    EXPECT_EQ(read_file(dir / "plain.log"), "");
    zovlogger_log(p.logger, 4, "flushed");
    EXPECT_EQ(read_file(dir / "plain.log"), "held\nflushed\n");
    zovlogger_setflushlevel(p.logger, 8); // trace: every line
    zovlogger_log(p.logger, 0, "at once");
    EXPECT_EQ(read_file(dir / "plain.log"), "held\nflushed\nat once\n");
}

TEST(zovlog_addlogger, first_logger_is_the_default_and_names_find_loggers)
{
    temp_folder dir;
    zovlog_init(dir.path().c_str(), 0, 0);
    // The caller owns the one handle returned; the sink's own handle is already given back.
    auto make = [](const char *name, const char *file) {
        t_zovlogger_sink *sink = zovlogger_sink_createfilesink(file, 1000, 1);
        t_zovlogger *l = zovlogger_new(name, 1, &sink);
        zovlogger_sink_release(sink);
        zovlogger_setpattern(l, "%v");
        return l;
    };
    t_zovlogger *a = make("a", "a.log");
    t_zovlogger *b = make("b", "b.log");
    // `a` becomes the default by being added first; adding `b` makes it findable by name without
    // taking that place.
    zovlog_addlogger(a);
    zovlog_addlogger(b);
    zovlogger_log(nullptr, 2, "to the default");
    t_zovlogger *found = zovlog_getlogger("b");
    zovlogger_log(found, 2, "to b by name");
    EXPECT_EQ(zovlog_getlogger("nobody"), nullptr);
    EXPECT_EQ(zovlog_getlogger(nullptr), nullptr);
    zovlogger_release(found);
    zovlogger_release(a);
    zovlogger_release(b);
    zovlog_shutdown();
    EXPECT_EQ(read_file(dir / "a.log"), "to the default\n");
    EXPECT_EQ(read_file(dir / "b.log"), "to b by name\n");

    // Once the default is gone the next logger added takes its place.
    zovlog_init(dir.path().c_str(), 0, 0);
    t_zovlogger *c = make("c", "c.log");
    zovlog_addlogger(c);
    // The last handle of the test goes before the line is logged, and the line is still written: a
    // registered logger stays alive until the shutdown.
    zovlogger_release(c);
    zovlogger_log(nullptr, 2, "to c");
    zovlog_shutdown();
    EXPECT_EQ(read_file(dir / "c.log"), "to c\n");
}

TEST(zovlog_addlogger, newest_logger_of_a_name_is_the_registered_one)
{
    temp_folder dir;
    zovlog_init(dir.path().c_str(), 0, 0);
    t_zovlogger_sink *s1 = zovlogger_sink_createfilesink("1.log", 1000, 1);
    t_zovlogger_sink *s2 = zovlogger_sink_createfilesink("2.log", 1000, 1);
    t_zovlogger *first = zovlogger_new("same", 1, &s1);
    t_zovlogger *second = zovlogger_new("same", 1, &s2);
    zovlog_addlogger(first);
    zovlog_addlogger(second);
    t_zovlogger *found = zovlog_getlogger("same");
    // The pattern is set through the found handle, so the bare text in 2.log also shows that the
    // lookup led to the second logger.
    zovlogger_setpattern(found, "%v");
    zovlogger_log(found, 2, "by name");
    // `found` is a handle of its own although it names the same logger as `second`, so three
    // releases are due.
    for (auto *h : {found, first, second})
        zovlogger_release(h);
    zovlogger_sink_release(s1);
    zovlogger_sink_release(s2);
    zovlog_shutdown();
    EXPECT_EQ(read_file(dir / "1.log"), "");
    EXPECT_EQ(read_file(dir / "2.log"), "by name\n");
}

}
