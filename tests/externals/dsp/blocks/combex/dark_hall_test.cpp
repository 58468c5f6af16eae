/*
 * Checks the hall in two ways. Line sizes, delays, gains and shelf settings read from its
 * accessors are compared with the same quantities worked out here from size, shape, decay and
 * rate. Then the hall is run, and its output is checked for crossing between channels, silence
 * after a reset, repeatable modulation, decay time and a steady frozen level, the last two through
 * the helpers of combex_measure.h.
 */
#include "externals/dsp/blocks/combex/dark_hall.h"

#include "combex_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using kelmara::blocks::combex::CombexDarkHall;
using combex_test::Pair;

namespace {

// Powers 0 to 7 of 1.618034, the ratio between neighbouring lines at shape 1, where the lines are
// longest.
constexpr double kGolden[8] = {1.0, 1.618034, 2.6180341, 4.2360682, 6.8541026, 11.090171, 17.944273, 29.034445};

// Returns the index of the first sample above 1e-12 in magnitude, or -1 if there is none, so
// callers must rule out -1 before comparing positions.
int firstAudible(const std::vector<float> &v)
{
    for (std::size_t i = 0; i < v.size(); ++i)
        if (std::fabs(v[i]) > 1e-12f)
            return int(i);
    return -1;
}

} // namespace

TEST(CombexDarkHall, allocates_the_network_maxima_and_diffusers_at_the_construction_rate)
{
    for (const float fs : {44100.0f, 48000.0f, 96000.0f}) {
        const auto hall = std::make_unique<CombexDarkHall>(fs);
        std::uint64_t longest = 0;
        for (int k = 0; k < 8; ++k) {
            // 0.012 s is the 0.005 s base doubled by size 1 and stretched by 1.2 for modulation;
            // 0.0108 s comes from 0.0045 s in the same way. At 48 kHz the first left line gives
            // 576 + 1, so its size is 579.
            const auto left = std::uint64_t(std::floor(0.012f * fs * float(kGolden[k]))) + 1;
            const auto right = std::uint64_t(std::floor(0.0108f * fs * float(kGolden[k]))) + 1;
            EXPECT_EQ(hall->networkPair().left.lines[k].size(), left + 2) << fs << " " << k;
            EXPECT_EQ(hall->networkPair().right.lines[k].size(), right + 2) << fs << " " << k;
            longest = std::max({longest, left + 1, right + 1});
        }
        const double secondsL[4] = {0.007304, 0.001599, 0.008696, 0.008437};
        const double secondsR[4] = {0.005804, 0.00071, 0.004905, 0.007743};
        // The buffer size takes the whole part of the delay plus 3, while the delay itself keeps
        // its fraction: 0.007304 s at 48 kHz is 350.592 samples in a buffer of 353.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(hall->diffuserLineSize(false, k), std::uint64_t(secondsL[k] * fs) + 3);
            EXPECT_EQ(hall->diffuserLineSize(true, k), std::uint64_t(secondsR[k] * fs) + 3);
            EXPECT_DOUBLE_EQ(hall->diffuserDelays(false)[k], secondsL[k] * fs);
        }
        // 0.026036 s is the sum of the four left diffuser times, the larger of the two sides, so
        // the total covers the longest line and the longest diffuser chain.
        EXPECT_EQ(hall->zezDelayTimeInSamples(), longest + std::uint64_t(0.026036f * fs) + 1) << fs;
    }
}

TEST(CombexDarkHall, line_lengths_mean_delay_and_gain_follow_size_and_shape)
{
    const float fs = 48000;
    struct Case {
        float size, shape, decay;
    } cases[] = {{0.5f, 1, 1}, {0, 0, 2}, {1, 1, 60}, {1, 0, 0.1f}, {0.25f, 0.5f, 5}};
    const auto hall = std::make_unique<CombexDarkHall>(fs);
    for (const auto &c : cases) {
        hall->setSize(c.size);
        hall->setShape(c.shape);
        hall->setDecayTime(c.decay);
        // Size scales the lengths from half at 0 through 1 at 0.5 to double at 1. One hall runs
        // through all the cases, so old lengths must be fully replaced.
        const double factor = std::pow(2.0, 2 * (c.size - 0.5));
        const double r = (1 - c.shape) * std::sqrt(2.0) + c.shape * 1.618034;
        double sum = 0;
        for (int k = 0; k < 8; ++k) {
            const double left = 0.005 * factor * fs * std::pow(r, k), right = 0.0045 * factor * fs * std::pow(r, k);
            EXPECT_NEAR(hall->baseLengths(false)[k], left, 1e-4 * left) << c.size << " " << k;
            EXPECT_NEAR(hall->baseLengths(true)[k], right, 1e-4 * right);
            sum += left + right;
        }
        EXPECT_NEAR(hall->meanDelayInSamples(), sum / 16, 1e-4 * sum / 16);
        // The gain loses 60 dB over the decay time, counted in passes of the mean delay. In the
        // first case the mean is about 2120 samples, so 1 s at 48 kHz gives 0.001^(2120 / 48000),
        // about 0.737.
        const double g = std::pow(0.001, sum / 16 / (c.decay * fs));
        EXPECT_NEAR(hall->feedbackGain(), g, 1e-4 * g) << c.size << " " << c.decay;
    }
}

TEST(CombexDarkHall, the_largest_size_and_modulation_fit_the_allocation)
{
    const auto hall = std::make_unique<CombexDarkHall>(48000);
    hall->setSize(1);
    hall->setShape(1);
    // The margin is under one sample on the longest left line: 1.2 * 13936.53 + 2 is 16725.84,
    // against 16726 allocated.
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(hall->baseLengths(false)[k], 0.01 * 48000 * kGolden[k], 0.05);
        // A read at 1.2 times the base touches two samples beyond it.
        EXPECT_LT(1.2 * hall->baseLengths(false)[k] + 2, double(hall->networkPair().left.lines[k].size()));
        EXPECT_LT(1.2 * hall->baseLengths(true)[k] + 2, double(hall->networkPair().right.lines[k].size()));
    }
}

TEST(CombexDarkHall, bass_multiplier_sets_the_low_band_gain)
{
    const auto hall = std::make_unique<CombexDarkHall>(48000);
    hall->setDecayTime(2);
    const double g = hall->feedbackGain();
    // The expected value is g^(1 / multiplier - 1). Multiplied by g it gives g^(1 / multiplier),
    // so the lows decay in multiplier times the decay time; above 1 the bass gain itself exceeds
    // 1.
    struct Case {
        float multiplier;
        double a;
    } cases[] = {{1, 1}, {4, std::pow(g, 0.25 - 1)}, {0.25f, std::max(1e-6, std::pow(g, 3.0))}, {2, std::pow(g, -0.5)}};
    for (const auto &c : cases) {
        hall->setBassMultiplier(c.multiplier);
        EXPECT_NEAR(hall->bassGain(), c.a, 1e-5 * c.a) << c.multiplier;
    }
    // A short decay in a large hall makes g so small that its cube falls under the 1e-6 floor.
    hall->setDecayTime(0.1f);
    hall->setSize(1);
    hall->setBassMultiplier(0.25f);
    EXPECT_EQ(hall->bassGain(), 1e-6f);
    hall->setFreezeEnabled(true);
    EXPECT_EQ(hall->bassGain(), 1.0f);
    EXPECT_EQ(hall->feedbackGain(), 1.0f);
    // Thawing must bring back the earlier gain with no setter called again.
    hall->setFreezeEnabled(false);
    EXPECT_EQ(hall->bassGain(), 1e-6f);
}

TEST(CombexDarkHall, a_lower_processing_rate_never_exceeds_the_construction_rate)
{
    const auto hall = std::make_unique<CombexDarkHall>(48000);
    // A rate above the construction rate is held to it, leaving 0.005 * 48000 = 240. At the
    // largest size, lines for a doubled rate would outgrow their buffers.
    hall->setProcessingSampleRate(96000);
    EXPECT_FLOAT_EQ(hall->baseLengths(false)[0], 240.0f);
    hall->setProcessingSampleRate(24000);
    EXPECT_FLOAT_EQ(hall->baseLengths(false)[0], 120.0f);
    EXPECT_DOUBLE_EQ(hall->diffuserDelays(true)[3], 0.007743 * 24000);
}

TEST(CombexDarkHall, the_left_input_reaches_the_right_output_through_the_right_network)
{
    const auto hall = std::make_unique<CombexDarkHall>(48000);
    // With modulation off, the bounds below rest on the base lengths alone: 0.005 * 48000 = 240
    // and 0.0045 * 48000 = 216.
    hall->setModulation(0);
    std::vector<float> left, right;
    for (int n = 0; n < 4000; ++n) {
        const Pair out = hall->tick(n == 0 ? Pair(1.0f, 0.0f) : Pair(0.0f, 0.0f));
        left.push_back(out.left);
        right.push_back(out.right);
    }
    const int l = firstAudible(left), r = firstAudible(right);
    ASSERT_GE(l, 0);
    ASSERT_GE(r, 0);
    // At least the shortest left line (240 samples), then a further right line (216).
    EXPECT_GE(l, 240);
    EXPECT_GE(r, l + 216);
}

TEST(CombexDarkHall, silence_after_reset)
{
    const auto hall = std::make_unique<CombexDarkHall>(48000);
    hall->setModulation(1);
    for (int n = 0; n < 20000; ++n)
        hall->tick(Pair(std::sin(0.01f * n), std::cos(0.013f * n)));
    hall->reset();
    // 20000 samples outlast the longest buffer at this rate, 16726, so anything left in a line
    // would come out.
    for (int n = 0; n < 20000; ++n) {
        const Pair out = hall->tick(Pair(0.0f, 0.0f));
        ASSERT_EQ(out.left, 0.0f) << n;
        ASSERT_EQ(out.right, 0.0f) << n;
    }
}

TEST(CombexDarkHall, measured_decay_and_freeze)
{
    const double fs = 48000;
    auto hall = std::make_unique<CombexDarkHall>(float(fs));
    hall->setSize(0.5f);
    // Damping 0 still leaves a shelf gain of 0.96, but at 18 kHz, far above the band that is
    // measured.
    hall->setDamping(0);
    hall->setModulation(0);
    hall->setDecayTime(2);
    // The fit ends at -35 dB, reached after about 1.2 s of a 2 s decay; the rest of the render
    // keeps the cut-off end from bending the integral.
    const double t60 = combex_test::measuredT60(*hall, fs, 3.5);
    EXPECT_NEAR(t60, 2.0, 0.5);
    hall = std::make_unique<CombexDarkHall>(float(fs));
    hall->setDamping(0);
    hall->setModulation(0);
    hall->setDecayTime(2);
    // Without the freeze, the 5 s between the windows would cost about 150 dB at this decay.
    const auto [early, late] = combex_test::frozenLevels(*hall, fs, 0.5, 5.5);
    EXPECT_NEAR(late, early, 0.5);
}

TEST(CombexDarkHall, fixed_seeds_repeat_the_modulation_and_frozen_shelves_are_flat)
{
    // The tests run with the fixed-seed switch on: two halls ramp alike.
    const auto a = std::make_unique<CombexDarkHall>(48000), b = std::make_unique<CombexDarkHall>(48000);
    for (auto *hall : {a.get(), b.get()}) {
        hall->setModulation(1);
        hall->setDecayTime(4);
    }
    for (int n = 0; n < 30000; ++n) {
        const Pair x(std::sin(0.01f * n), 0.0f);
        const Pair ya = a->tick(x), yb = b->tick(x);
        ASSERT_EQ(ya.left, yb.left) << n;
        ASSERT_EQ(ya.right, yb.right) << n;
    }
    // Frozen with full modulation, the held tail keeps its level.
    const auto [early, late] = combex_test::frozenLevels(*a, 48000, 0.5, 5.5);
    // This hall enters the measurement with the sine's tail still in it. Unfrozen, a 4 s decay
    // would lose about 75 dB between the windows.
    EXPECT_NEAR(late, early, 0.5);
}

TEST(CombexDarkHall, damping_moves_the_shelf_corner_and_gain)
{
    const auto hall = std::make_unique<CombexDarkHall>(48000);
    // These are the values before any setDamping() call; they differ from those of setDamping(0).
    EXPECT_EQ(hall->dampingShelf().cutoff, 1000.0f);
    EXPECT_EQ(hall->dampingShelf().gain, 1.0f);
    // Halfway, the cutoff is the geometric mean of its ends, about 5196 Hz, and the gain the
    // arithmetic mean, 0.905.
    struct Case {
        float d, cutoff, gain;
    } cases[] = {{0, 18000, 0.96f}, {1, 1500, 0.85f}, {0.5f, float(std::sqrt(18000.0 * 1500.0)), 0.905f}};
    for (const auto &c : cases) {
        hall->setDamping(c.d);
        EXPECT_NEAR(hall->dampingShelf().cutoff, c.cutoff, 2e-4 * c.cutoff) << c.d;
        EXPECT_FLOAT_EQ(hall->dampingShelf().gain, c.gain) << c.d;
    }
    hall->setFreezeEnabled(true);
    EXPECT_EQ(hall->dampingShelf().gain, 1.0f);
}
