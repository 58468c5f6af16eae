/*
 * Checks a stereo block of eight feedback delay lines against values worked out from its delay
 * times, the sample rate and the settings. Each test builds its own block on the heap, so no state
 * passes between tests. Most tests call setters and read lengths, gains or shelf values straight
 * back with no tick between, so a setter must bring what it affects up to date by the next read.
 * The decay test instead runs the whole block through the measuring helpers and allows wide
 * tolerances.
 */
#include "externals/dsp/blocks/combex/tides.h"

#include "combex_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using kelmara::blocks::combex::CombexTides;
using combex_test::Pair;

namespace {

// Delay times in seconds at size 1: the first four belong to the left lines, the last four to the
// right. Each side sums to 0.4 s, so the mean over all eight is 0.1 s.
constexpr double kSeconds[8] = {0.052968074, 0.090395875, 0.12008361, 0.13655245,
                                0.03219871,  0.04460727,  0.14113323, 0.1820608};

} // namespace

// Line memory is fixed at construction, so it must already hold the longest setting. At 48000 Hz
// the last line needs 0.1820608 x 1.1 x 48000 = 9612.8, rounded up to 9613, plus 2: 9615 entries
// and a longest delay of 9614.
TEST(CombexTides, lines_allocated_for_size_one_and_ten_percent_more)
{
    for (const float fs : {44100.0f, 48000.0f}) {
        const auto tides = std::make_unique<CombexTides>(fs);
        std::uint64_t longest = 0;
        for (int k = 0; k < 8; ++k) {
            const auto &net = k < 4 ? tides->networkPair().left : tides->networkPair().right;
            const auto want = std::uint64_t(std::ceil(float(kSeconds[k]) * 1.1f * fs)) + 2;
            EXPECT_EQ(net.lines[k % 4].size(), want) << k;
            // The +10 % read touches two samples beyond the delay.
            EXPECT_LT(1.1 * tides->baseLengths()[k] + 2, double(net.lines[k % 4].size()));
            longest = std::max(longest, want - 1);
        }
        EXPECT_EQ(tides->zezDelayTimeInSamples(), longest);
    }
}

// Size scales the delays by 2^(4(size - 1)): 1 at size 1, 1/4 at 0.5 and 1/16 at 0. The gain is
// what loses 60 dB over the decay time when applied once per mean delay. Size 1 with decay 1 s has
// a mean of 0.1 s, so the gain is 0.001^0.1, about 0.501.
TEST(CombexTides, lengths_mean_and_gain_follow_size_and_decay)
{
    const float fs = 48000;
    const auto tides = std::make_unique<CombexTides>(fs);
    struct Case {
        float size, decay;
    } cases[] = {{1, 1}, {0, 2}, {0.5f, 10}, {0.75f, 0.1f}};
    for (const auto &c : cases) {
        tides->setSize(c.size);
        tides->setDecayTime(c.decay);
        const double factor = std::pow(2.0, 4 * (c.size - 1));
        double sum = 0;
        for (int k = 0; k < 8; ++k) {
            const double want = kSeconds[k] * factor * fs;
            EXPECT_NEAR(tides->baseLengths()[k], want, 1e-4 * want) << c.size << " " << k;
            sum += want;
        }
        EXPECT_NEAR(tides->meanDelayInSamples(), sum / 8, 1e-4 * sum / 8);
        const double g = std::pow(0.001, sum / 8 / (c.decay * fs));
        // The absolute part of the tolerance keeps the check usable for small gains such as
        // 0.001^0.5, about 0.032, in the last case.
        EXPECT_NEAR(tides->feedbackGain(), g, 1e-5 + 1e-5 * g);
    }
    tides->setSize(0);
    EXPECT_NEAR(tides->baseLengths()[0], kSeconds[0] * fs / 16, 1e-3);
    // Freeze overrides the decay of 0.1 s still set here; the gain must be exactly 1, since a loop
    // even slightly off would fade or grow.
    tides->setFreezeEnabled(true);
    EXPECT_EQ(tides->feedbackGain(), 1.0f);
}

TEST(CombexTides, band_gains_by_amount_waveform_and_offset)
{
    const float fs = 48000;
    {
        // Amount 0: every gain exactly 1.
        const auto tides = std::make_unique<CombexTides>(fs);
        tides->setWaveform(0.3f);
        for (int n = 0; n < 1000; ++n)
            for (const Pair &g : tides->computeModulationSignals())
                ASSERT_TRUE(g.left == 1.0f && g.right == 1.0f);
    }
    {
        // Waveform 0.5: sines a quarter cycle apart band by band.
        const auto tides = std::make_unique<CombexTides>(fs);
        tides->setTidesAmount(0.5f);
        tides->setWaveform(0.5f);
        tides->setRate(3);
        tides->setPhaseOffset(90);
        for (int n = 0; n < 5000; ++n) {
            // The first call uses phase 0, and the phase then grows by the rate over fs, with the
            // division done in float as a block working in float would see it. The 5000 samples
            // cover 0.3125 of a cycle.
            const double a = std::fmod(n * double(3.0f / fs), 1.0);
            const auto gains = tides->computeModulationSignals();
            for (int k = 0; k < 8; ++k) {
                ASSERT_NEAR(gains[k].left, 1 + 0.5 * std::sin(2 * std::numbers::pi * (a + 0.25 * k)), 1e-4) << n;
                ASSERT_NEAR(gains[k].right, 1 + 0.5 * std::sin(2 * std::numbers::pi * (a + 0.25 * k + 0.25)), 1e-4);
            }
            // Four bands at a quarter cycle each make one whole cycle, so bands 0 and 4 agree.
            ASSERT_NEAR(gains[0].left, gains[4].left, 1e-6);
        }
    }
    {
        // 180 degrees on noise: the sides swing in opposite directions.
        const auto tides = std::make_unique<CombexTides>(fs);
        tides->setTidesAmount(1);
        tides->setWaveform(0);
        tides->setRate(20);
        tides->setPhaseOffset(180);
        bool moved = false;
        for (int n = 0; n < 10000; ++n)
            for (const Pair &g : tides->computeModulationSignals()) {
                ASSERT_NEAR(g.right - 1, -(g.left - 1), 1e-6);
                ASSERT_LE(std::fabs(g.left - 1), 1.0f);
                moved = moved || std::fabs(g.left - 1) > 0.5f;
            }
        // Gains stuck at 1 would pass both checks above; this one demands a real swing.
        EXPECT_TRUE(moved);
    }
    {
        // A rate above half the sample rate: a new noise value every sample.
        const auto tides = std::make_unique<CombexTides>(fs);
        tides->setTidesAmount(1);
        tides->setRate(30000);
        float last = 2;
        for (int n = 0; n < 100; ++n) {
            const float g = tides->computeModulationSignals()[2].left;
            ASSERT_NE(g, last) << n;
            last = g;
        }
    }
}

// Construction leaves the four phases at 0, while reset spreads them to 0, 0.125, 0.25 and 0.375.
// The ticks before it move the block away from its starting state.
TEST(CombexTides, reset_restarts_the_delay_lfos_a_step_apart)
{
    const auto tides = std::make_unique<CombexTides>(48000);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(tides->delayPhases()[k], 0.0f);
    for (int n = 0; n < 100; ++n)
        tides->tick(Pair(0.5f));
    tides->reset();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(tides->delayPhases()[k], 0.125f * k);
}

TEST(CombexTides, measured_decay_and_freeze)
{
    const double fs = 48000;
    auto tides = std::make_unique<CombexTides>(float(fs));
    tides->setSize(0.5f);
    tides->setDamping(0);
    tides->setDecayTime(2);
    const double t60 = combex_test::measuredT60(*tides, fs, 3.5);
    EXPECT_NEAR(t60, 2.0, 0.5);
    // A new block, so nothing of the decay just measured is left in the lines.
    tides = std::make_unique<CombexTides>(float(fs));
    tides->setDamping(0);
    tides->setDecayTime(2);
    const auto [early, late] = combex_test::frozenLevels(*tides, fs, 0.5, 5.5);
    EXPECT_NEAR(late, early, 0.5);
}

// Gain falls in a straight line, 0.95 - 0.15 d, which gives 0.875 at one half. A cutoff of 0 in
// the table means the corner is not checked for that case. Freeze lifts the shelf gain to 1, so
// the shelf takes nothing from the held sound.
TEST(CombexTides, damping_corner_and_gain)
{
    const auto tides = std::make_unique<CombexTides>(48000);
    struct Case {
        float d, cutoff, gain;
    } cases[] = {{0, 18000, 0.95f}, {1, 1000, 0.8f}, {0.5f, 0, 0.875f}};
    for (const auto &c : cases) {
        tides->setDamping(c.d);
        if (c.cutoff > 0) {
            EXPECT_NEAR(tides->dampingShelf().cutoff, c.cutoff, 2e-4 * c.cutoff) << c.d;
        }
        EXPECT_FLOAT_EQ(tides->dampingShelf().gain, c.gain) << c.d;
    }
    tides->setFreezeEnabled(true);
    EXPECT_EQ(tides->dampingShelf().gain, 1.0f);
}
