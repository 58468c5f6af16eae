/*
 * Exercises the feedback path, which takes two stereo inputs per tick. The first goes through a
 * moving all-pass and then, unless frozen, the low and high band gains; the second goes through a
 * longer all-pass and is added at one percent. Impulses separate the two paths, sines measure the
 * band gains, and pairs of instances with different settings must agree exactly where a setting
 * should have no effect.
 */
#include "externals/dsp/blocks/combex/diffuser_feedback.h"

#include "externals/dsp/uniform_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using kelmara::blocks::combex::prism::DiffuserFeedback;
using Pair = kelmara::dsp::StereoPair<float>;

namespace {

// Indexes `last` by the length of `delayed`, so `last` must be at least as long. State stays in
// `fb`, so one run continues where the one before stopped.
std::vector<Pair> run(DiffuserFeedback &fb, const std::vector<Pair> &delayed, const std::vector<Pair> &last)
{
    std::vector<Pair> out;
    for (std::size_t t = 0; t < delayed.size(); ++t)
        out.push_back(fb.tick(delayed[t], last[t]));
    return out;
}

std::vector<Pair> noiseBlock(std::size_t n)
{
    kelmara::dsp::UniformNoise<float> noise;
    std::vector<Pair> v(n);
    for (auto &p : v)
        p = Pair(noise.tick(), noise.tick());
    return v;
}

} // namespace

TEST(DiffuserFeedback, band_gains_lose_sixty_decibels_per_decay_time_times_multiplier)
{
    struct Case {
        float rate, decay, low, high;
        std::uint64_t size;
    } cases[] = {{44100, 1, 1, 1, 17550}, {48000, 2, 0.5f, 3, 4800}, {44100, 60, 1, 0.25f, 2281},
                 {96000, 0.1f, 2, 1, 38090}};
    for (const auto &c : cases) {
        const auto fb = std::make_unique<DiffuserFeedback>(c.rate);
        fb->setDecay(c.decay);
        fb->setLowDecayMultiplier(c.low);
        fb->setHighDecayMultiplier(c.high);
        fb->setDiffuserSize(c.size);
        // A band loses 60 dB in decay times multiplier seconds, and one pass lasts size / rate.
        // The first case gives 0.001^(17550 / 44100), about 0.064.
        const double n = double(c.size), fs = c.rate;
        EXPECT_NEAR(fb->lowBandGain(), std::pow(0.001, n / (fs * c.decay * c.low)), 2e-3) << c.decay;
        EXPECT_NEAR(fb->highBandGain(), std::pow(0.001, n / (fs * c.decay * c.high)), 2e-3) << c.decay;
        fb->setFreeze(true);
        EXPECT_NEAR(fb->lowBandGain(), std::pow(0.001, n / (fs * c.decay * c.low)), 2e-3) << "freeze keeps them";
    }
    const auto fresh = std::make_unique<DiffuserFeedback>(44100.0f);
    EXPECT_NEAR(fresh->lowBandGain(), 0.0641, 5e-4);
    // A new instance has equal band gains, so the crossover stays out of the path until they are
    // set apart.
    EXPECT_EQ(fresh->lowBandGain(), fresh->highBandGain());
}

TEST(DiffuserFeedback, at_phase_zero_the_all_passes_delay_by_367_and_3700_and_one_percent_of_the_second_passes)
{
    // At a very high construction rate the LFO barely leaves phase 0.
    const auto fb = std::make_unique<DiffuserFeedback>(1e12f);
    // Freezing takes the band gains out of the path, which leaves the bare all-pass to be read.
    fb->setFreeze(true);
    std::vector<Pair> x(4000, Pair(0.0f)), y(4000, Pair(0.0f));
    // The impulses sit in different channels, so the left output shows only the first path and the
    // right only the second.
    x[0] = Pair(1.0f, 0.0f);
    y[0] = Pair(0.0f, 1.0f);
    const auto out = run(*fb, x, y);
    // First pass through each all-pass: -g; the delayed echo: 1 - g^2.
    EXPECT_FLOAT_EQ(out[0].left, -0.7f);
    EXPECT_FLOAT_EQ(out[0].right, 0.01f * -0.25f);
    EXPECT_NEAR(out[366].left, 0.0f, 1e-4);
    EXPECT_NEAR(out[367].left, 1.0f - 0.49f, 1e-4);
    EXPECT_NEAR(out[3699].right, 0.0f, 1e-4);
    EXPECT_NEAR(out[3700].right, 0.01f * (1.0f - 0.0625f), 1e-5);
}

TEST(DiffuserFeedback, freeze_passes_the_first_all_pass_whatever_the_multipliers)
{
    const auto x = noiseBlock(20000), y = noiseBlock(20000);
    const auto plain = std::make_unique<DiffuserFeedback>(48000.0f);
    const auto split = std::make_unique<DiffuserFeedback>(48000.0f);
    plain->setFreeze(true);
    split->setFreeze(true);
    // The values change after the freeze is on, so a setter must not bring the band gains back
    // into the path.
    split->setLowDecayMultiplier(0.3f);
    split->setHighDecayMultiplier(2.0f);
    split->setDecay(0.2f);
    EXPECT_EQ(run(*plain, x, y), run(*split, x, y));
}

TEST(DiffuserFeedback, with_equal_gains_the_crossover_is_skipped)
{
    const auto x = noiseBlock(20000), y = noiseBlock(20000);
    const auto a = std::make_unique<DiffuserFeedback>(48000.0f);
    const auto b = std::make_unique<DiffuserFeedback>(48000.0f);
    // Only the crossover frequency differs between the two; splitting and summing the bands would
    // leave a trace of it in the output.
    b->setCrossoverFrequency(150.0f);
    a->setLowDecayMultiplier(1.5f);
    a->setHighDecayMultiplier(1.5f);
    b->setLowDecayMultiplier(1.5f);
    b->setHighDecayMultiplier(1.5f);
    EXPECT_EQ(run(*a, x, y), run(*b, x, y));
}

TEST(DiffuserFeedback, unequal_gains_decay_the_lows_and_the_highs_apart)
{
    const float fs = 48000;
    struct Case {
        double hz;
        bool low;
    } cases[] = {{40, true}, {5000, false}}; // higher up the moving all-pass's interpolation softens the level
    for (const auto &c : cases) {
        const auto fb = std::make_unique<DiffuserFeedback>(fs);
        // One pass lasts 0.1 s, so halving the low multiplier squares the low gain relative to the
        // high: at a 1 s decay, 0.251 against 0.501.
        fb->setDiffuserSize(4800);
        fb->setLowDecayMultiplier(0.5f);
        const double expected = c.low ? fb->lowBandGain() : fb->highBandGain();
        // The two gains must lie much further apart than the 3 % tolerance, or a band with the
        // wrong gain could pass.
        ASSERT_GT(fb->highBandGain() / fb->lowBandGain(), 1.8);
        double in = 0, out = 0;
        const Pair silent(0.0f);
        for (int t = 0; t < 96000; ++t) {
            const float s = float(std::sin(2 * std::numbers::pi * c.hz * t / fs));
            const Pair o = fb->tick(Pair(s, s), silent);
            // The first second lets the all-pass and filters settle. The next holds whole periods
            // of both sines, and an all-pass keeps a steady sine's level, so the RMS ratio is the
            // band gain.
            if (t >= 48000) {
                in += double(s) * s;
                out += double(o.left) * o.left;
            }
        }
        EXPECT_NEAR(std::sqrt(out / in), expected, 0.03 * expected) << c.hz;
    }
}

TEST(DiffuserFeedback, reset_clears_the_lines_and_filters_but_keeps_the_lfo)
{
    const auto fb = std::make_unique<DiffuserFeedback>(48000.0f);
    // Unequal gains switch the crossover in, so its filters hold state for the reset to clear.
    fb->setLowDecayMultiplier(0.5f);
    const auto x = noiseBlock(8000);
    run(*fb, x, x);
    const float phase = fb->lfoPhase();
    fb->reset();
    EXPECT_EQ(fb->lfoPhase(), phase);
    // 8000 samples outlast both all-pass delays, about 367 and 3700, so leftovers in either line
    // would be heard.
    const std::vector<Pair> zeros(8000, Pair(0.0f));
    for (const Pair &o : run(*fb, zeros, zeros))
        ASSERT_EQ(o, Pair(0.0f));
}
