/*
 * Tests the whole reverb loop: input enters a diffusion tank, the tank's delayed output passes
 * through the feedback stage, and the result goes back in. The block's state is open to the tests,
 * so they can compare the output with what the tank and feedback hold. Size and decay work
 * together, because the loop gain is derived from the current pass length. Freezing replaces that
 * decay, and unfreezing brings it back.
 */
#include "externals/dsp/blocks/combex/prism.h"

#include "externals/dsp/uniform_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using kelmara::blocks::combex::CombexPrism;
using Pair = kelmara::dsp::StereoPair<float>;

TEST(CombexPrism, size_spans_thirteen_percent_to_all_of_the_longest_diffuser)
{
    struct Case {
        float rate, size;
        std::uint64_t samples;
    } cases[] = {{44100, 0, 2281}, {44100, 1, 17550}, {44100, 0.5f, 9915}, {48000, 0, 2467}, {48000, 1, 18980}};
    // The used length is 0.13 + 0.87 * size of the maximum, rounded down: 0.565 * 17550 = 9915.75
    // gives 9915.
    for (const auto &c : cases) {
        const auto prism = std::make_unique<CombexPrism>(c.rate);
        prism->setDecayTime(3);
        prism->setSize(c.size);
        EXPECT_EQ(prism->state().tank.currentSize(), c.samples) << c.rate << " " << c.size;
        // The loop decay follows the pass length.
        EXPECT_NEAR(prism->state().feedback.lowBandGain(), std::pow(0.001, double(c.samples) / (c.rate * 3.0)), 2e-3);
        // This reports the longest length, whatever the current size is.
        EXPECT_EQ(prism->zezDelayTimeInSamples(), c.rate == 44100 ? 17550u : 18980u);
    }
}

TEST(CombexPrism, an_impulse_comes_out_within_a_slot_and_returns_through_the_first_all_pass)
{
    const auto prism = std::make_unique<CombexPrism>(44100.0f);
    prism->setDecayTime(60);
    prism->setSize(0);
    const std::uint64_t n = prism->state().tank.currentSize();
    int first = -1;
    // A round trip takes n + 1 = 2282 ticks. The impulse re-enters the tank at tick 2282 and can
    // be read back after 4564 ticks, which is 2n + 2.
    for (std::uint64_t t = 0; t < 2 * n + 2; ++t) {
        const Pair out = prism->tick(t == 0 ? Pair(1.0f) : Pair(0.0f));
        EXPECT_FLOAT_EQ(out.left, prism->state().lastOutput.left * 0.7328245f);
        if (first < 0 && out != Pair(0.0f))
            first = int(t);
    }
    EXPECT_GE(first, 0);
    // A slot is 135 samples at this rate, so the first tap sounds within it.
    EXPECT_LT(first, 135);
    // The tank's input at tick n + 1 is read back now: -0.7 times the band
    // gain, plus a little of the second all-pass.
    const float gain = prism->state().feedback.lowBandGain();
    EXPECT_NEAR(prism->state().tank.readDelayedOutput().left, -0.7f * gain, 2e-3);
}

TEST(CombexPrism, reset_silences_everything_and_keeps_the_phases)
{
    const auto prism = std::make_unique<CombexPrism>(48000.0f);
    prism->setSize(0.3f);
    kelmara::dsp::UniformNoise<float> noise;
    for (int t = 0; t < 10000; ++t)
        prism->tick(Pair(noise.tick(), noise.tick()));
    const float tankPhase = prism->state().tank.crossFadePhase(), lfo = prism->state().feedback.lfoPhase();
    prism->reset();
    EXPECT_EQ(prism->state().tank.crossFadePhase(), tankPhase);
    EXPECT_EQ(prism->state().feedback.lfoPhase(), lfo);
    EXPECT_EQ(prism->state().tank.currentSize(), std::uint64_t(0.391f * 18980.0f));
    // 10000 ticks outlast the 7421 samples of the current size, so any sound left in the line
    // would have come out.
    for (int t = 0; t < 10000; ++t)
        ASSERT_EQ(prism->tick(Pair(0.0f)), Pair(0.0f)) << t;
}

TEST(CombexPrism, frozen_the_tail_holds_its_level)
{
    const auto prism = std::make_unique<CombexPrism>(48000.0f);
    prism->setDecayTime(0.5f);
    kelmara::dsp::UniformNoise<float> noise;
    for (int t = 0; t < 40000; ++t)
        prism->tick(Pair(noise.tick(), noise.tick()));
    prism->setFreezeEnabled(true);
    // Sums the energy of one second of output with silent input. Each call moves the reverb on, so
    // the order of calls matters; a is measured before b because declarators are evaluated left to
    // right.
    const auto level = [&] {
        double e = 0;
        for (int t = 0; t < 48000; ++t) {
            const Pair o = prism->tick(Pair(0.0f));
            e += double(o.left) * o.left;
        }
        return e;
    };
    const double a = level(), b = level();
    EXPECT_GT(a, 0);
    // No decay, only the velvet loop's own gain near 1.
    EXPECT_GT(b / a, 0.5);
    EXPECT_LT(b / a, 2.0);
    prism->setFreezeEnabled(false);
    level(); // the line still plays its frozen pass
    // Energy falls by 1e-6 per half second at this setting, so 1e-4 after a whole discarded second
    // leaves a wide margin.
    EXPECT_LT(level() / b, 1e-4) << "60 dB per half second";
}
