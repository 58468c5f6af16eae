/*
 * Checks a cache that keeps controller values per note id. A note must be tracked before its
 * changes are recorded, and the visitor then reports one entry per controller. The tests also pin
 * what happens at both capacity limits: extra controllers are dropped, while an extra note empties
 * the whole cache.
 */
#include "externals/dsp/modulation/per_note_control_change_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kelmara::blocks::PerNoteControlChangeCache;
using kelmara::midi::PerNoteControlChange;

namespace {

// Entries come out in the order in which the controllers were first recorded, and a replaced value
// keeps its place; the tests below rely on this. An id that is not tracked gives an empty list.
std::vector<std::pair<int, float>> controllers(const PerNoteControlChangeCache &cache, std::uint64_t id)
{
    std::vector<std::pair<int, float>> out;
    cache.visitCurrentCCsForNoteId(id, [&](const PerNoteControlChange &c) {
        EXPECT_EQ(c.id, id);
        out.push_back({c.controller, c.value});
    });
    return out;
}

} // namespace

TEST(PerNoteControlChangeCache, keeps_the_latest_value_of_each_controller_of_a_tracked_note)
{
    const auto cache = std::make_unique<PerNoteControlChangeCache>();
    EXPECT_FALSE(cache->isTracked(1001));
    cache->record({-2, 0.5f, 1001}); // not tracked: dropped
    cache->startTracking(1001);
    EXPECT_TRUE(cache->isTracked(1001));
    EXPECT_TRUE(controllers(*cache, 1001).empty());
    cache->record({-2, 0.25f, 1001});
    cache->record({74, 3.f, 1001});
    cache->record({-2, -1.f, 1001});
    EXPECT_EQ(controllers(*cache, 1001), (std::vector<std::pair<int, float>>{{-2, -1.f}, {74, 3.f}}));
    cache->startTracking(1001); // already tracked: kept
    EXPECT_EQ(controllers(*cache, 1001).size(), 2u);
    EXPECT_TRUE(controllers(*cache, 999).empty());
}

TEST(PerNoteControlChangeCache, holds_130_controllers_a_note_and_drops_more)
{
    const auto cache = std::make_unique<PerNoteControlChangeCache>();
    cache->startTracking(7);
    // Controllers 0 to 129 fill the note's 130 places; number 130 is the one dropped.
    for (int c = 0; c < 131; ++c)
        cache->record({c, float(c), 7});
    const auto stored = controllers(*cache, 7);
    ASSERT_EQ(stored.size(), 130u);
    EXPECT_EQ(stored.back().first, 129);
    cache->record({3, 42.f, 7}); // replacing still works when full
    EXPECT_EQ(controllers(*cache, 7)[3].second, 42.f);
}

TEST(PerNoteControlChangeCache, empties_itself_for_the_129th_note)
{
    const auto cache = std::make_unique<PerNoteControlChangeCache>();
    // Ids 1000 to 1127 make 128 notes, which still fit together. Each gets a value, so that
    // leftovers would show up under the note tracked next.
    for (std::uint64_t id = 1000; id < 1128; ++id) {
        cache->startTracking(id);
        cache->record({1, 1.f, id});
    }
    EXPECT_TRUE(cache->isTracked(1000));
    EXPECT_TRUE(cache->isTracked(1127));
    cache->startTracking(5000);
    EXPECT_TRUE(cache->isTracked(5000));
    EXPECT_TRUE(controllers(*cache, 5000).empty());
    for (std::uint64_t id = 1000; id < 1128; ++id)
        ASSERT_FALSE(cache->isTracked(id)) << id;
}
