/*
 * Draws note ids first from one thread, then from four at once, then from a replaced counter,
 * checking start value, uniqueness and range.
 */
#include "externals/dsp/midi/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using kelmara::midi::generateNoteId;

// One test: the counter is the process's, so the order of its steps matters.
TEST(NoteId, starts_at_1000_and_stays_unique_across_threads_and_counters)
{
    EXPECT_EQ(generateNoteId(), 1000u);
    EXPECT_EQ(generateNoteId(), 1001u);

    constexpr int threads = 4, each = 10000;
    std::vector<std::vector<std::uint64_t>> taken(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&taken, t] {
            for (int i = 0; i < each; ++i)
                taken[t].push_back(generateNoteId());
        });
    for (auto &w : workers)
        w.join();
    std::vector<std::uint64_t> all;
    for (const auto &ids : taken)
        all.insert(all.end(), ids.begin(), ids.end());
    std::sort(all.begin(), all.end());
    // No duplicates, a first value of 1002 and a last of 1002 + 40000 - 1 = 41001 together prove
    // that no id was skipped.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.front(), 1002u);
    EXPECT_EQ(all.back(), 1002u + threads * each - 1);

    // A counter shared by every copy of the library takes over.
    static std::atomic<std::uint64_t> shared{50000};
    // The counter is static because it remains in use after the test returns.
    kelmara::midi::detail::useNoteIdCounter(shared);
    EXPECT_EQ(generateNoteId(), 50000u);
    EXPECT_EQ(shared.load(), 50001u);
    // This draws one more id, so a check of the counter's value belongs before it.
    EXPECT_NE(kelmara::midi::noNoteId, generateNoteId());
    EXPECT_EQ(kelmara::midi::noNoteId, ~std::uint64_t{0});
}
