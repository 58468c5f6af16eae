/*
 * Compares the block with an independent double-precision model of its delay lengths. Size and
 * distance are turned into pitches, the pitches into periods, and these set the diffuser delays D
 * and the long delays E for left and right. Line allocation, loop gain and expected decay time are
 * all derived from those four lengths, so an error in the model shows up in several tests. The
 * model takes the size already squared, while setSize takes the plain value.
 */
#include "externals/dsp/blocks/combex/quartz.h"

#include "combex_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using kelmara::blocks::combex::CombexQuartz;
using kelmara::blocks::combex::detail::buildSizeParams;
using combex_test::Pair;

namespace {

// Frequency of a note number in equal temperament: 69 gives 440 Hz, and 12 less halves it. Lengths
// are written as fs / F(n), one period of that note in samples.
double F(double n) { return 440 * std::pow(2.0, (n - 69) / 12); }

// Delay lengths in samples; the second letter is the channel. They are fractional, and tests round
// them only where a line is allocated.
struct Reference {
    double DL, DR, EL, ER;
};

// a is the squared size and b the distance, both from 0 to 1. Raising either lowers the notes and
// so lengthens the periods, except that at b = 1 both notes are 0 and a acts through the stretch
// alone.
Reference reference(double a, double b, double fs)
{
    const double pL = (1 - b) * 47 * std::pow(2.0, -1.25 * a), pR = (1 - b) * 46 * std::pow(2.0, -1.5 * a);
    // At b = 0 the stretch is 1. At b = 1 it runs from 0.5 for a = 0 to 4 for a = 1.
    const double stretch = (1 - b) + b * (0.5 * (1 - a * a) + 4 * a * a);
    const double DL = stretch * fs / F(pL), DR = stretch * fs / F(pR);
    // The long delays take the period of the opposite channel's note, which keeps left and right
    // from being simple multiples of their own diffusers.
    return {DL, DR, 1.49 * DL + fs / F(pR - 1 + b), 1.49 * DR + fs / F(pL - 1 + b)};
}

} // namespace

TEST(CombexQuartz, size_parameters_follow_the_pitch_formulas)
{
    struct Case {
        double a, b, fs;
    } cases[] = {{0, 0, 48000}, {0, 1, 48000}, {1, 1, 48000}, {0.25, 0.5, 44100}, {1, 0, 96000}, {0.5, 0.9, 48000}};
    for (const auto &c : cases) {
        const auto got = buildSizeParams(c.a, c.b, c.fs);
        const auto want = reference(c.a, c.b, c.fs);
        EXPECT_NEAR(got.DL, want.DL, 1e-5 * want.DL) << c.a << " " << c.b;
        EXPECT_NEAR(got.DR, want.DR, 1e-5 * want.DR) << c.a << " " << c.b;
        EXPECT_NEAR(got.EL, want.EL, 1e-5 * want.EL) << c.a << " " << c.b;
        EXPECT_NEAR(got.ER, want.ER, 1e-5 * want.ER) << c.a << " " << c.b;
    }
    // Size 0, distance 0: one period of about 123.5 Hz and 116.5 Hz.
    const auto base = buildSizeParams(0, 0, 48000);
    EXPECT_NEAR(48000 / base.DL, 123.47, 0.01);
    EXPECT_NEAR(48000 / base.DR, 116.54, 0.01);
    // EL uses the right note, 46 - 1 = 45 or 110 Hz: 1.49 * 388.8 + 436.4 is about 1015.6 samples.
    EXPECT_NEAR(base.EL, 1.49 * base.DL + 48000 / F(45), 1e-3);
    EXPECT_NEAR(base.ER, 1.49 * base.DR + 48000 / F(46), 1e-3);
}

TEST(CombexQuartz, allocates_for_size_one_and_distance_one)
{
    for (const float fs : {44100.0f, 48000.0f}) {
        const auto quartz = std::make_unique<CombexQuartz>(fs);
        // This corner is the largest: the notes are at their lowest, 0, and the stretch at its
        // highest, 4. At 48000 DL is about 23484 samples and EL about 40862.
        const auto largest = buildSizeParams(1, 1, fs);
        // The depth is 0.16 of a base period, about 62 samples on the left at 48000. It doesn't
        // grow with size or distance.
        const double depthL = 0.16 * fs / F(47), depthR = 0.16 * fs / F(46);
        EXPECT_NEAR(quartz->modulationDepth()[0], depthL, 1e-5 * depthL);
        EXPECT_NEAR(quartz->modulationDepth()[1], depthR, 1e-5 * depthR);
        for (int k = 0; k < 3; ++k) {
            // Each of the three stages gets room for the full D plus the modulation depth, though
            // the earlier stages are tapped sooner.
            EXPECT_EQ(quartz->allpassLineSize(false, k), std::uint64_t(depthL + largest.DL) + 5);
            EXPECT_EQ(quartz->allpassLineSize(true, k), std::uint64_t(depthR + largest.DR) + 5);
        }
        EXPECT_EQ(quartz->mainLineSize(false), std::uint64_t(largest.EL) + 4);
        EXPECT_EQ(quartz->mainLineSize(true), std::uint64_t(largest.ER) + 4);
        EXPECT_NEAR(double(quartz->zezDelayTimeInSamples()),
                    std::floor(2.31 * std::max(largest.DL, largest.DR) + std::max(largest.EL, largest.ER)), 1.0);
        // The largest setting runs inside the allocation at full modulation.
        quartz->setSize(1);
        quartz->setDistance(1);
        quartz->setModulation(1);
        quartz->setDiffusion(1);
        // A run at the extreme settings exercises the longest reads; it checks no values.
        for (int n = 0; n < 2000; ++n)
            quartz->tick(Pair(n == 0 ? 1.0f : 0.0f, 0.0f));
    }
}

TEST(CombexQuartz, gain_and_modulation_rate)
{
    const float fs = 48000;
    const auto quartz = std::make_unique<CombexQuartz>(fs);
    quartz->setSize(0.5f);
    quartz->setDistance(0.3f);
    quartz->setDecayTime(3);
    // Size 0.5 enters as its square, 0.25.
    const auto p = reference(0.25, 0.3, fs);
    // The gain uses the mean of the left and right passes, so both channels share one value.
    const double g = std::pow(0.001, ((p.DL + p.EL) + (p.DR + p.ER)) * 0.5 / (3 * fs));
    EXPECT_NEAR(quartz->feedbackGain(), g, 1e-5);
    quartz->setFreezeEnabled(true);
    EXPECT_EQ(quartz->feedbackGain(), 1.0f);
    quartz->setFreezeEnabled(false);
    // Leaving the freeze must restore the gain without the decay being set again.
    EXPECT_NEAR(quartz->feedbackGain(), g, 1e-5);
    quartz->setModulation(0);
    EXPECT_NEAR(quartz->modulationRate(), 0.1, 1e-4);
    quartz->setModulation(1);
    EXPECT_NEAR(quartz->modulationRate(), 4.5, 1e-3);
    quartz->setModulation(0.25f);
    // The rate moves between 0.1 and 4.5 Hz on a log scale, along the square root of the setting:
    // 0.25 gives the halfway point, sqrt(0.1 * 4.5) = 0.67 Hz. The constants are the logs of the
    // two ends.
    EXPECT_NEAR(quartz->modulationRate(), std::exp(0.5 * -2.3026 + 0.5 * 1.5041), 1e-4);
}

TEST(CombexQuartz, distance_one_sounds_only_the_diffuser_taps)
{
    // Diffusion 0: the diffuser is three plain delays tapped 0.5, 0.8, 1.0.
    const float fs = 48000;
    const auto quartz = std::make_unique<CombexQuartz>(fs);
    quartz->setDistance(1);
    quartz->setDiffusion(0);
    quartz->setModulation(0);
    quartz->setHighDamping(0);
    quartz->setLowDamping(0);
    const auto p = quartz->sizeParams();
    std::vector<float> out;
    // 2.4 DL is a little more than the 2.31 DL of the three stages together, so the last tap is
    // included.
    for (int n = 0; n < int(2.4 * p.DL); ++n)
        out.push_back(quartz->tick(Pair(n == 0 ? 1.0f : 0.0f, 0.0f)).left);
    // Nothing before the first stage's delay 0.506 DL.
    for (int n = 0; n < int(0.506 * p.DL) - 2; ++n)
        ASSERT_EQ(out[n], 0.0f) << n;
    double energy = 0;
    for (const float v : out)
        energy += double(v) * v;
    EXPECT_GT(energy, 0.0);
}

TEST(CombexQuartz, silence_after_reset)
{
    const auto quartz = std::make_unique<CombexQuartz>(48000);
    quartz->setModulation(1);
    quartz->setDiffusion(0.7f);
    for (int n = 0; n < 20000; ++n)
        quartz->tick(Pair(std::sin(0.01f * n), std::cos(0.013f * n)));
    quartz->reset();
    // Exact zeros are asked for, so modulation and diffusion must not bring back anything held
    // before the reset.
    for (int n = 0; n < 20000; ++n) {
        const Pair out = quartz->tick(Pair(0.0f, 0.0f));
        ASSERT_EQ(out.left, 0.0f) << n;
        ASSERT_EQ(out.right, 0.0f) << n;
    }
}

TEST(CombexQuartz, measured_decay_and_freeze)
{
    const double fs = 48000;
    auto quartz = std::make_unique<CombexQuartz>(float(fs));
    quartz->setSize(0.5f);
    quartz->setDistance(0.5f);
    quartz->setDiffusion(0);
    quartz->setHighDamping(0);
    quartz->setLowDamping(0);
    quartz->setModulation(0);
    quartz->setDecayTime(2);
    // The gain is set for a pass of D + E samples, but a half loop runs
    // through the three diffuser delays (2.31 D), the long delay (E + 1) and
    // the cross feedback (1): the tail outlasts the setting by that ratio.
    const auto p = reference(0.25, 0.5, fs);
    const double set = (p.DL + p.EL + p.DR + p.ER) * 0.5;
    const double pass = (2.31 * (p.DL + p.DR) + p.EL + p.ER) * 0.5 + 2;
    // With these settings pass / set is about 8754 / 6458 = 1.36, so a 2 s setting is expected to
    // last about 2.7 s.
    const double t60 = combex_test::measuredT60(*quartz, fs, 4.5);
    EXPECT_NEAR(t60, 2.0 * pass / set, 0.25 * 2.0 * pass / set) << pass / set;
    // A new instance starts with empty lines. Damping is left alone this time, because a freeze
    // holds both shelf gains at 1.
    quartz = std::make_unique<CombexQuartz>(float(fs));
    quartz->setSize(0.5f);
    quartz->setDiffusion(0.5f);
    quartz->setModulation(0);
    quartz->setDecayTime(2);
    const auto [early, late] = combex_test::frozenLevels(*quartz, fs, 0.5, 5.5);
    EXPECT_NEAR(late, early, 0.5);
}

TEST(CombexQuartz, damping_shelves_by_the_squared_settings)
{
    const auto quartz = std::make_unique<CombexQuartz>(48000);
    struct Case {
        float x;
        // The gains follow the square of the setting: 0.5 takes a quarter of the way, so the high
        // gain is 0.68. A cutoff of 0 in the table means that the cutoffs are not checked for that
        // row.
        double highCutoff, highGain, lowCutoff, lowGain;
    } cases[] = {{0, 5274, 0.79, 8372, 1}, {1, 2091, 0.35, 1174, 0.5}, {0.5f, 0, 0.79 * 0.75 + 0.35 * 0.25, 0, 0.875}};
    for (const auto &c : cases) {
        quartz->setHighDamping(c.x);
        quartz->setLowDamping(c.x);
        if (c.highCutoff > 0) {
            EXPECT_NEAR(quartz->highShelf().cutoff, c.highCutoff, 1.0) << c.x;
            EXPECT_NEAR(quartz->lowShelf().cutoff, c.lowCutoff, 1.0) << c.x;
        }
        EXPECT_NEAR(quartz->highShelf().gain, c.highGain, 1e-6) << c.x;
        EXPECT_NEAR(quartz->lowShelf().gain, c.lowGain, 1e-6) << c.x;
    }
    quartz->setFreezeEnabled(true);
    // The shelves are still set to 0.5 here, so the unity gains come from the freeze. Without them
    // a frozen loop would lose its highs and lows pass by pass.
    EXPECT_EQ(quartz->highShelf().gain, 1.0f);
    EXPECT_EQ(quartz->lowShelf().gain, 1.0f);
}
