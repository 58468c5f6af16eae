// The parameter queue: one block of 511 waiting calls, the next dropped;
// calls run in order, those queued while it flushes too; calls that never
// ran are destroyed without running; a call runs only with its own type.
#include "kel/queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using orv::kel::list;
using orv::kel::queue;

TEST(kel_queue, holds_511_calls_and_drops_the_next_until_flushed)
{
    queue q;
    std::vector<int> ran;
    const orv::kel::setter<int32_t> record = [&ran](int32_t v) { ran.push_back(v); };
    for (int i = 0; i < 512; ++i)
        q.enqueue<int32_t>(record, i);
    EXPECT_EQ(q.waiting(), 511u);
    q.flush();
    ASSERT_EQ(ran.size(), 511u);
    for (int i = 0; i < 511; ++i)
        EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    q.enqueue<int32_t>(record, 1000);
    q.flush();
    EXPECT_EQ(ran.back(), 1000);
}

TEST(kel_queue, a_flush_runs_the_calls_queued_while_it_runs)
{
    queue q;
    std::vector<std::string> ran;
    const orv::kel::setter<bool> second = [&ran](bool v) { ran.push_back(v ? "second true" : "second false"); };
    const orv::kel::setter<int32_t> first = [&](int32_t v) {
        ran.push_back("first " + std::to_string(v));
        q.enqueue<bool>(second, true);
    };
    const orv::kel::list_setter lists = [&ran](const list &v) { ran.push_back("list " + std::to_string(v.size())); };
    q.enqueue<int32_t>(first, 7);
    q.enqueue<list>(lists, list{1.0, 2.0});
    q.flush();
    EXPECT_EQ(ran, (std::vector<std::string>{"first 7", "list 2", "second true"}));
}

TEST(kel_queue, calls_left_waiting_are_destroyed_without_running)
{
    auto alive = std::make_shared<int>(0);
    bool ran = false;
    {
        queue q;
        const orv::kel::setter<double> hold = [alive, &ran](double) { ran = true; };
        q.enqueue<double>(hold, 1.0);
        EXPECT_EQ(alive.use_count(), 3);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(alive.use_count(), 1);
}

TEST(kel_queue, a_call_whose_setter_and_value_differ_does_nothing)
{
    bool ran = false;
    orv::kel::detail::callable c{orv::kel::setter<bool>([&ran](bool) { ran = true; }), 3.5};
    c();
    EXPECT_FALSE(ran);
    c.v = true;
    c();
    EXPECT_TRUE(ran);
}

} // namespace
