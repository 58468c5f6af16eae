// The application sources are not in a library the tests link: the loop is
// compiled in here.
#include "app/main_loop.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_triggers.h"
#include "core/sched/timing/scheduler.h"
#include "support/log_files.h"
#include "support/program_run.h"
#include "support/quitting_patcher.h"
#include "support/temp_home.h"
#include "support/kernel_fixture.h"
#include "zov/clock.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <fstream>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

MainLoop *s_loop = nullptr;
std::thread::id s_ran_on;
std::atomic<int> s_ran{0};

void *quit_deferred(void *, t_symbol *, long, t_atom *)
{
    s_ran_on = std::this_thread::get_id();
    ++s_ran;
    s_loop->quit();
    return nullptr;
}

void quit_clock(void *)
{
    quit_deferred(nullptr, nullptr, 0, nullptr);
}

class MainLoopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    // The program's early start-up installs the trigger functions; the
    // loop only wakes for them.
    void SetUp() override
    {
        s_ran = 0;
        s_ran_on = {};
        sched_triggers_install(nullptr, nullptr);
    }

    void TearDown() override { sched_triggers_uninstall(); }

    // Runs the loop on this (the kernel's main) thread with a safety limit;
    // returns how long it ran.
    static std::chrono::milliseconds run(MainLoop &loop, double limit_ms)
    {
        s_loop = &loop;
        loop.setQuitAfter(limit_ms);
        auto start = steady::now();
        loop.run();
        s_loop = nullptr;
        return std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - start);
    }

    // The global scheduler's logical time, on which the quit-after time is
    // counted. It moves at the timer thread's polls, so the steady clock can
    // see less than the limit pass between a loop's start and its end.
    static double logical_now()
    {
        double t = 0;
        scheduler_gettime_nocache(g_global_scheduler, &t);
        return t;
    }
};

TEST_F(MainLoopTest, quits_after_the_given_time)
{
    MainLoop loop;
    const double from = logical_now();
    auto took = run(loop, 60);
    EXPECT_GE(logical_now() - from, 60.0);
    EXPECT_LT(took, 3000ms);
}

TEST_F(MainLoopTest, quit_from_another_thread_ends_an_idle_loop)
{
    MainLoop loop;
    std::thread quitter([&] {
        std::this_thread::sleep_for(30ms);
        loop.quit();
    });
    auto took = run(loop, 10000);
    quitter.join();
    EXPECT_LT(took, 5000ms);
}

TEST_F(MainLoopTest, serves_requests_from_other_threads_on_the_main_thread)
{
    using defer_fn = void *(*)(void *, method, t_symbol *, short, t_atom *);
    struct row {
        const char *name;
        defer_fn fn;
    };
    const row rows[] = {{"main-thread queue", defer_low}, {"display queue", defer_sys_low}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_ran = 0;
        MainLoop loop;
        std::thread sender([&] {
            std::this_thread::sleep_for(20ms); // the loop waits by then
            r.fn(nullptr, fn_cast<method>(quit_deferred), gensym("quit"), 0, nullptr);
        });
        auto took = run(loop, 10000);
        sender.join();
        EXPECT_EQ(s_ran, 1);
        EXPECT_EQ(s_ran_on, std::this_thread::get_id());
        EXPECT_LT(took, 5000ms);
    }
}

TEST_F(MainLoopTest, polls_when_the_timer_thread_asks)
{
    MainLoop loop;
    t_clock *c = clock_new(nullptr, fn_cast<method>(quit_clock));
    // Timed from the set, not from the loop's start: on a loaded machine
    // this thread can be held between the two for longer than the slack.
    const auto set = steady::now();
    clock_fdelay(c, 30);
    run(loop, 10000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - set);
    EXPECT_EQ(s_ran, 1);
    EXPECT_EQ(s_ran_on, std::this_thread::get_id());
    EXPECT_GE(took, 20ms);
    EXPECT_LT(took, 5000ms);
    object_free(c);
}

TEST_F(MainLoopTest, work_queued_before_the_loop_runs_in_it)
{
    std::thread([] { defer_low(nullptr, fn_cast<method>(quit_deferred), gensym("q"), 0, nullptr); }).join();
    MainLoop loop;
    auto took = run(loop, 10000);
    EXPECT_EQ(s_ran, 1);
    EXPECT_LT(took, 5000ms);
}

// Last of the loop's tests: from here on the toolkit's message queue exists
// in this process, as the audio devices make it at start-up.
TEST_F(MainLoopTest, runs_the_toolkits_messages_on_the_main_thread_and_still_serves_requests)
{
    juce::MessageManager::getInstance();
    MainLoop loop;
    std::atomic<bool> toolkit_ran_here{false};
    const auto main_thread = std::this_thread::get_id();
    std::thread poster([&] {
        std::this_thread::sleep_for(20ms); // the loop waits by then
        juce::MessageManager::callAsync([&] {
            toolkit_ran_here = std::this_thread::get_id() == main_thread;
            // A request made while the loop runs a message still wakes it.
            std::thread([] { defer_low(nullptr, fn_cast<method>(quit_deferred), gensym("q"), 0, nullptr); }).join();
        });
    });
    auto took = run(loop, 10000);
    poster.join();
    EXPECT_TRUE(toolkit_ran_here);
    EXPECT_EQ(s_ran, 1);
    EXPECT_EQ(s_ran_on, main_thread);
    EXPECT_LT(took, 5000ms);

    // The time limit holds on the toolkit's queue too.
    MainLoop timed;
    const double from = logical_now();
    took = run(timed, 60);
    EXPECT_GE(logical_now() - from, 60.0);
    EXPECT_LT(took, 3000ms);
}

// The program itself.
class ZovProgram : public ::testing::Test {
protected:
    // The program makes its temporary and preference folders below HOME.
    zov_test::temp_home home;

    static pid_t start(const std::vector<std::string> &args) { return zov_test::start_program(args); }
    static int finish(pid_t pid, std::chrono::milliseconds limit) { return zov_test::finish_program(pid, limit); }
};

TEST_F(ZovProgram, runs_until_quit_after)
{
    auto start_time = steady::now();
    pid_t pid = start({"--quit-after", "150"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(finish(pid, 30s), 0);
    EXPECT_GE(steady::now() - start_time, 150ms);
}

TEST_F(ZovProgram, quit_signals_end_it_cleanly)
{
    struct row {
        const char *name;
        int sig;
    };
    const row rows[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        pid_t pid = start({});
        ASSERT_GT(pid, 0);
        // Sent only once the program takes it: before that, on a loaded
        // machine, the default action would end the program instead.
        EXPECT_TRUE(zov_test::wait_for_blocked_signals(pid, {SIGINT, SIGTERM}, 30s));
        std::this_thread::sleep_for(300ms);
        kill(pid, r.sig);
        EXPECT_EQ(finish(pid, 30s), 0);
    }
}

TEST_F(ZovProgram, the_applications_quit_frees_the_patchers_in_load_order_and_ends)
{
    zov_test::temp_folder files;
    {
        std::ofstream(files / "first.zovpat") << zov_test::quitting_patcher("nothing", "first");
        std::ofstream(files / "second.zovpat") << zov_test::quitting_patcher("; zov quit", "second");
    }
    const std::string out = home / "stdout.txt";
    pid_t pid = zov_test::start_program({"first.zovpat", "second.zovpat"}, files.path(), out);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(finish(pid, 30s), 0);
    EXPECT_EQ(zov_test::read_file(out), "first: bang\nsecond: bang\n");
}

TEST_F(ZovProgram, refuses_a_bad_quit_after)
{
    const std::vector<std::vector<std::string>> rows = {
        {"--quit-after"}, {"--quit-after", "soon"}, {"--quit-after", "-5"}, {"--quit-after", "10ms"}};
    for (const auto &args : rows) {
        SCOPED_TRACE(args.back());
        pid_t pid = start(args);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(finish(pid, 30s), 2);
    }
}

} // namespace
