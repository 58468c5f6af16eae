/*
 * Exercises the stack of event contexts that each thread has and the 256-record pool that the
 * threads share. Beginning a context links a record to the one before it through ec_previous, and
 * ending it pops the record and gives it back. When the pool is used up, records come from the
 * heap, and a caller can also supply a record from its own frame. The pool and the id counter are
 * global, so a test has to end what it began: several tests start by asserting an empty pool or
 * stack.
 */
#include "core/object/messages/eventcontext.h"

#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

// Sums ec_inuse, which gives the number of taken records as long as a taken one holds 1 and a free
// one 0. It takes no lock, so the total means something only while no other thread begins or ends
// a context.
long pool_in_use()
{
    long n = 0;
    for (const t_eventcontext &ec : g_eventcontextpool)
        n += ec.ec_inuse;
    return n;
}

// Tells pool records from heap records by address. The bound has to match the pool's length, or
// the counts of 256 and 56 in the tests below would come out wrong.
bool in_pool(const t_eventcontext *ec)
{
    return ec >= g_eventcontextpool && ec < g_eventcontextpool + 256;
}

// Turns the address of an int into a distinct, non-null object pointer. No t_object lives there,
// so the result may be compared but never dereferenced.
t_object *fake_object(int &tag)
{
    return reinterpret_cast<t_object *>(&tag);
}

TEST(EventContext, nested_contexts_end_in_reverse_with_consecutive_ids)
{
    ASSERT_EQ(eventcontext_get(), nullptr);
    int a = 0, b = 0;
    // The three contexts differ in class, variant, flags and object, so a value stored in the
    // wrong field or record shows up in the checks.
    t_eventcontext *outer = eventcontext_begin(EVENTCONTEXT_CLASS_UI, 256, 0, nullptr);
    t_eventcontext *middle = eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 3, fake_object(a));
    t_eventcontext *inner = eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 7, 0, fake_object(b));
    EXPECT_EQ(eventcontext_get(), inner);
    EXPECT_EQ(inner->ec_previous, middle);
    EXPECT_EQ(middle->ec_previous, outer);
    EXPECT_EQ(outer->ec_previous, nullptr);
    // Ids are compared with one another and not with fixed numbers, because contexts begun by
    // earlier tests in the process have already used some up.
    EXPECT_GT(outer->ec_id, 0);
    EXPECT_EQ(middle->ec_id, outer->ec_id + 1);
    EXPECT_EQ(inner->ec_id, middle->ec_id + 1);
    EXPECT_EQ(middle->ec_class, EVENTCONTEXT_CLASS_SCHEDULER);
    EXPECT_EQ(middle->ec_flags, 3);
    EXPECT_EQ(middle->ec_object, fake_object(a));
    EXPECT_EQ(inner->ec_variant, 7);
    EXPECT_EQ(outer->ec_variant, 256);
    EXPECT_EQ(pool_in_use(), 3);

    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), middle);
    EXPECT_EQ(pool_in_use(), 2);
    eventcontext_end_checked();
    EXPECT_EQ(eventcontext_get(), outer);
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
    EXPECT_EQ(pool_in_use(), 0);

    // Ending with nothing open leaves nothing open.
    eventcontext_end();
    eventcontext_end_checked();
    EXPECT_EQ(eventcontext_get(), nullptr);

    // A new context after the old ones takes the next number.
    t_eventcontext *next = eventcontext_begin(EVENTCONTEXT_CLASS_MIDI, 0, 0, nullptr);
    // Reads inner's record after its context has ended. The pool's memory outlives the context,
    // but the check relies on the new context not having taken that same record.
    EXPECT_EQ(next->ec_id, inner->ec_id + 1);
    eventcontext_end();
}

TEST(EventContext, insideclass_looks_through_the_whole_stack)
{
    struct row {
        const char *what;
        std::vector<t_atom_long> stack; // outermost first
        t_atom_long asked;
        long expected;
    };
    // The rows that ask for class 0 check that running off the end of the stack is not mistaken
    // for a match, both with no context open and with two others open.
    const row rows[] = {
        {"no context", {}, EVENTCONTEXT_CLASS_UNKNOWN, 0},
        {"clock callback", {EVENTCONTEXT_CLASS_SCHEDULER}, EVENTCONTEXT_CLASS_SCHEDULER, 1},
        {"menu command", {EVENTCONTEXT_CLASS_UI}, EVENTCONTEXT_CLASS_SCHEDULER, 0},
        {"clock under a queue element", {EVENTCONTEXT_CLASS_QUEUE, EVENTCONTEXT_CLASS_SCHEDULER},
         EVENTCONTEXT_CLASS_QUEUE, 1},
        {"debugger hold below loading",
         {EVENTCONTEXT_CLASS_DEBUGGER, EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_CLASS_LOADING},
         EVENTCONTEXT_CLASS_DEBUGGER, 1},
        {"class 0 asked, absent", {EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_CLASS_MIDI}, EVENTCONTEXT_CLASS_UNKNOWN, 0},
    };
    for (const row &r : rows) {
        // Opening in list order makes the last entry the current context, so finding the first
        // entry means following ec_previous to the bottom.
        for (t_atom_long c : r.stack)
            eventcontext_begin(c, 0, 0, nullptr);
        EXPECT_EQ(eventcontext_insideclass(r.asked), r.expected) << r.what;
        for (size_t i = 0; i < r.stack.size(); ++i)
            eventcontext_end();
        ASSERT_EQ(eventcontext_get(), nullptr) << r.what;
    }
}

TEST(EventContext, a_frame_record_opens_like_a_pooled_one_and_survives_an_early_end)
{
    ASSERT_EQ(eventcontext_get(), nullptr);
    int tag = 0;
    t_eventcontext *outer = eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, nullptr);
    // Lives in this function's frame and is left uninitialised here; eventcontext_open has to fill
    // it in before the stack can use it.
    t_eventcontext frame;
    eventcontext_open(&frame, EVENTCONTEXT_CLASS_SCHEDULER, fake_object(tag));
    EXPECT_EQ(eventcontext_get(), &frame);
    EXPECT_EQ(frame.ec_previous, outer);
    EXPECT_EQ(frame.ec_id, outer->ec_id + 1);
    EXPECT_EQ(eventcontext_insideclass(EVENTCONTEXT_CLASS_SCHEDULER), 1);
    // The one pool record is outer's; the frame record takes none.
    EXPECT_EQ(pool_in_use(), 1);

    // An event that ends its own context leaves the record to its frame:
    // it is neither freed nor put in the pool, and closing restores the
    // opener's context all the same.
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), outer);
    eventcontext_close(&frame);
    EXPECT_EQ(eventcontext_get(), outer);
    EXPECT_EQ(pool_in_use(), 1);

    // The same frame record can be opened again once closed. This time no early end has popped it,
    // so the close itself has to restore outer.
    eventcontext_open(&frame, EVENTCONTEXT_CLASS_SCHEDULER, nullptr);
    eventcontext_close(&frame);
    EXPECT_EQ(eventcontext_get(), outer);
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
    EXPECT_EQ(pool_in_use(), 0);
}

TEST(EventContext, beyond_the_pool_records_come_from_the_heap)
{
    ASSERT_EQ(pool_in_use(), 0);
    std::vector<t_eventcontext *> opened;
    // 300 contexts overrun the 256 pool records by 44. Storing i in the flags lets the loop below
    // check that each heap record kept its own value.
    for (int i = 0; i < 300; ++i)
        opened.push_back(eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, 1024, i, nullptr));
    EXPECT_EQ(pool_in_use(), 256);
    long from_pool = std::count_if(opened.begin(), opened.end(), in_pool);
    EXPECT_EQ(from_pool, 256);
    for (int i = 256; i < 300; ++i) {
        EXPECT_FALSE(in_pool(opened[i])) << i;
        // ec_inuse marks pool records only, so an open heap record still reads 0.
        EXPECT_EQ(opened[i]->ec_inuse, 0) << i;
        EXPECT_EQ(opened[i]->ec_flags, i);
    }
    for (int i = 1; i < 300; ++i)
        EXPECT_EQ(opened[i]->ec_previous, opened[i - 1]) << i;
    for (int i = 299; i >= 0; --i) {
        ASSERT_EQ(eventcontext_get(), opened[i]);
        eventcontext_end();
    }
    EXPECT_EQ(eventcontext_get(), nullptr);
    EXPECT_EQ(pool_in_use(), 0);
}

TEST(EventContext, the_pool_is_shared_by_all_threads)
{
    ASSERT_EQ(pool_in_use(), 0);
    // The two promises fix the order: held says the other thread has taken its 200 records,
    // release lets it give them back. Without them the counts below would depend on timing.
    std::promise<void> held, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread holder([&] {
        for (int i = 0; i < 200; ++i)
            eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, nullptr);
        held.set_value();
        released.wait();
        // The holder has to end these itself, because ending a context works on the calling
        // thread's stack.
        for (int i = 0; i < 200; ++i)
            eventcontext_end();
    });
    held.get_future().wait();

    std::vector<t_eventcontext *> mine;
    for (int i = 0; i < 100; ++i)
        mine.push_back(eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, nullptr));
    // With 200 of 256 records held elsewhere, 56 remain for these 100 contexts and the other 44
    // come from the heap.
    EXPECT_EQ(std::count_if(mine.begin(), mine.end(), in_pool), 56);
    EXPECT_EQ(pool_in_use(), 256);
    // The holder's 200 open contexts are not linked below this one: the pool is shared, the stacks
    // are not.
    EXPECT_EQ(mine.front()->ec_previous, nullptr);
    for (int i = 0; i < 100; ++i)
        eventcontext_end();

    release.set_value();
    holder.join();
    EXPECT_EQ(pool_in_use(), 0);
}

// Lets eight threads begin and end contexts at once and checks that none sees another's values. At
// most 8 times 3, so 24, records are open together, which keeps the work inside the pool and makes
// the threads reuse its records over and over.
TEST(EventContext, each_thread_keeps_its_own_stack_under_contention)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<long> faults{0};
    // Sized before the threads start, and thread t appends only to ids[t], so the lists need no
    // lock.
    std::vector<std::vector<t_atom_long>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            int tag = 0;
            for (int round = 0; round < kRounds; ++round) {
                // Rounds 0, 1, 2 and 3 give depths 1, 2, 3 and 1.
                int depth = 1 + round % 3;
                for (int d = 0; d < depth; ++d) {
                    t_eventcontext *ec = eventcontext_begin(d, round, t, fake_object(tag));
                    ids[t].push_back(ec->ec_id);
                }
                // Every record of this thread's stack still holds what this
                // thread wrote into it.
                int seen = 0;
                // The walk goes from the innermost record outwards while the classes were given
                // from the outermost inwards, so at depth 3 the values 0, 1 and 2 of seen must
                // meet classes 2, 1 and 0.
                for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous, ++seen)
                    if (ec->ec_flags != t || ec->ec_variant != round || ec->ec_object != fake_object(tag) ||
                        ec->ec_class != depth - 1 - seen)
                        ++faults;
                if (seen != depth)
                    ++faults;
                for (int d = 0; d < depth; ++d)
                    eventcontext_end();
                if (eventcontext_get())
                    ++faults;
            }
        });
    }
    for (std::thread &th : threads)
        th.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(pool_in_use(), 0);

    std::vector<t_atom_long> all;
    for (const auto &v : ids)
        all.insert(all.end(), v.begin(), v.end());
    // Sorting puts equal numbers next to each other, so adjacent_find catches an id that two
    // threads both received.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an event number was given twice";
}

TEST(EventContext, set_swaps_the_current_record_of_the_calling_thread_only)
{
    t_eventcontext *mine = eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, nullptr);
    // Starts as mine so that the null found afterwards must have been written by the other thread.
    t_eventcontext *seen = mine;
    std::thread([&] { seen = eventcontext_get(); }).join();
    EXPECT_EQ(seen, nullptr);

    EXPECT_EQ(eventcontext_set(nullptr), mine);
    EXPECT_EQ(eventcontext_get(), nullptr);
    EXPECT_EQ(eventcontext_insideclass(EVENTCONTEXT_CLASS_UI), 0);
    // Neither record is touched: the swapped-out one stays taken.
    EXPECT_EQ(mine->ec_inuse, 1);
    // Putting the record back lets the end below pop it and return it to the pool.
    EXPECT_EQ(eventcontext_set(mine), nullptr);
    EXPECT_EQ(eventcontext_get(), mine);
    eventcontext_end();
    EXPECT_EQ(eventcontext_get(), nullptr);
    EXPECT_EQ(pool_in_use(), 0);
}

TEST(EventContext, startup_clears_the_pool_but_keeps_the_callers_stack)
{
    ASSERT_EQ(pool_in_use(), 0);
    // A thread of its own starts with an empty stack, so early is the bottom record and the test
    // thread's stack stays out of it.
    std::thread([] {
        t_eventcontext *early = eventcontext_begin(EVENTCONTEXT_CLASS_STARTUP, 0, 0, nullptr);
        // A record left taken by nobody.
        g_eventcontextpool[200].ec_inuse = 1;
        g_eventcontextpool[200].ec_class = 5;

        eventcontext_startup();
        t_eventcontext *startup = eventcontext_get();
        ASSERT_NE(startup, nullptr);
        EXPECT_EQ(startup->ec_class, EVENTCONTEXT_CLASS_STARTUP);
        EXPECT_EQ(startup->ec_variant, 0);
        EXPECT_EQ(startup->ec_flags, 0);
        EXPECT_EQ(startup->ec_object, nullptr);
        EXPECT_EQ(startup->ec_previous, early);
        EXPECT_EQ(early->ec_inuse, 1);
        EXPECT_EQ(g_eventcontextpool[200].ec_inuse, 0);
        EXPECT_EQ(g_eventcontextpool[200].ec_class, 0);
        // early and the start-up record; the abandoned record 200 no longer counts.
        EXPECT_EQ(pool_in_use(), 2);

        // Only the start-up record itself is ended, and only once.
        t_eventcontext *later = eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, nullptr);
        // Refused while later is on top: the start-up context can be ended only when it is the
        // current one.
        EXPECT_EQ(eventcontext_startup_end(), 0);
        EXPECT_EQ(eventcontext_get(), later);
        eventcontext_end();
        EXPECT_EQ(eventcontext_startup_end(), 1);
        EXPECT_EQ(eventcontext_get(), early);
        // early also has the start-up class, yet it must stay open, so matching on the class alone
        // would not be enough.
        EXPECT_EQ(eventcontext_startup_end(), 0);
        EXPECT_EQ(eventcontext_get(), early);
        eventcontext_end();
    }).join();
    EXPECT_EQ(pool_in_use(), 0);
}

struct plain_ob {
    t_object ob;
};

t_class *plain_class()
{
    // The static initialiser runs once, so the class is made and registered a single time however
    // often it is asked for.
    static t_class *c = [] {
        t_class *k = class_new("eventcontext_test_plain", nullptr, nullptr, sizeof(plain_ob), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST(EventContext, freeing_an_object_clears_it_from_the_freeing_threads_records)
{
    zov_test::kernel_init();
    auto *x = static_cast<t_object *>(object_alloc(plain_class()));
    auto *other = static_cast<t_object *>(object_alloc(plain_class()));
    ASSERT_NE(x, nullptr);

    // opened makes sure the other thread has a context on x before x is freed, and freed holds
    // back its reading until afterwards.
    std::promise<void> opened, freed;
    std::shared_future<void> was_freed = freed.get_future().share();
    t_object *seen_elsewhere = nullptr;
    std::thread elsewhere([&] {
        eventcontext_begin(EVENTCONTEXT_CLASS_MIDI, 0, 0, x);
        opened.set_value();
        was_freed.wait();
        seen_elsewhere = eventcontext_get()->ec_object;
        eventcontext_end();
    });
    opened.get_future().wait();

    t_eventcontext *outer = eventcontext_begin(EVENTCONTEXT_CLASS_SCHEDULER, 0, 0, x);
    t_eventcontext *middle = eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, other);
    t_eventcontext *inner = eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, x);
    // The records of this thread that name x are cleared at whatever depth they lie, here the
    // outermost and the innermost, while middle keeps its other object.
    object_free(x);
    EXPECT_EQ(outer->ec_object, nullptr);
    EXPECT_EQ(middle->ec_object, other);
    EXPECT_EQ(inner->ec_object, nullptr);
    EXPECT_EQ(eventcontext_get(), inner);
    freed.set_value();
    // The join orders the write to seen_elsewhere before the comparison below. x is already freed
    // there, so its address is compared and not followed.
    elsewhere.join();
    // Another thread's records are its own business.
    EXPECT_EQ(seen_elsewhere, x);

    eventcontext_end();
    eventcontext_end();
    eventcontext_end();
    object_free(other);
    EXPECT_EQ(pool_in_use(), 0);
}

} // namespace
