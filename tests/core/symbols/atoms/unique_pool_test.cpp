#include "core/symbols/atoms/unique_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <random>
#include <set>
#include <vector>

namespace {

// Plain records standing for symbols: the pool only compares and hashes
// their addresses.
std::vector<t_symbol> make_names(size_t n)
{
    return std::vector<t_symbol>(n, t_symbol{nullptr, nullptr});
}

TEST(UniquePool, hands_names_back_oldest_first_and_refuses_a_name_already_pooled)
{
    auto names = make_names(3);
    unique_pool pool;
    EXPECT_EQ(pool.take_oldest(), nullptr);
    EXPECT_TRUE(pool.put(&names[1]));
    EXPECT_TRUE(pool.put(&names[0]));
    EXPECT_FALSE(pool.put(&names[1]));
    EXPECT_TRUE(pool.put(&names[2]));
    EXPECT_EQ(pool.size(), 3u);
    EXPECT_EQ(pool.take_oldest(), &names[1]);
    // Taken out, a name may come back, behind the others.
    EXPECT_TRUE(pool.put(&names[1]));
    EXPECT_EQ(pool.take_oldest(), &names[0]);
    EXPECT_EQ(pool.take_oldest(), &names[2]);
    EXPECT_EQ(pool.take_oldest(), &names[1]);
    EXPECT_EQ(pool.take_oldest(), nullptr);
    EXPECT_EQ(pool.size(), 0u);
}

// Random releases and reuses across ring wraps, growth and deletions inside
// long probe runs, against a plain model of the same rules.
TEST(UniquePool, keeps_order_and_membership_through_growth_and_wrapping)
{
    auto names = make_names(3000);
    unique_pool pool;
    std::deque<t_symbol *> order;
    std::set<t_symbol *> members;
    std::mt19937 rng(7);
    for (int step = 0; step < 60000; ++step) {
        // Puts outweigh takes early on, so that the pool grows, then
        // balance them so that the ring wraps many times.
        bool put = step < 20000 ? rng() % 4 != 0 : rng() % 2 == 0;
        if (put) {
            t_symbol *s = &names[rng() % names.size()];
            bool fresh = members.insert(s).second;
            ASSERT_EQ(pool.put(s), fresh) << "step " << step;
            if (fresh)
                order.push_back(s);
        } else {
            t_symbol *expected = order.empty() ? nullptr : order.front();
            ASSERT_EQ(pool.take_oldest(), expected) << "step " << step;
            if (expected) {
                order.pop_front();
                members.erase(expected);
            }
        }
        ASSERT_EQ(pool.size(), order.size());
    }
    while (!order.empty()) {
        ASSERT_EQ(pool.take_oldest(), order.front());
        order.pop_front();
    }
    EXPECT_EQ(pool.take_oldest(), nullptr);
}

}
