#include "core/symbols/utils/mach_timeconstraint_utils.h"

#include "support/log_files.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

using zov_test::log_line;
using zov_test::log_session;

namespace {

const log_line kNoPolicy{"error", "mach_dump_realtime_constraints: error from thread_policy_get"};

struct thread_policy {
    int policy;
    int priority;
};

thread_policy current_policy()
{
    int policy;
    sched_param param;
    EXPECT_EQ(pthread_getschedparam(pthread_self(), &policy, &param), 0);
    return {policy, param.sched_priority};
}

// Each case runs on a fresh thread, so a granted policy stays with it.
template <class F>
void on_thread(F f)
{
    std::thread t(f);
    t.join();
}

// Whether the system grants the real-time policy depends on the machine:
// both outcomes are checked against the contract.
TEST(mach_set_realtime, grants_the_policy_or_leaves_the_thread_as_it_was)
{
    struct row {
        uint64_t period, computation, constraint;
        const char *shown; // the dump's text when the policy is granted
    };
    const row rows[] = {
        {1000000, 500000, 1000000,
         "mactimer: thread policy set to period=1.00 computation=0.50 constraint=1.00 preemptible=false"},
        {2900000, 1250000, 2900000,
         "audio: thread policy set to period=2.90 computation=1.25 constraint=2.90 preemptible=false"},
        // The policy holds 32-bit tick counts: five seconds wrap to 705.03 ms.
        {5000000000ULL, 0, 5000000000ULL,
         "long: thread policy set to period=705.03 computation=0.00 constraint=705.03 preemptible=false"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.shown);
        log_session log;
        int result = 0;
        thread_policy before{}, after{};
        std::string label(r.shown, std::string(r.shown).find(':'));
        on_thread([&] {
            before = current_policy();
            result = mach_set_realtime(r.period, r.computation, r.constraint);
            after = current_policy();
            mach_dump_realtime_constraints(label.c_str());
        });
        std::vector<log_line> lines = log.finish();
        if (result == 0) {
            EXPECT_EQ(after.policy, SCHED_FIFO);
            EXPECT_GE(after.priority, sched_get_priority_min(SCHED_FIFO));
            EXPECT_EQ(lines, (std::vector<log_line>{{"info", r.shown}}));
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(after.policy, before.policy);
            EXPECT_EQ(after.priority, before.priority);
            EXPECT_EQ(lines, std::vector<log_line>{kNoPolicy});
        }
    }
}

// Without the right to real-time priorities (no capabilities, no real-time
// limit) the request must fail and change nothing: checked in a child
// process, which exits with 0 when it did.
TEST(mach_set_realtime, refused_policy_leaves_the_thread_as_it_was)
{
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        rlimit none{0, 0};
        if (syscall(SYS_capset, &header, data) != 0 || setrlimit(RLIMIT_RTPRIO, &none) != 0)
            _exit(2);
        int policy;
        sched_param before, after;
        pthread_getschedparam(pthread_self(), &policy, &before);
        int policy_before = policy;
        int result = mach_set_realtime(1000000, 500000, 1000000);
        pthread_getschedparam(pthread_self(), &policy, &after);
        _exit(result == -1 && policy == policy_before && after.sched_priority == before.sched_priority ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(mach_dump_realtime_constraints, a_thread_without_the_policy_logs_the_error_line)
{
    log_session log;
    on_thread([] { mach_dump_realtime_constraints("plain"); });
    on_thread([] { mach_dump_realtime_constraints(nullptr); });
    EXPECT_EQ(log.finish(), (std::vector<log_line>{kNoPolicy, kNoPolicy}));
}

// Constraints belong to the thread that asked for them.
TEST(mach_dump_realtime_constraints, reports_only_the_calling_threads_constraints)
{
    log_session log;
    int result = -1;
    on_thread([&] {
        result = mach_set_realtime(1000000, 500000, 1000000);
        on_thread([] { mach_dump_realtime_constraints("child"); });
    });
    EXPECT_EQ(log.finish(), std::vector<log_line>{kNoPolicy});
    (void)result;
}

} // namespace
