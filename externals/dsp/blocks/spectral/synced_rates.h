#pragma once

// Note lengths for tempo-locked rates: 22 lengths in whole notes from 8/1
// down to 1/64, selected by index and turned into seconds at a tempo.

#include <array>
#include <cstdint>

namespace kelmara::blocks::modulation {

struct SyncedRate {
    std::int32_t numerator;
    std::int32_t denominator;
};

inline constexpr std::array<SyncedRate, 22> syncedRates{{{8, 1},  {6, 1},  {4, 1},  {3, 1},  {2, 1},  {3, 2},
                                                          {1, 1},  {3, 4},  {1, 2},  {3, 8},  {1, 3},  {5, 16},
                                                          {1, 4},  {3, 16}, {1, 6},  {1, 8},  {1, 12}, {1, 16},
                                                          {1, 24}, {1, 32}, {1, 48}, {1, 64}}};

/// 1 counts from the shortest length (index 0 is 1/64), any other value
/// from the longest (index 0 is 8/1).
enum class SyncedRatesOrdering : std::int32_t { LongToShort = 0, ShortToLong = 1 };

constexpr int syncRateIndexShortToLong(int index) noexcept { return 21 - index; }

/// 240 r / tempo seconds for the length r at the index; an index outside
/// 0 to 21 is held to that range.
inline float syncedRateIndexToSeconds(int index, float tempo, SyncedRatesOrdering ordering) noexcept
{
    const int held = index < 0 ? 0 : (index > 21 ? 21 : index);
    const int i = ordering == SyncedRatesOrdering::ShortToLong ? syncRateIndexShortToLong(held) : held;
    const float r = static_cast<float>(syncedRates[i].numerator) / static_cast<float>(syncedRates[i].denominator);
    return 1.0f / (tempo / (r * 240.0f));
}

} // namespace kelmara::blocks::modulation
