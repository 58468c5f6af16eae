// The noise-loop block: its buffers filled from fixed words, written
// backwards; the loop length and increment; window rates, fade shapes and
// gains; the high-pass refreshed every 32 samples; a tone at the wanted
// pitch; repeatable output; and reset. No fixed seed is needed.
#include "externals/devices/voice/blocks/devices/pland/noise_loop.h"
#include "tests/externals/devices/voice/voice_blocks.h"

#include "externals/dsp/fast_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

using kelmara::blocks::pland::NoiseLoop;

// `rate` is the block's 0 to 1 window rate parameter and not the sample rate, which is fixed when
// the block is built.
void set(NoiseLoop &b, float f, float rate, float fade)
{
    b.setFrequency(f);
    b.setRate(rate);
    b.setFade(fade);
}

TEST(NoiseLoop, buffers_start_from_fixed_words_written_backwards)
{
    NoiseLoop b(44100);
    const auto &o = b.oscillator;
    // The buffer holds a tenth of a second: 44100 / 10 = 4410 samples.
    ASSERT_EQ(o.bufferLength, 4410u);
    // Marsaglia's xorshift (10, 13, 10) from the two words, as floats in [-1, 1).
    std::uint32_t x = 4294967295u, y = 17022023u;
    // One generator runs through all three buffers without starting over, so the second buffer
    // continues where the first one ended and the fill order matters.
    for (int buffer = 0; buffer < 3; ++buffer)
        for (std::uint64_t n = 0; n < o.bufferLength; ++n) {
            const std::uint32_t t = x ^ (x << 10);
            x = y;
            y = y ^ (y >> 10) ^ t ^ (t >> 13);
            // The top 23 bits become the mantissa of a float in [2, 4), and subtracting 3 moves it
            // to [-1, 1). A zero mantissa gives 2 - 3 = -1; the largest stays just below 1.
            const float v = std::bit_cast<float>(0x40000000u | (y >> 9)) - 3.0f;
            // The first value generated is found at index 4409 and the last at index 0.
            ASSERT_EQ(o.buffers[buffer].read(o.bufferLength - 1 - n), v) << buffer << " " << n;
        }
    // The two loop heads and the recorder start on three different buffers.
    EXPECT_EQ(o.firstLoop, 1u);
    EXPECT_EQ(o.secondLoop, 0u);
    EXPECT_EQ(o.record, 2u);
}

TEST(NoiseLoop, loop_length_is_two_periods_within_the_buffer)
{
    // The length is two periods, 2 * rate / f, so 441 Hz at 44.1 kHz gives 200. At 20 Hz two
    // periods would need 4410 samples, and the length is held at 4406, four below the buffer size.
    // The increment is f / (2 * rate) and is not held, so it is the inverse of the length only
    // where the length is not limited.
    const struct {
        float rate, f, length, increment;
    } rows[] = {{44100, 0, 4406, 0},
                {44100, 20, 4406, 10.0f / 44100},
                {44100, 441, 200, 220.5f / 44100},
                {48000, 20500, 48000 / 10250.0f, 10250.0f / 48000},
                {44100, 44100, 2, 0.5f}};
    for (const auto &r : rows) {
        NoiseLoop b(r.rate);
        b.setFrequency(r.f);
        EXPECT_NEAR(b.oscillator.loopLength, r.length, 1e-3) << r.f;
        EXPECT_NEAR(b.oscillator.loopIncrement, r.increment, 1e-9) << r.f;
    }
}

TEST(NoiseLoop, rate_and_fade_shape_the_windows)
{
    const float rate = 48000;
    // The window rate is 0.12 + 59.88 r^3 Hz: r = 0.5 gives 0.12 + 59.88 / 8 = 7.605. The gain
    // spread is zero up to a fade of 0.5 and then 2 * fade - 1, so 0.75 gives 0.5.
    const struct {
        float rate, fade, hz, shapeOverIncrement, spread;
        bool hard;
    } rows[] = {{0, 0, 0.12f, 0, 0, false}, {1, 0, 60, 0, 0, false}, {0.5f, 0.5f, 0.12f + 59.88f / 8, 0.02f, 0, true},
                {1, 1, 60, 0.02f, 1, true}, {1, 0.75f, 60, 0.02f, 0.5f, true}};
    for (const auto &r : rows) {
        NoiseLoop b(rate);
        set(b, 440, r.rate, r.fade);
        const auto &o = b.oscillator;
        // The increment is in windows per sample; times the sample rate it is the window rate in
        // Hz, compared with a relative tolerance.
        EXPECT_NEAR(o.windowIncrement * rate, r.hz, r.hz * 1e-3) << r.rate;
        if (r.hard)
            EXPECT_NEAR(o.fadeShape, r.shapeOverIncrement * o.windowIncrement, 1e-9) << r.fade;
        else
            EXPECT_NEAR(o.fadeShape, 1, 1e-6) << r.fade;
        EXPECT_EQ(o.gainSpread, r.spread) << r.fade;
        // More fade lowers the output gain, and a higher sample rate raises it by the square root
        // of the ratio: fade 1 at 48 kHz gives 1.25 * 1.0433, about 1.304.
        EXPECT_NEAR(b.outputGain, (2 - r.fade) * 1.25 * std::sqrt(rate / 44100), 1e-5) << r.fade;
    }
}

TEST(NoiseLoop, window_gains_spread_only_above_half_fade)
{
    for (float fade : {0.5f, 1.0f}) {
        NoiseLoop b(44100);
        set(b, 440, 1, fade);
        // Both extremes start at 1, the gain without spread, so at fade 0.5 any departure in
        // either direction shows up in the exact comparison.
        float lo = 1, hi = 1;
        // One second at 60 windows per second gives some 60 windows, enough for the gains to
        // spread widely. At fade 1 the spread is 1, so they may lie anywhere from 0 to 2.
        for (int k = 0; k < 44100; ++k) {
            b.tick();
            lo = std::min({lo, b.oscillator.gainA, b.oscillator.gainB});
            hi = std::max({hi, b.oscillator.gainA, b.oscillator.gainB});
        }
        if (fade == 0.5f) {
            EXPECT_EQ(lo, 1.0f);
            EXPECT_EQ(hi, 1.0f);
        } else {
            EXPECT_LT(lo, 0.5f);
            EXPECT_GT(hi, 1.5f);
            EXPECT_GE(lo, 0.0f);
            EXPECT_LE(hi, 2.0f);
        }
    }
}

TEST(NoiseLoop, the_highpass_follows_every_32_samples_and_at_reset)
{
    NoiseLoop b(44100);
    set(b, 440, 0, 0);
    // Setting the frequency leaves the coefficient alone, so this is still the value from before
    // 440 Hz took effect.
    const float before = b.highpassCoefficient;
    const float at440 = 2 * kelmara::dsp::prewarpedTangent(440 * 3.1415927f / 44100);
    for (int k = 1; k < 32; ++k) {
        b.tick();
        ASSERT_EQ(b.highpassCoefficient, before) << k;
    }
    // This is the 32nd tick, the first one to take over the frequency set above.
    b.tick();
    EXPECT_EQ(b.highpassCoefficient, at440);
    b.setFrequency(2000);
    // Reset makes the very next tick refresh the coefficient, so 2000 Hz applies at once instead
    // of after up to 32 samples.
    b.reset();
    b.tick();
    EXPECT_EQ(b.highpassCoefficient, 2 * kelmara::dsp::prewarpedTangent(2000 * 3.1415927f / 44100));
}

TEST(NoiseLoop, the_loop_sounds_at_its_frequency)
{
    for (float rate : {44100.0f, 96000.0f}) {
        NoiseLoop b(rate);
        set(b, 441, 0, 0);
        const auto y = voice_test::play(b, static_cast<std::size_t>(rate / 4));
        // The loop repeats each period: its harmonics stand out over the
        // frequencies between them.
        double on = 0, off = 0;
        for (int k = 1; k <= 20; ++k) {
            on += voice_test::level(y, 441.0 * k, rate);
            off += voice_test::level(y, 441.0 * (k + 0.5), rate);
        }
        EXPECT_GT(on, 10 * off) << rate;
    }
}

TEST(NoiseLoop, two_blocks_with_one_history_sound_alike)
{
    NoiseLoop a(48000), b(48000);
    for (NoiseLoop *x : {&a, &b})
        set(*x, 300, 0.8f, 0.9f);
    for (int k = 0; k < 48000; ++k) {
        // Both blocks change settings before the same sample. Equal output to the end shows that
        // each carries its own noise state and that nothing is shared between them or drawn from
        // outside.
        if (k == 20000)
            for (NoiseLoop *x : {&a, &b})
                set(*x, 1200, 0.3f, 0.2f);
        ASSERT_EQ(a.tick(), b.tick()) << k;
    }
}

TEST(NoiseLoop, reset_restarts_windows_and_heads_with_the_buffers_kept)
{
    NoiseLoop b(44100);
    set(b, 500, 1, 0.7f);
    // At 60 windows per second, 12345 samples cover almost 17 windows, so the phases, heads and
    // gains have left their starting values before the reset.
    voice_test::play(b, 12345);
    const auto first = b.oscillator.firstLoop;
    const float gain = b.oscillator.gainA;
    b.reset();
    const auto &o = b.oscillator;
    EXPECT_EQ(o.windowPhase, 0.0f);
    EXPECT_EQ(o.previousFirstPhase, 0.0f);
    EXPECT_EQ(o.previousSecondPhase, 0.0f);
    EXPECT_EQ(o.loopPhase, 0.0f);
    EXPECT_EQ(b.s1, 0.0f);
    EXPECT_EQ(b.s2, 0.0f);
    // Reset clears the phases and the high-pass states but keeps which buffer the first head plays
    // and the gain already drawn.
    EXPECT_EQ(o.firstLoop, first);
    EXPECT_EQ(o.gainA, gain);
}

} // namespace
