/*
 * Tests the builder of sparse random tap lists, which cuts a length into slots of equal spacing
 * and puts one signed tap in each. Taps come back as two ascending position arrays, one per sign,
 * so the tests merge them again to look at slots in order. The seed switch decides whether
 * generators start differently or alike, and it must be in place before a buffer is made. Random
 * properties are checked against five-sigma bounds, exact ones slot by slot.
 */
#include "externals/dsp/blocks/combex/velvet_buffer.h"

#include "seed_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using kelmara::blocks::combex::makeVelvetBuffer;
using kelmara::blocks::combex::maximumDiffuserSize;
using kelmara::blocks::combex::VelvetBuffer;
using kelmara::blocks::combex::velvetSpacing;

using combex_test::SeedSwitch;

namespace {

struct Tap {
    std::uint64_t position;
    bool positive;
};

// Joins both sign arrays into one list in order of position. With one tap per slot, entry m is
// then the tap of slot m.
std::vector<Tap> mergedTaps(const VelvetBuffer &b)
{
    std::vector<Tap> taps;
    for (auto p : b.positive)
        taps.push_back({p, true});
    for (auto p : b.negative)
        taps.push_back({p, false});
    std::sort(taps.begin(), taps.end(), [](const Tap &a, const Tap &c) { return a.position < c.position; });
    return taps;
}

} // namespace

// The maximum size is 130 slots: 135 x 130 = 17550 at 44100 Hz. Rates too low for a whole sample
// per slot, zero included, are held at a spacing of 1, so dividing by the spacing stays possible.
TEST(VelvetBuffer, spacing_and_maximum_size_follow_the_rate_and_never_reach_zero)
{
    struct Case {
        float rate;
        std::uint64_t spacing, maximum;
    } cases[] = {{44100, 135, 17550}, {48000, 146, 18980}, {96000, 293, 38090},
                 {326, 1, 130},       {100, 1, 130},       {0, 1, 130}};
    for (const auto &c : cases) {
        EXPECT_EQ(velvetSpacing(c.rate), c.spacing) << c.rate;
        EXPECT_EQ(maximumDiffuserSize(c.rate), c.maximum) << c.rate;
    }
}

// A length that is no multiple of the spacing ends in a cut slot: 1003 / 7 gives 143 full slots
// and 2 samples over. A tap may or may not fall there. With length 10 and spacing 20 there is no
// full slot at all.
TEST(VelvetBuffer, every_full_slot_holds_exactly_one_tap_and_the_arrays_ascend)
{
    const SeedSwitch off(0);
    struct Case {
        std::uint64_t length, spacing;
    } cases[] = {{17550, 135}, {18980, 146}, {1000, 7}, {1003, 7}, {50, 1}, {10, 20}};
    for (const auto &c : cases) {
        const VelvetBuffer b = makeVelvetBuffer(c.length, c.spacing);
        EXPECT_TRUE(std::is_sorted(b.positive.begin(), b.positive.end()));
        EXPECT_TRUE(std::is_sorted(b.negative.begin(), b.negative.end()));
        const auto taps = mergedTaps(b);
        const std::uint64_t full = c.length / c.spacing;
        std::vector<int> perSlot(full + 1, 0);
        for (const auto &t : taps) {
            // Stops the test before a position past the end could index outside perSlot.
            ASSERT_LT(t.position, c.length);
            ++perSlot[t.position / c.spacing];
        }
        for (std::uint64_t m = 0; m < full; ++m)
            EXPECT_EQ(perSlot[m], 1) << c.length << " " << c.spacing << " slot " << m;
        EXPECT_LE(perSlot[full], 1) << "the cut slot";
    }
}

// 64 buffers of 130 taps give 8320 draws. The positive count may stray from 4160 by 5 x 45.6,
// about 228, and the mean place from 67 by about 2.1.
TEST(VelvetBuffer, signs_balance_and_places_spread_evenly_within_binomial_bounds)
{
    const SeedSwitch off(0);
    const std::uint64_t spacing = 135;
    std::uint64_t taps = 0, positive = 0;
    double offsetSum = 0;
    for (int i = 0; i < 64; ++i) {
        const VelvetBuffer b = makeVelvetBuffer(17550, spacing);
        taps += b.positive.size() + b.negative.size();
        positive += b.positive.size();
        for (const auto *v : {&b.positive, &b.negative})
            for (auto p : *v)
                offsetSum += double(p % spacing);
    }
    ASSERT_EQ(taps, 64u * 130u);
    const double n = double(taps);
    EXPECT_LE(std::fabs(double(positive) - n / 2), 5 * std::sqrt(n) / 2);
    // A place uniform on 0 .. s - 1: mean (s - 1) / 2, variance (s^2 - 1) / 12.
    const double sigma = std::sqrt((double(spacing * spacing) - 1) / 12 / n);
    EXPECT_NEAR(offsetSum / n, (double(spacing) - 1) / 2, 5 * sigma);
}

TEST(VelvetBuffer, fresh_generators_give_different_buffers_and_the_fixed_seed_repeats_them)
{
    {
        // The inner block ends this switch's lifetime before the next one is made.
        const SeedSwitch off(0);
        const VelvetBuffer a = makeVelvetBuffer(17550, 135), b = makeVelvetBuffer(17550, 135);
        EXPECT_FALSE(a.positive == b.positive && a.negative == b.negative);
    }
    const SeedSwitch on(1);
    const VelvetBuffer a = makeVelvetBuffer(17550, 135), b = makeVelvetBuffer(17550, 135);
    EXPECT_EQ(a.positive, b.positive);
    EXPECT_EQ(a.negative, b.negative);
}

TEST(VelvetBuffer, with_equal_seeds_a_sign_follows_the_place_drawn_from_the_same_word)
{
    // The place generator skips its first word, so slot m's sign comes from
    // the word that placed slot m - 1: positive exactly when that place lies
    // in the slot's upper half.
    const SeedSwitch on(1);
    // An even spacing splits a slot into equal halves of 68 places. A tap at offset 70 makes the
    // next slot positive, one at offset 10 makes it negative.
    const std::uint64_t spacing = 136;
    const auto taps = mergedTaps(makeVelvetBuffer(136 * 200, spacing));
    ASSERT_EQ(taps.size(), 200u);
    int upper = 0;
    // Slot 0 has no earlier place to compare with, so 199 pairs are checked.
    for (std::size_t m = 1; m < taps.size(); ++m) {
        const bool upperHalf = taps[m - 1].position % spacing >= spacing / 2;
        upper += upperHalf;
        EXPECT_EQ(taps[m].positive, upperHalf) << m;
    }
    // Were the places all in one half, the signs could match without showing anything; about 100
    // of the 199 should be upper.
    EXPECT_GT(upper, 50);
    EXPECT_LT(upper, 150);
}
