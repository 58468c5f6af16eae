#include "core/object/instances/thread_counts.h"

#include "core/containers/dictionary.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct counted {
    t_object ob;
    t_object *inner; // freed from this one's destructor
};

// What each destructor saw, and a hold that keeps a free under way.
std::atomic<int> s_hold{0};
std::atomic<int> s_inside{0};
thread_local std::vector<long> t_seen;

void counted_free(counted *x)
{
    t_seen.push_back(object_freeobject_entercount());
    if (x->inner)
        object_free(x->inner);
    s_inside.fetch_add(1);
    while (s_hold.load())
        std::this_thread::yield();
}

t_class *counted_class()
{
    static t_class *c = [] {
        t_class *k = class_new("freecount_test", nullptr, fn_cast<method>(counted_free), sizeof(counted), nullptr, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

t_object *make(t_object *inner = nullptr)
{
    auto *x = static_cast<counted *>(object_alloc(counted_class()));
    x->inner = inner;
    return &x->ob;
}

class ThreadCountsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

// The count is process-wide: a free under way on another thread counts.
TEST_F(ThreadCountsTest, a_free_on_another_thread_counts_until_it_ends)
{
    EXPECT_EQ(object_freeobject_entercount(), 0);
    s_hold = 1;
    s_inside = 0;
    std::thread worker([] { object_free(make()); });
    while (s_inside.load() == 0)
        std::this_thread::yield();
    EXPECT_EQ(object_freeobject_entercount(), 1);
    s_hold = 0;
    worker.join();
    EXPECT_EQ(object_freeobject_entercount(), 0);
}

// A free from inside a destructor counts twice while both run.
TEST_F(ThreadCountsTest, nested_frees_count_each)
{
    s_hold = 0;
    t_seen.clear();
    object_free(make(make()));
    EXPECT_EQ(t_seen, (std::vector<long>{1, 2}));
    EXPECT_EQ(object_freeobject_entercount(), 0);
}

// Threads that end hand their records to later ones: many short threads
// freeing, some at once, each count their own free and leave the count at 0.
TEST_F(ThreadCountsTest, records_of_ended_threads_serve_later_threads)
{
    s_hold = 0;
    for (int round = 0; round < 20; ++round) {
        std::vector<std::thread> threads;
        std::vector<long> seen(4, -1);
        for (size_t t = 0; t < seen.size(); ++t)
            threads.emplace_back([&seen, t] {
                object_free(make());
                seen[t] = t_seen.empty() ? -1 : t_seen.back();
            });
        for (std::thread &th : threads)
            th.join();
        for (long s : seen) {
            EXPECT_GE(s, 1) << round;
            EXPECT_LE(s, 4) << round;
        }
        EXPECT_EQ(object_freeobject_entercount(), 0) << round;
    }
}

// A dictionary made on a thread that ends and freed on another is counted
// alive until it goes, and made once.
TEST_F(ThreadCountsTest, dictionary_counts_follow_a_dictionary_across_threads)
{
    t_atom_long alive = dictionary_instance_count();
    t_atom_long made = dictionary_cumulative_instance_count();
    t_dictionary *d = nullptr;
    std::thread([&d] { d = dictionary_new(); }).join();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dictionary_instance_count(), alive + 1);
    EXPECT_EQ(dictionary_cumulative_instance_count(), made + 1);
    object_free(d);
    EXPECT_EQ(dictionary_instance_count(), alive);
    EXPECT_EQ(dictionary_cumulative_instance_count(), made + 1);
}

}
