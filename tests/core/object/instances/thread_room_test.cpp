#include "core/object/instances/thread_room.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace {

struct table {
    intptr_t words[100];
};

thread_local table *t_table = nullptr;
thread_local table *t_other = nullptr;

TEST(ThreadRoom, each_thread_gets_its_own_zeroed_table_in_its_slot)
{
    table *mine = thread_room_make(t_table);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(t_table, mine);
    for (intptr_t w : mine->words)
        EXPECT_EQ(w, 0);
    mine->words[0] = 7;
    table *other = thread_room_make(t_other);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, mine);

    table *theirs = nullptr;
    intptr_t first = -1;
    std::thread([&] {
        theirs = thread_room_make(t_table);
        first = theirs ? theirs->words[0] : -1;
    }).join();
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(mine->words[0], 7);
}

// What a per-thread record made before the thread's first table sees as
// it is destroyed, after the tables were freed.
struct at_end {
    bool *slot_null_out = nullptr;
    bool *made_out = nullptr;
    ~at_end()
    {
        *slot_null_out = t_table == nullptr;
        *made_out = thread_room_make(t_other) != nullptr;
    }
};

thread_local at_end t_end;

// A table asked for once the thread is ending is not made: nothing would
// free it.
TEST(ThreadRoom, tables_are_freed_at_the_threads_end_and_none_is_made_after)
{
    bool slot_null = false, made = true;
    std::thread([&] {
        t_end.slot_null_out = &slot_null;
        t_end.made_out = &made;
        ASSERT_NE(thread_room_make(t_table), nullptr);
    }).join();
    EXPECT_TRUE(slot_null);
    EXPECT_FALSE(made);
}

} // namespace
