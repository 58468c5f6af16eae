// The tarp oscillator block: the tone laws, the sweep from the trigger as
// the progress formula gives it, the construction sweep, decay reaching
// only the next trigger, the frequency cap, and the output span with and
// without noise. Noise runs use the fixed seed.
#include "externals/devices/voice/blocks/devices/pland/tarp.h"
#include "tests/externals/devices/voice/voice_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using kelmara::blocks::pland::TarpOscillator;
using voice_test::play;

TarpOscillator make(float rate, float f, float tone, int decay)
{
    TarpOscillator o(rate);
    o.setFrequency(f);
    o.setTone(tone);
    o.setDecay(decay);
    return o;
}

// The sine's frequency at each of n samples, from its phase steps.
std::vector<double> frequencies(TarpOscillator &o, std::size_t n)
{
    std::vector<double> f(n);
    for (double &v : f) {
        const double before = o.kick.phase;
        o.tick();
        double d = o.kick.phase - before;
        if (d < 0)
            d += 1;
        v = d * o.sampleRate;
    }
    return f;
}

TEST(Tarp, tone_sets_damping_drive_depth_shape_and_noise)
{
    const struct {
        float tone, damping, drive, depth, shape, noise;
    } rows[] = {{0.0f, 0.5f, 1.0f, 2.0f, -0.5f, 0.0f},
                {0.5f, 1 / 2.45f, 2.85f, 3.75f, -0.75f, 0.0f},
                {1.0f, 1 / 2.9f, 4.7f, 30.0f, -1.0f, 0.1f}};
    for (const auto &r : rows) {
        const auto o = make(96000, 440, r.tone, 0);
        EXPECT_NEAR(o.kick.damping, r.damping, 1e-6) << r.tone;
        EXPECT_NEAR(o.kick.drive, r.drive, 1e-5) << r.tone;
        EXPECT_NEAR(o.kick.inverseDrive, 1 / r.drive, 1e-6) << r.tone;
        EXPECT_NEAR(o.kick.rampDepth, r.depth, 1e-5) << r.tone;
        EXPECT_NEAR(o.kick.rampShape, r.shape, 1e-6) << r.tone;
        // The noise keeps its level per hertz: sqrt(96000 / 44100).
        EXPECT_NEAR(o.kick.noiseGain, r.noise * std::sqrt(96000.0 / 44100.0), 1e-6) << r.tone;
    }
}

TEST(Tarp, linear_decay_is_one_sample_at_the_start_frequency)
{
    auto o = make(44100, 440, 0, 0);
    o.reset();
    const auto f = frequencies(o, 2000);
    EXPECT_NEAR(f[0], 440, 1e-3);
    for (std::size_t i = 1; i < f.size(); ++i)
        ASSERT_NEAR(f[i], 220, 1e-3) << i;
    // And the pitch is heard: 220 Hz is the strongest between 100 and 500.
    EXPECT_NEAR(voice_test::strongest(play(o, 8820), 100, 500, 1, 44100), 220, 1);
}

TEST(Tarp, cubic_decay_follows_the_progress_curve)
{
    for (float rate : {48000.0f, 96000.0f}) {
        auto o = make(rate, 440, 0, 1);
        o.reset();
        const auto length = static_cast<std::size_t>(0.75 * rate);
        EXPECT_EQ(o.kick.remaining, length) << rate;
        const auto f = frequencies(o, length + 100);
        // b_n = 1 - (e^(k n / L) - 1) / (e^k - 1), k = -3.75; the block's
        // coarse per-sample factor drifts from it by a fraction of a percent.
        const double k = -3.75;
        for (std::size_t n = 0; n < length; n += 997) {
            const double b = 1 - std::expm1(k * n / length) / std::expm1(k);
            ASSERT_NEAR(f[n], 220 + 220 * b, 0.005 * (220 + 220 * b)) << rate << " " << n;
        }
        for (std::size_t n = length; n < f.size(); ++n)
            ASSERT_NEAR(f[n], 220, 1e-2) << rate << " " << n;
    }
}

TEST(Tarp, a_new_block_sweeps_slowly_then_steeply_for_a_second)
{
    auto o = make(44100, 440, 0, 0);
    const auto f = frequencies(o, 44200);
    // k = +7.5: half way the progress is only (e^3.75 - 1) / (e^7.5 - 1).
    const double b = 1 - std::expm1(3.75) / std::expm1(7.5);
    EXPECT_NEAR(f[22050], 220 + 220 * b, 0.005 * 440);
    EXPECT_GT(f[40000], 300);
    EXPECT_NEAR(f[44150], 220, 1e-2);
}

TEST(Tarp, decay_reaches_only_the_next_trigger)
{
    auto o = make(44100, 440, 0, 1);
    o.reset();
    play(o, 100);
    o.setDecay(0);
    EXPECT_EQ(o.kick.remaining, 33075u - 100);
    o.setDecay(7);
    EXPECT_EQ(o.kick.decayTime, 0.0f);
    o.reset();
    EXPECT_EQ(o.kick.remaining, 1u);
}

TEST(Tarp, the_trigger_restarts_sweep_phase_and_filter)
{
    voice_test::FixedSeed seed;
    auto o = make(48000, 300, 0.9f, 1);
    voice_test::play(o, 5000);
    ASSERT_NE(o.kick.phase, 0.0f);
    ASSERT_NE(o.kick.s1, 0.0f);
    o.reset();
    EXPECT_EQ(o.kick.phase, 0.0f);
    EXPECT_EQ(o.kick.s1, 0.0f);
    EXPECT_EQ(o.kick.s2, 0.0f);
    EXPECT_EQ(o.kick.rampValue, 1.0f);
    EXPECT_EQ(o.kick.rampProgress, 0.0f);
    EXPECT_EQ(o.kick.remaining, 36000u);
    // The curve of this tone: k = 7.5 (-0.5 t - 0.5).
    EXPECT_NEAR(o.kick.rampNormaliser, 1 / std::expm1(-7.125), 2e-3);
}

TEST(Tarp, the_start_frequency_is_capped)
{
    const struct {
        float rate, f, start;
    } rows[] = {{44100, 440, 6600}, {48000, 20500, 22000}, {44100, 20500, 22000}};
    for (const auto &r : rows) {
        auto o = make(r.rate, r.f, 1, 0);
        o.reset();
        EXPECT_NEAR(frequencies(o, 1)[0], r.start, r.start * 1e-5) << r.rate << " " << r.f;
    }
}

TEST(Tarp, frequency_zero_holds_the_phase)
{
    auto o = make(44100, 0, 0, 0);
    o.reset();
    const auto y = play(o, 1000);
    EXPECT_EQ(o.kick.phase, 0.0f);
    for (double v : y)
        ASSERT_EQ(v, 0.0);
}

TEST(Tarp, the_output_stays_within_its_span)
{
    voice_test::FixedSeed seed;
    const struct {
        float tone;
        double low, high;
    } rows[] = {{0, -1.3275, 1.0995},
                // Whatever the noise: the sine and tanh at their extremes.
                {1, 0.7 * (-1 + (-1 - std::tanh(0.3)) / 4.7) - 1e-5, 0.7 * (1 + (1 - std::tanh(0.3)) / 4.7) + 1e-5}};
    for (const auto &r : rows) {
        auto o = make(44100, 110, r.tone, 1);
        double lo = 0, hi = 0;
        for (int t = 0; t < 20; ++t) {
            o.reset();
            const auto y = play(o, 11025);
            lo = std::min(lo, *std::min_element(y.begin(), y.end()));
            hi = std::max(hi, *std::max_element(y.begin(), y.end()));
        }
        EXPECT_GE(lo, r.low) << r.tone;
        EXPECT_LE(hi, r.high) << r.tone;
        if (r.tone == 0) {
            EXPECT_LT(lo, r.low + 0.002);
            EXPECT_GT(hi, r.high - 0.002);
        }
    }
}

} // namespace
