/*
 * Checks that trigger requests, from whatever thread, become runs of a service function on the
 * message thread, merged and spaced by the rule's interval. The rule holds the function and the
 * interval, and a MainThreadEventHandler built on it serves its requests. The service is a plain
 * function, so it reaches the running test through s_log and writes its start and end times there.
 * Nothing runs until a test turns the message loop, so each test triggers first, then pumps and
 * counts the starts.
 */
#include "app/shell/main_thread_event_handler.h"

#include "support/kernel_fixture.h"
#include "zov/eventcontext.h"
#include "zov/utils.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

struct service_log {
    std::vector<double> starts, ends;
    int retriggers = 0;
    long ec_class = -1;
    sched_trigger_handler *rule = nullptr;
};

service_log *s_log = nullptr;

// Pending retriggers are made before the end time is noted, so they fall inside the run.
void logged_service()
{
    s_log->starts.push_back(steadyclock_gettime());
    if (const t_eventcontext *ec = eventcontext_get())
        s_log->ec_class = static_cast<long>(ec->ec_class);
    for (; s_log->retriggers > 0; --s_log->retriggers)
        s_log->rule->trigger();
    s_log->ends.push_back(steadyclock_gettime());
}

class main_thread_event_handler_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        // The dispatch loop may be run only from the message thread, so the test thread takes that
        // role before any test pumps.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }
    static void TearDownTestSuite() { juce::MessageManager::deleteInstance(); }

    void SetUp() override
    {
        // The reset also nulls log.rule, so the pointer has to be set after it.
        log = {};
        log.rule = &rule;
        s_log = &log;
    }
    void TearDown() override { s_log = nullptr; }

    // Lets the message loop run until the condition holds; false when it
    // still does not after a generous while.
    static bool pump_until(const std::function<bool()> &done)
    {
        // The clock counts milliseconds, so this gives up after ten seconds.
        const double give_up = steadyclock_gettime() + 10000;
        while (!done()) {
            if (steadyclock_gettime() > give_up)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
        return true;
    }
    // Lets the loop run a little, for runs that must not come.
    static void pump_for(double ms)
    {
        const double end = steadyclock_gettime() + ms;
        while (steadyclock_gettime() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    service_log log;
    sched_trigger_handler rule{logged_service, 2.0};
};

TEST_F(main_thread_event_handler_test, triggers_from_several_threads_make_one_run)
{
    MainThreadEventHandler handler(rule);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                handler.triggerEvent();
        });
    // Joining before the loop turns puts all 1000 triggers ahead of the first run, so exactly one
    // run is due.
    for (std::thread &t : threads)
        t.join();
    ASSERT_TRUE(pump_until([&] { return log.starts.size() == 1; }));
    // Ten times the rule's 2 ms interval, enough for a wrong second run to show.
    pump_for(20);
    EXPECT_EQ(log.starts.size(), 1u);
    EXPECT_EQ(log.ec_class, EVENTCONTEXT_CLASS_UI);
}

TEST_F(main_thread_event_handler_test, a_trigger_during_a_run_gives_one_more_run_an_interval_later)
{
    rule.set_interval(10.0);
    MainThreadEventHandler handler(rule);
    log.retriggers = 1;
    // The first run uses up the single retrigger, so two runs are expected; the 30 ms of pumping
    // afterwards would show a third.
    handler.triggerEvent();
    ASSERT_TRUE(pump_until([&] { return log.starts.size() == 2; }));
    pump_for(30);
    EXPECT_EQ(log.starts.size(), 2u);
    // The toolkit's timer may fire early; the run still waits its interval
    // (a timer counts whole milliseconds).
    EXPECT_GE(log.starts[1] - log.ends[0], 9.0);
}

TEST_F(main_thread_event_handler_test, with_interval_zero_every_trigger_runs_at_the_next_turn)
{
    rule.set_interval(0.0);
    MainThreadEventHandler handler(rule);
    // Each trigger waits for its run before the next is made, so they cannot merge.
    for (size_t n = 1; n <= 3; ++n) {
        handler.triggerEvent();
        ASSERT_TRUE(pump_until([&] { return log.starts.size() == n; }));
    }
}

TEST_F(main_thread_event_handler_test, requests_wait_while_no_handler_serves_the_rule)
{
    {
        MainThreadEventHandler handler(rule);
        handler.triggerEvent();
    }
    // Its message arrives after it is gone and finds nobody.
    pump_for(10);
    EXPECT_TRUE(log.starts.empty());
    // Triggers the rule itself while no handler exists; building the next handler must be enough
    // to get it served.
    rule.trigger();
    // The next handler serves what is armed.
    MainThreadEventHandler next(rule);
    ASSERT_TRUE(pump_until([&] { return log.starts.size() == 1; }));
}

}
