/*
 * Checks how a tempo-synced rate index turns into seconds, in both orderings of a table whose
 * indices run from 0 to 21. Indices beyond either end give the value at that end.
 */
#include "externals/dsp/blocks/spectral/synced_rates.h"

#include <gtest/gtest.h>

using namespace kelmara::blocks::modulation;

TEST(SyncedRates, indices_become_seconds_at_a_tempo)
{
    // Seconds scale with the inverse of the tempo: index 0 from the long end lasts 16 s at 120 but
    // 32 s at 60.
    const struct {
        int index;
        float tempo;
        SyncedRatesOrdering ordering;
        float seconds;
    } rows[] = {
        {6, 120, SyncedRatesOrdering::LongToShort, 2.0f},      {17, 120, SyncedRatesOrdering::LongToShort, 0.125f},
        {0, 120, SyncedRatesOrdering::ShortToLong, 0.03125f}, {21, 120, SyncedRatesOrdering::ShortToLong, 16.0f},
        {0, 60, SyncedRatesOrdering::LongToShort, 32.0f},     {10, 90, SyncedRatesOrdering::LongToShort, 240.0f / 3 / 90},
        {11, 100, SyncedRatesOrdering::LongToShort, 0.75f},
    };
    for (const auto &r : rows)
        EXPECT_FLOAT_EQ(syncedRateIndexToSeconds(r.index, r.tempo, r.ordering), r.seconds) << r.index << " " << r.tempo;
    // The two orderings mirror each other, so the ends swap.
    EXPECT_EQ(syncRateIndexShortToLong(0), 21);
    EXPECT_EQ(syncRateIndexShortToLong(21), 0);
}

TEST(SyncedRates, indices_outside_the_table_are_held_to_its_ends)
{
    // 16 and 1/32 are exact in binary, so plain equality holds here.
    EXPECT_EQ(syncedRateIndexToSeconds(-5, 120, SyncedRatesOrdering::LongToShort), 16.0f);
    EXPECT_EQ(syncedRateIndexToSeconds(22, 120, SyncedRatesOrdering::LongToShort), 0.03125f);
    EXPECT_EQ(syncedRateIndexToSeconds(1000, 120, SyncedRatesOrdering::ShortToLong), 16.0f);
    EXPECT_EQ(syncedRateIndexToSeconds(-1, 120, SyncedRatesOrdering::ShortToLong), 0.03125f);
}
