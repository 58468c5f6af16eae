/*
 * Checks an ordered list of pointers that answers both ways, from position to datum and from datum
 * to position. The fixture's data are made-up addresses that are compared but not dereferenced,
 * and expected orders name them by their index in `data`. Tests edit the map and then call
 * expect_order, which catches a reverse lookup left stale by an insertion, deletion or sort.
 */
#include "support/kernel_fixture.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/indexmap.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class indexmap_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        map = indexmap_new();
        // The addresses are distinct and 16 apart, so sixteen of them share each 256-byte page:
        // data[0] to data[15] start at 0x1000 and data[16] is 0x1100. The page sort below relies
        // on this.
        for (long i = 0; i < 200; ++i)
            data.push_back(reinterpret_cast<void *>(0x1000 + i * 16));
    }
    void TearDown() override { object_free(map); }

    void fill(long n)
    {
        for (long i = 0; i < n; ++i)
            indexmap_append(map, data[i]);
    }

    // Every position's datum and back agree, and the order is `expected`.
    void expect_order(const std::vector<long> &expected)
    {
        // A wrong size ends this helper before the loop reads positions that may not exist, but
        // the calling test goes on.
        ASSERT_EQ(indexmap_getsize(map), static_cast<long>(expected.size()));
        for (long i = 0; i < static_cast<long>(expected.size()); ++i) {
            EXPECT_EQ(indexmap_datafromindex(map, i), data[expected[i]]) << "position " << i;
            // No position is negative, so -7 would show a lookup that wrote nothing.
            long index = -7;
            EXPECT_EQ(indexmap_indexfromdata(map, data[expected[i]], &index), 0);
            EXPECT_EQ(index, i);
        }
    }

    t_indexmap *map = nullptr;
    std::vector<void *> data;
};

TEST_F(indexmap_test, new_map_is_empty_and_answers_null_outside)
{
    EXPECT_EQ(indexmap_getsize(map), 0);
    EXPECT_EQ(indexmap_datafromindex(map, 0), nullptr);
    EXPECT_EQ(indexmap_datafromindex(map, -1), nullptr);
    long index = 42;
    EXPECT_NE(indexmap_indexfromdata(map, data[0], &index), 0);
    EXPECT_EQ(index, 42);
}

TEST_F(indexmap_test, appending_past_the_first_block_keeps_the_order)
{
    fill(101);
    std::vector<long> order(101);
    for (long i = 0; i < 101; ++i)
        order[i] = i;
    expect_order(order);
    EXPECT_EQ(indexmap_datafromindex(map, 101), nullptr);
}

TEST_F(indexmap_test, inserting_renumbers_the_data_behind)
{
    struct {
        long position;
        std::vector<long> expected;
    } cases[] = {
        {0, {3, 0, 1, 2}},
        {1, {0, 3, 1, 2}},
        {3, {0, 1, 2, 3}}, // at the size: an append
    };
    for (const auto &c : cases) {
        indexmap_clear(map);
        fill(3);
        indexmap_insert(map, c.position, data[3]);
        SCOPED_TRACE(c.position);
        expect_order(c.expected);
    }
}

TEST_F(indexmap_test, deleting_one_datum)
{
    fill(4);
    // An absent datum answers -1 and must leave the order alone. The deletions after it take the
    // last datum and then the first, where the data behind have to move up.
    EXPECT_EQ(indexmap_delete(map, data[9]), -1);
    expect_order({0, 1, 2, 3});
    EXPECT_EQ(indexmap_delete(map, data[3]), 0);
    expect_order({0, 1, 2});
    EXPECT_EQ(indexmap_delete(map, data[0]), 0);
    expect_order({1, 2});
    long index = 5;
    EXPECT_NE(indexmap_indexfromdata(map, data[0], &index), 0);
}

TEST_F(indexmap_test, deleting_several_ignores_absent_data_and_keeps_the_rest_in_order)
{
    fill(6);
    // The list is out of order and holds one datum the map lacks, data[50]. Of 0 to 5, taking out
    // 4, 1 and 0 leaves 2, 3, 5.
    void *gone[] = {data[4], data[50], data[1], data[0]};
    indexmap_delete_multi(map, 4, gone);
    expect_order({2, 3, 5});
    // The map takes new data after a compaction.
    indexmap_append(map, data[7]);
    expect_order({2, 3, 5, 7});
}

long by_value_desc(void *a, void *b)
{
    // A nonzero answer lets a stand before b, so the larger address comes first.
    return reinterpret_cast<intptr_t>(a) >= reinterpret_cast<intptr_t>(b);
}

// Compares only the bits above the lowest 8: data 16 apart may tie.
long by_page_le(void *a, void *b)
{
    return (reinterpret_cast<intptr_t>(a) >> 8) <= (reinterpret_cast<intptr_t>(b) >> 8);
}

TEST_F(indexmap_test, sorting_moves_every_position_and_keeps_ties_in_order)
{
    fill(5);
    indexmap_sort(map, fn_cast<method>(by_value_desc));
    expect_order({4, 3, 2, 1, 0});
    // Data 0..15 share the page: a less-or-equal sort keeps their order.
    indexmap_clear(map);
    for (long i : {20, 3, 1, 17, 2})
        indexmap_append(map, data[i]);
    indexmap_sort(map, fn_cast<method>(by_page_le));
    // Data 20 and 17 lie at 0x1140 and 0x1110, on the page after 3, 1 and 2. The lower page goes
    // first, and within a page the order of appending stays: 3, 1, 2, then 20, 17.
    expect_order({3, 1, 2, 20, 17});
}

TEST_F(indexmap_test, cleared_map_fills_again)
{
    fill(150);
    indexmap_clear(map);
    EXPECT_EQ(indexmap_getsize(map), 0);
    fill(2);
    expect_order({0, 1});
}

}

// The class is reached only through its stored pointer: no name space finds it.
TEST_F(indexmap_test, class_is_in_no_name_space)
{
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("indexmap")), nullptr);
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("indexmap")), nullptr);
}
