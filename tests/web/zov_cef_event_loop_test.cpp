// The message pump against a fake engine host, on the toolkit's message
// loop without a display.
#include "web/zov_cef_event_loop.h"

#include "support/message_loop_wait.h"
#include "web/cef_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// What the fake engine's work does; counts every call and its depth.
struct fake_engine {
    int calls = 0;
    int depth = 0;
    int deepest = 0;
    std::function<void()> during;
};
fake_engine *s_engine = nullptr;

void fake_work()
{
    fake_engine &e = *s_engine;
    ++e.calls;
    ++e.depth;
    e.deepest = std::max(e.deepest, e.depth);
    if (e.during) {
        auto during = std::move(e.during);
        e.during = nullptr;
        during();
    }
    --e.depth;
}

const cef_library_calls s_host = [] {
    cef_library_calls c{};
    c.do_message_loop_work = fake_work;
    return c;
}();

class EventLoopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The pump needs no display.
        unsetenv("DISPLAY");
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }
    static void TearDownTestSuite() { juce::MessageManager::deleteInstance(); }

    void SetUp() override
    {
        s_engine = &engine;
        cef_library_sethost(&s_host);
        handler = dynamic_cast<ZovCefExternalEventLoopHandler *>(ZovCefEventLoopHandler::getInstance());
        ASSERT_TRUE(handler);
    }
    void TearDown() override
    {
        delete handler;
        cef_library_sethost(nullptr);
        s_engine = nullptr;
    }

    // Runs fn on the message loop and waits for it to have run.
    void on_loop(std::function<void()> fn)
    {
        bool done = false;
        juce::MessageManager::callAsync([&] { fn(); done = true; });
        ASSERT_TRUE(zov_test::pump_until([&] { return done; }));
    }

    fake_engine engine;
    ZovCefExternalEventLoopHandler *handler = nullptr;
};

TEST_F(EventLoopTest, the_handler_pumps_externally_and_is_one_per_process)
{
    EXPECT_TRUE(handler->usingExternalMessagePump());
    EXPECT_EQ(ZovCefEventLoopHandler::getInstance(), handler);
    EXPECT_EQ(handler->m_timerIntervalMs, 33);
}

TEST_F(EventLoopTest, immediate_requests_work_on_the_next_turn_never_inside_the_request)
{
    for (int64_t delay : {0, -5}) {
        const int before = engine.calls;
        handler->scheduleMessagePumpWork(delay);
        EXPECT_EQ(engine.calls, before) << delay;
        ASSERT_TRUE(zov_test::pump_until([&] { return engine.calls > before; })) << delay;
        // Every unit of work re-arms the idle timer.
        EXPECT_TRUE(handler->isTimerRunning());
        EXPECT_EQ(handler->getTimerInterval(), 33);
    }
}

TEST_F(EventLoopTest, delayed_requests_start_a_timer_capped_at_the_idle_period)
{
    const struct {
        int64_t delay;
        int interval;
    } cases[] = {{5, 5}, {33, 33}, {100, 33}, {1, 1}};
    for (const auto &c : cases) {
        int interval = -1;
        int calls = -1;
        // The probe is queued right behind the request, before any timer
        // can be due: it sees the request's timer as the request left it.
        on_loop([&] {
            handler->scheduleMessagePumpWork(c.delay);
            juce::MessageManager::callAsync([&] {
                interval = handler->isTimerRunning() ? handler->getTimerInterval() : 0;
                calls = engine.calls;
            });
        });
        ASSERT_TRUE(zov_test::pump_until([&] { return interval != -1; }));
        EXPECT_EQ(interval, c.interval) << c.delay;
        // The timer then does the work.
        ASSERT_TRUE(zov_test::pump_until([&] { return engine.calls > calls; })) << c.delay;
    }
}

TEST_F(EventLoopTest, nested_work_does_nothing_and_the_outer_work_rearms_the_timer)
{
    bool stopped_inside = false;
    engine.during = [&] {
        // A nested loop inside the engine's work fires the timer and runs an
        // immediate request.
        handler->timerCallback();
        handler->handleAsyncUpdate();
        bool ran = false;
        handler->scheduleMessagePumpWork(0);
        juce::MessageManager::callAsync([&] { ran = true; });
        zov_test::pump_until([&] { return ran; });
        stopped_inside = !handler->isTimerRunning();
    };
    handler->scheduleMessagePumpWork(0);
    ASSERT_TRUE(zov_test::pump_until([&] { return engine.calls >= 1 && engine.depth == 0; }));
    EXPECT_EQ(engine.deepest, 1);
    EXPECT_TRUE(stopped_inside);
    EXPECT_TRUE(handler->isTimerRunning());
    EXPECT_EQ(handler->getTimerInterval(), 33);
}

TEST_F(EventLoopTest, idle_work_goes_on_without_requests)
{
    handler->scheduleMessagePumpWork(0);
    ASSERT_TRUE(zov_test::pump_until([&] { return engine.calls >= 1; }));
    EXPECT_TRUE(zov_test::pump_until([&] { return engine.calls >= 4; }));
}

TEST_F(EventLoopTest, a_request_left_when_the_handler_goes_is_dropped)
{
    handler->scheduleMessagePumpWork(0);
    delete handler;
    handler = nullptr;
    EXPECT_EQ(ZovCefEventLoopHandler::current(), nullptr);
    bool ran = false;
    juce::MessageManager::callAsync([&] { ran = true; });
    ASSERT_TRUE(zov_test::pump_until([&] { return ran; }));
    EXPECT_EQ(engine.calls, 0);
}

}
