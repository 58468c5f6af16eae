/*
 * Checks an ordered list of symbols that answers with each member's index. Appending, inserting
 * and removing change the list, while lookups bring stale indices up to date when asked. Each test
 * starts with an empty list that frees itself.
 */
#include "halyx_order.h"

#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct OrderFree {
    void operator()(halyx_order *x) const { halyx_order_free(x); }
};

class HalyxOrderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    std::unique_ptr<halyx_order, OrderFree> order{halyx_order_new()};
    t_symbol *a = gensym("order_a"), *b = gensym("order_b"), *c = gensym("order_c"), *d = gensym("order_d");

    // Looks names up in the order given, so a test can ask for a late member first and see that
    // renumbering doesn't depend on the order of the questions.
    std::vector<long> indices(const std::vector<t_symbol *> &names)
    {
        std::vector<long> out;
        for (t_symbol *n : names)
            out.push_back(halyx_order_getindex(order.get(), n));
        return out;
    }
};

TEST_F(HalyxOrderTest, appended_members_take_their_places_once)
{
    halyx_order_append(order.get(), a);
    halyx_order_append(order.get(), b);
    // A member already in the list is not added again, so the count stays 2.
    halyx_order_append(order.get(), a);
    EXPECT_EQ(order->count, 2);
    EXPECT_EQ(indices({a, b}), (std::vector<long>{0, 1}));
    EXPECT_EQ(halyx_order_getindex(order.get(), c), -1);
    // A null list is accepted and has no members.
    EXPECT_EQ(halyx_order_getindex(nullptr, a), -1);
}

TEST_F(HalyxOrderTest, insertion_renumbers_the_members_behind_it_on_demand)
{
    for (t_symbol *n : {a, b, c})
        halyx_order_append(order.get(), n);
    // d takes b's place and pushes it back, giving a, d, b, c.
    halyx_order_insert_under(order.get(), d, b);
    EXPECT_EQ(order->count, 4);
    EXPECT_EQ(indices({a, d, b, c}), (std::vector<long>{0, 1, 2, 3}));
    // Equal to the count: after the lookups no index is stale.
    EXPECT_EQ(order->first_stale, 4);
}

TEST_F(HalyxOrderTest, insertion_needs_an_absent_member_and_a_present_neighbour)
{
    halyx_order_append(order.get(), a);
    // Neither call changes the list: c isn't there to insert before, and a is already a member.
    halyx_order_insert_under(order.get(), b, c);
    halyx_order_insert_under(order.get(), a, a);
    EXPECT_EQ(order->count, 1);
    EXPECT_FALSE(halyx_order_contains(order.get(), b));
}

TEST_F(HalyxOrderTest, removal_closes_the_gap)
{
    for (t_symbol *n : {a, b, c, d})
        halyx_order_append(order.get(), n);
    halyx_order_remove(order.get(), b);
    halyx_order_remove(order.get(), gensym("order_never"));
    EXPECT_EQ(order->count, 3);
    EXPECT_EQ(indices({c, a, d}), (std::vector<long>{1, 0, 2}));
    EXPECT_EQ(halyx_order_getindex(order.get(), b), -1);
}

TEST_F(HalyxOrderTest, insertion_at_the_front_after_a_removal)
{
    for (t_symbol *n : {a, b, c})
        halyx_order_append(order.get(), n);
    // The list goes from a, b to d, a, b and then d, a, b, c, so c is found at 3 and d at 0.
    halyx_order_remove(order.get(), c);
    halyx_order_insert_under(order.get(), d, a);
    halyx_order_append(order.get(), c);
    EXPECT_EQ(indices({c, b, a, d}), (std::vector<long>{3, 2, 1, 0}));
}

} // namespace
