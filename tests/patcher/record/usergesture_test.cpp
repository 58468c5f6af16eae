/*
 * Checks the gesture scopes of the usergesture functions. A begin opens a scope, ending its last
 * open bit closes it, and closing calls the undo subscribers added meanwhile. Tests subscribe
 * record with the address of a local int; record copies that int into g_calls, so the vector shows
 * which subscribers ran and in what order.
 */
#include "zov/usergesture.h"

#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::vector<int> g_calls;

void record(void *arg)
{
    g_calls.push_back(*static_cast<int *>(arg));
}

class usergesture_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        g_calls.clear();
    }
    // A scope outlives the test body, so a mouse scope left open would make the next test's begin
    // add nothing. Tests that subscribe end their scope themselves, while their ints still exist.
    void TearDown() override { usergesture_end(USERGESTURE_ALL); }
};

TEST_F(usergesture_test, scope_stays_open_until_its_last_bit_ends)
{
    int a = 1;
    ASSERT_NE(usergesture_begin(USERGESTURE_MOUSE), nullptr);
    usergesture_begin(USERGESTURE_KEY);
    EXPECT_EQ(usergesture_add_dova_undo_subscriber(record, &a), 1);
    EXPECT_NE(usergesture_end(USERGESTURE_MOUSE), nullptr);
    EXPECT_EQ(usergesture_isopen(USERGESTURE_KEY), 1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(usergesture_end(USERGESTURE_KEY), nullptr);
    EXPECT_EQ(g_calls, std::vector<int>{1});
    EXPECT_EQ(usergesture_isopen(USERGESTURE_ALL), 0);
}

TEST_F(usergesture_test, subscribers_are_unique_called_in_order_and_only_inside_a_gesture)
{
    int a = 1, b = 2;
    EXPECT_EQ(usergesture_add_dova_undo_subscriber(record, &a), 0);
    usergesture_begin(USERGESTURE_MOUSE);
    EXPECT_EQ(usergesture_add_dova_undo_subscriber(record, &a), 1);
    EXPECT_EQ(usergesture_add_dova_undo_subscriber(record, &a), 0);
    EXPECT_EQ(usergesture_add_dova_undo_subscriber(record, &b), 1);
    usergesture_end(USERGESTURE_MOUSE);
    EXPECT_EQ(g_calls, (std::vector<int>{1, 2}));
}

TEST_F(usergesture_test, ending_without_a_scope_calls_nothing)
{
    EXPECT_EQ(usergesture_end(USERGESTURE_MOUSE), nullptr);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(usergesture_test, begin_adds_nothing_when_one_of_its_bits_is_open)
{
    usergesture_begin(USERGESTURE_MOUSE);
    // The open mouse bit makes the whole call add nothing, so the key bit stays closed too.
    usergesture_begin(USERGESTURE_MOUSE | USERGESTURE_KEY);
    EXPECT_EQ(usergesture_isopen(USERGESTURE_KEY), 0);
}

TEST_F(usergesture_test, scopes_are_per_thread)
{
    usergesture_begin(USERGESTURE_MOUSE);
    long other = -1;
    std::thread([&] { other = usergesture_isopen(USERGESTURE_ALL); }).join();
    EXPECT_EQ(other, 0);
}

}
