#include "core/sched/timing/sched_triggers.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/qelem.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/systimer.h"
#include "support/kernel_fixture.h"
#include "zov/clock.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

int s_runs = 0;
int s_retriggers = 0;
double s_service_end = 0;
t_atom_long s_ec_class = -1;
t_object *s_ec_object = reinterpret_cast<t_object *>(1);
sched_trigger_handler *s_current = nullptr;

void service()
{
    ++s_runs;
    if (t_eventcontext *ec = eventcontext_get()) {
        s_ec_class = ec->ec_class;
        s_ec_object = ec->ec_object;
    }
    for (; s_retriggers > 0; --s_retriggers)
        s_current->trigger();
    s_service_end = steadyclock_gettime();
}

std::atomic<int> s_wakes{0};

void count_wake(void *context)
{
    EXPECT_EQ(context, &s_wakes);
    ++s_wakes;
}

class TriggerHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_runs = 0;
        s_retriggers = 0;
        s_wakes = 0;
        s_current = nullptr;
    }

    // Runs whatever is due now, as a main loop would.
    static bool run_now(sched_trigger_handler &h) { return h.run_if_due(steadyclock_gettime()); }
};

TEST_F(TriggerHandler, coalesces_a_burst_from_several_threads_into_one_run)
{
    sched_trigger_handler h(service, 2.0);
    h.set_waker(count_wake, &s_wakes);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                h.trigger();
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(s_wakes, 1);
    EXPECT_TRUE(run_now(h));
    EXPECT_FALSE(run_now(h));
    EXPECT_EQ(s_runs, 1);
    EXPECT_EQ(h.due(), sched_trigger_handler::kNever);
}

TEST_F(TriggerHandler, a_trigger_during_a_run_brings_one_more_run_an_interval_later)
{
    sched_trigger_handler h(service, 50.0);
    s_current = &h;
    s_retriggers = 3;
    h.trigger();
    ASSERT_TRUE(run_now(h));
    double after = steadyclock_gettime();
    double due = h.due();
    EXPECT_GE(due, s_service_end + 50.0);
    EXPECT_LE(due, after + 50.0);
    EXPECT_FALSE(h.run_if_due(due - 1.0));
    EXPECT_TRUE(h.run_if_due(due));
    EXPECT_EQ(s_runs, 2);
    EXPECT_FALSE(h.run_if_due(due + 1000.0));
}

TEST_F(TriggerHandler, waits_what_is_left_of_the_interval)
{
    struct row {
        const char *name;
        double interval;
        int gap_ms; // from the end of a run to the trigger, at least
    };
    const row rows[] = {
        {"interval 0: at once", 0.0, 3},
        {"interval 10, 3 ms after a run", 10.0, 3},
        {"interval 100, right after a run", 100.0, 0},
        {"passed interval: at once", 2.0, 5},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        sched_trigger_handler h(service, r.interval);
        h.trigger();
        ASSERT_TRUE(run_now(h));
        double after = steadyclock_gettime();
        std::this_thread::sleep_for(std::chrono::milliseconds(r.gap_ms));
        double before = steadyclock_gettime();
        h.trigger();
        double wait = h.due() - before;
        // What is left of the interval since the end of the run, whatever the
        // sleep took, in whole milliseconds; a millisecond or less is no wait.
        auto whole = [](double w) { return w > 1.0 ? std::floor(w) : 0.0; };
        EXPECT_GE(wait, whole(s_service_end + r.interval - before) - 1.0);
        EXPECT_LE(wait, whole(after + r.interval - before) + 0.5);
    }
}

TEST_F(TriggerHandler, runs_only_when_armed_and_due)
{
    sched_trigger_handler h(service, 1000.0);
    EXPECT_FALSE(run_now(h));
    h.trigger();
    ASSERT_TRUE(run_now(h));
    h.trigger(); // now inside the interval
    EXPECT_FALSE(run_now(h));
    EXPECT_EQ(s_runs, 1);
    h.reset();
    EXPECT_EQ(h.due(), sched_trigger_handler::kNever);
    h.trigger(); // the last run is forgotten: due at once
    EXPECT_TRUE(run_now(h));
}

TEST_F(TriggerHandler, runs_in_a_user_interface_event_context)
{
    sched_trigger_handler h(service, 2.0);
    h.trigger();
    ASSERT_TRUE(run_now(h));
    EXPECT_EQ(s_ec_class, EVENTCONTEXT_CLASS_UI);
    EXPECT_EQ(s_ec_object, nullptr);
}

TEST_F(TriggerHandler, wakes_once_per_armed_run)
{
    sched_trigger_handler h(service, 0.0);
    h.set_waker(count_wake, &s_wakes);
    h.trigger();
    h.trigger();
    EXPECT_EQ(s_wakes, 1);
    ASSERT_TRUE(run_now(h));
    h.trigger();
    EXPECT_EQ(s_wakes, 2);
}

// The kernel's three handlers, driven by the scheduler's own requests.
class KernelTriggers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    void SetUp() override
    {
        // The poll handler's skip under overdrive needs no timer thread polling.
        systimer_stop();
        sched_triggers_install(count_wake, &s_wakes);
        s_wakes = 0;
        s_fired = 0;
        s_deferred = 0;
    }

    void TearDown() override
    {
        std::atomic_ref<char>(g_zov_preempt).store(0);
        sched_triggers_uninstall();
        sched_dequeue();
        sysqelem_dequeue();
        systimer_start();
    }

    // Runs the due handlers until none is armed.
    static void serve()
    {
        for (int i = 0; i < 200 && sched_triggers_nextdue() != sched_trigger_handler::kNever; ++i) {
            sched_triggers_rundue(steadyclock_gettime());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static void fired(void *) { ++s_fired; }
    static void *deferred(void *, t_symbol *, long, t_atom *)
    {
        ++s_deferred;
        return nullptr;
    }

    static int s_fired;
    static int s_deferred;
};

int KernelTriggers::s_fired = 0;
int KernelTriggers::s_deferred = 0;

TEST_F(KernelTriggers, queue_requests_reach_their_services)
{
    struct row {
        const char *name;
        void *(*defer_fn)(void *, method, t_symbol *, short, t_atom *);
    };
    const row rows[] = {{"main-thread queue", defer_low}, {"display queue", defer_sys_low}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_deferred = 0;
        s_wakes = 0;
        std::thread([&] { r.defer_fn(nullptr, fn_cast<method>(deferred), gensym("x"), 0, nullptr); }).join();
        EXPECT_EQ(s_wakes, 1);
        serve();
        EXPECT_EQ(s_deferred, 1);
    }
}

TEST_F(KernelTriggers, poll_handler_polls_unless_overdrive_is_on)
{
    struct row {
        const char *name;
        char overdrive;
        int fired;
    };
    const row rows[] = {{"overdrive off", 0, 1}, {"overdrive on", 1, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_fired = 0;
        t_clock *c = clock_new(nullptr, fn_cast<method>(fired));
        clock_fdelay(c, -1);
        std::atomic_ref<char>(g_zov_preempt).store(r.overdrive);
        sched_triggers_poll();
        serve();
        EXPECT_EQ(s_fired, r.fired);
        object_free(c);
    }
}

TEST_F(KernelTriggers, requests_are_dropped_once_uninstalled)
{
    sched_triggers_uninstall();
    s_wakes = 0;
    std::thread([] { defer_low(nullptr, fn_cast<method>(deferred), gensym("x"), 0, nullptr); }).join();
    EXPECT_EQ(s_wakes, 0);
    EXPECT_EQ(sched_triggers_nextdue(), sched_trigger_handler::kNever);
    sched_dequeue();
    EXPECT_EQ(s_deferred, 1);
}

} // namespace
