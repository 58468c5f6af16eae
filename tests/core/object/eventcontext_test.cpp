/*
 * Checks the per-thread stack of event contexts: begin pushes a record linked to the previous one
 * through ec_previous, and end pops the newest. Records come from a shared pool of 256 slots and
 * then from the heap, so each test has to end all it began, or the later counts of used slots
 * would be off.
 */
#include "core/object/eventcontext.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

extern "C" t_eventcontext g_eventcontextpool[256];

namespace {

// Summing ec_inuse gives a count because a used slot is expected to hold 1 and a free one 0.
long pool_in_use()
{
    long n = 0;
    for (const t_eventcontext &ec : g_eventcontextpool)
        n += ec.ec_inuse;
    return n;
}

TEST(EventContext, nested_contexts_end_in_reverse_with_consecutive_ids)
{
    ASSERT_EQ(eventcontext_get(), nullptr);
    int a = 0, b = 0;
    t_eventcontext *outer = eventcontext_begin(EVENTCONTEXT_CLASS_UI, 256, 0, nullptr);
    // The int addresses serve as distinct pointers to compare; no object stands behind them.
    t_eventcontext *middle = eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 3, reinterpret_cast<t_object *>(&a));
    t_eventcontext *inner = eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, reinterpret_cast<t_object *>(&b));
    EXPECT_EQ(eventcontext_get(), inner);
    EXPECT_EQ(inner->ec_previous, middle);
    EXPECT_EQ(middle->ec_previous, outer);
    EXPECT_EQ(outer->ec_previous, nullptr);
    EXPECT_EQ(middle->ec_id, outer->ec_id + 1);
    EXPECT_EQ(inner->ec_id, middle->ec_id + 1);
    EXPECT_EQ(middle->ec_class, EVENTCONTEXT_CLASS_SCHEDULER);
    EXPECT_EQ(middle->ec_flags, 3);
    EXPECT_EQ(middle->ec_object, reinterpret_cast<t_object *>(&a));
    EXPECT_EQ(outer->ec_variant, 256);
    EXPECT_EQ(eventcontext_insideclass(EVENTCONTEXT_CLASS_SCHEDULER), 1);
    EXPECT_EQ(eventcontext_insideclass(EVENTCONTEXT_CLASS_LOADING), 0);
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), middle);
    eventcontext_end_checked();
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
    EXPECT_EQ(eventcontext_insideclass(EVENTCONTEXT_CLASS_UI), 0);
    EXPECT_EQ(pool_in_use(), 0);
}

TEST(EventContext, beyond_the_pool_records_come_from_the_heap)
{
    std::vector<t_eventcontext *> opened;
    for (int i = 0; i < 300; ++i)
        opened.push_back(eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, 1024, 0, nullptr));
    EXPECT_EQ(pool_in_use(), 256);
    // Heap records are told by ec_inuse being 0: 300 opened less 256 pool slots leaves 44.
    long heap = 0;
    for (t_eventcontext *ec : opened)
        heap += ec->ec_inuse == 0;
    EXPECT_EQ(heap, 44);
    for (int i = 0; i < 300; ++i)
        eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
    EXPECT_EQ(pool_in_use(), 0);
}

TEST(EventContext, each_thread_has_its_own_stack_and_set_swaps_it)
{
    t_eventcontext *mine = eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, nullptr);
    // Starting from a non-null value shows that the null seen later came from the other thread.
    t_eventcontext *seen = mine;
    std::thread([&] { seen = eventcontext_get(); }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(eventcontext_set(nullptr), mine);
    EXPECT_EQ(eventcontext_get(), nullptr);
    // The context has to be put back before the end call, which works on the current one.
    EXPECT_EQ(eventcontext_set(mine), nullptr);
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
}

} // namespace
