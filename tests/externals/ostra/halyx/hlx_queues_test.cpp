// The queues: first in first out under many producers, the priority heap,
// and the ring of reusable objects.
#include "hlx_log.h"
#include "hlx_queues.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Checks the three queues on a freshly started library. Four threads push numbered items through
// the concurrent queue while the test thread pops and checks each producer's order. The priority
// queue is drained and must yield rising priorities, and the reuse queue is emptied, refilled and
// overfilled. Small integers travel as pointers in places, so values are shifted to keep them from
// being null, which Pop returns when it has nothing.
struct hlx_queues : testing::Test {
    void SetUp() override { HLXInitialize(); }
    void TearDown() override { HLXTerminate(); }
};

TEST_F(hlx_queues, fifo_keeps_each_producers_order)
{
    HLXConcurrentQueue *queue = HLXConcurrentQueue_Create();
    EXPECT_TRUE(HLXConcurrentQueue_IsEmpty(queue));
    EXPECT_EQ(HLXConcurrentQueue_Pop(queue, 1000), nullptr);
    constexpr intptr_t per = 20000;
    std::vector<std::thread> producers;
    for (intptr_t p = 0; p < 4; ++p)
        producers.emplace_back([=] {
            // Counting starts at 1 because producer 0's item 0 would be a null pointer. Producer
            // 2's item 5 travels as 0x200000005, which needs 64-bit pointers.
            for (intptr_t i = 1; i <= per; ++i)
                HLXConcurrentQueue_Push(queue, reinterpret_cast<void *>(p << 32 | i));
        });
    std::vector<intptr_t> last(4, 0);
    intptr_t got = 0;
    while (got < 4 * per) {
        void *item = HLXConcurrentQueue_Pop(queue, 1000000);
        // Null means nothing arrived within the wait, so the producers may merely be slow.
        if (!item)
            continue;
        const intptr_t v = reinterpret_cast<intptr_t>(item);
        const intptr_t p = v >> 32, i = v & 0xffffffff;
        ASSERT_EQ(i, last[p] + 1) << "producer " << p;
        last[p] = i;
        ++got;
    }
    for (auto &t : producers)
        t.join();
    EXPECT_TRUE(HLXConcurrentQueue_IsEmpty(queue));
    HLXConcurrentQueue_Free(queue);
}

TEST_F(hlx_queues, priority_queue_gives_the_smallest_first)
{
    HLXConcurrentPriorityQueue *queue = HLXConcurrentPriorityQueue_Create();
    int items[3] = {5, 1, 3};
    for (int &i : items)
        HLXConcurrentPriorityQueue_Push(queue, &i, i);
    std::vector<int> out;
    while (void *item = HLXConcurrentPriorityQueue_Pop(queue, 1000))
        out.push_back(*static_cast<int *>(item));
    EXPECT_EQ(out, (std::vector<int>{1, 3, 5}));
    EXPECT_TRUE(HLXConcurrentPriorityQueue_IsEmpty(queue));

    // Past its first capacity of 16, in order.
    std::vector<intptr_t> pushed;
    // 101 is prime, so the 100 priorities all differ and the strict comparison below holds; i = 3
    // gets 111 % 101 = 10.
    for (intptr_t i = 0; i < 100; ++i)
        HLXConcurrentPriorityQueue_Push(queue, reinterpret_cast<void *>(i + 1), (i * 37) % 101);
    intptr_t previous = -1;
    for (int i = 0; i < 100; ++i) {
        const intptr_t v = reinterpret_cast<intptr_t>(HLXConcurrentPriorityQueue_Pop(queue, 1000)) - 1;
        const intptr_t priority = (v * 37) % 101;
        EXPECT_GT(priority, previous);
        previous = priority;
    }
    HLXConcurrentPriorityQueue_Free(queue);
}

TEST_F(hlx_queues, reuse_queue_takes_back_all_it_lent)
{
    int made = 0, destroyed = 0;
    HLXReuseQueue *queue = HLXReuseQueue_Create(
        3, [](void *data) -> void * { return new int(++*static_cast<int *>(data)); }, nullptr, &made);
    // Asking for 3 gives 4, and the factory has run for them before the first Dequeue.
    EXPECT_EQ(made, 4) << "a power of two";
    std::vector<void *> taken;
    while (void *o = HLXReuseQueue_Dequeue(queue))
        taken.push_back(o);
    EXPECT_EQ(taken.size(), 4u);
    for (void *o : taken)
        EXPECT_EQ(HLXReuseQueue_Enqueue(queue, o), 0);
    EXPECT_EQ(HLXReuseQueue_Enqueue(queue, taken[0]), -1) << "full";
    // The first object handed back is the first lent again.
    EXPECT_EQ(HLXReuseQueue_Dequeue(queue), taken[0]);
    HLXReuseQueue_Free(queue);
    for (void *o : taken)
        delete static_cast<int *>(o);

    HLXReuseQueue *counted = HLXReuseQueue_Create(
        2, [](void *) -> void * { return nullptr; }, [](void *, void *data) { ++*static_cast<int *>(data); },
        &destroyed);
    HLXReuseQueue_Free(counted);
    // The destructor runs once per slot, even where the factory returned null.
    EXPECT_EQ(destroyed, 2);
}

} // namespace
