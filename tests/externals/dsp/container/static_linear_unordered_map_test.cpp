/*
 * Exercises a fixed-capacity map of four entries: lookup, insertion up to the limit, erasure and
 * construction from a list. Entries are compared in storage order, since erasing changes that
 * order and list construction sorts it.
 */
#include "externals/dsp/container/static_linear_unordered_map.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Map = kelmara::container::static_linear_unordered_map<int, std::string, 4>;

namespace {

std::vector<std::pair<int, std::string>> entries(const Map &m) { return {m.begin(), m.end()}; }

} // namespace

TEST(StaticLinearUnorderedMap, inserts_until_full_and_finds_by_key)
{
    Map m;
    EXPECT_EQ(m.find(1), nullptr);
    for (int k = 1; k <= 4; ++k)
        ASSERT_NE(m.insert(k, std::to_string(k)), nullptr);
    EXPECT_TRUE(m.full());
    // A full map refuses a new key with a null result and keeps what it has.
    EXPECT_EQ(m.insert(5, "5"), nullptr);
    EXPECT_EQ(m.size(), 4u);
    ASSERT_NE(m.find(3), nullptr);
    EXPECT_EQ(m.find(3)->second, "3");
    EXPECT_EQ(m.find(5), nullptr);
}

TEST(StaticLinearUnorderedMap, erase_moves_the_last_entry_into_the_gap)
{
    Map m;
    for (int k = 1; k <= 4; ++k)
        m.insert(k, std::to_string(k));
    // Storage 1, 2, 3, 4 becomes 1, 4, 3, so an erase does not preserve order.
    m.erase(m.find(2));
    EXPECT_EQ(entries(m), (std::vector<std::pair<int, std::string>>{{1, "1"}, {4, "4"}, {3, "3"}}));
    m.erase(m.find(3)); // the last entry itself
    EXPECT_EQ(entries(m), (std::vector<std::pair<int, std::string>>{{1, "1"}, {4, "4"}}));
    m.clear();
    EXPECT_EQ(m.size(), 0u);
    EXPECT_EQ(m.find(1), nullptr);
    EXPECT_NE(m.insert(9, "9"), nullptr);
}

TEST(StaticLinearUnorderedMap, a_list_is_sorted_by_key_with_one_pair_per_key)
{
    const Map m{{3, "c"}, {1, "a"}, {3, "second c"}, {2, "b"}};
    EXPECT_EQ(entries(m), (std::vector<std::pair<int, std::string>>{{1, "a"}, {2, "b"}, {3, "c"}}));
    // Repeated keys take no room from later keys.
    const Map full{{5, "e"}, {5, "e2"}, {5, "e3"}, {4, "d"}, {3, "c"}, {2, "b"}, {1, "a"}};
    // The first four distinct keys of the list win, here 5, 4, 3 and 2, and are sorted afterwards.
    // Key 1 comes too late even though it is the smallest.
    EXPECT_EQ(entries(full), (std::vector<std::pair<int, std::string>>{{2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}}));
}
