// The square-fifth block: its default square against the band-limited
// steps written out, its aliasing against a naive square of the same
// phase, the morph to three and nine times the pitch, and the range switch.
#include "externals/devices/voice/blocks/devices/pland/square_fifth.h"
#include "tests/externals/devices/voice/voice_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using kelmara::blocks::pland::Square5thOscillator;

Square5thOscillator make(float rate, float f, float amount, float width)
{
    Square5thOscillator o(rate);
    o.setFrequency(f);
    o.setAmount(amount);
    o.setWidth(width);
    return o;
}

// The reference phase p is accumulated in single precision beside the block's, so the two can be
// compared for equality before each tick. The output belongs to the phase before the advance,
// which is why p moves on last.
TEST(Square5thOscillator, defaults_are_the_band_limited_square_on_a_slow_sweep)
{
    for (const float rate : {32000.0f, 44100.0f, 96000.0f}) {
        Square5thOscillator o = make(rate, 440.0f, 0.0f, 0.0f);
        float p = 0.0f;
        for (int n = 0; n < 40000; ++n) {
            // The step grows by 0.075 Hz a sample, so the steps on both sides of an edge are
            // nearly equal and one dt serves the reference for both.
            const float f = 50.0f + 3000.0f * static_cast<float>(n) / 40000.0f;
            o.setFrequency(f);
            ASSERT_EQ(o.phase, p) << n;
            const float y = o.tick();
            const float dt = f / rate;
            ASSERT_FLOAT_EQ(o.increment, dt);
            const double want = voice_reference::bandLimitedSquare(p, dt);
            ASSERT_NEAR(y, want, 5e-4) << rate << " " << n << " " << p;
            ASSERT_LE(std::fabs(y), 1.0f);
            // Where the reference equals the naive square, no edge is within reach of a
            // correction, and the block has to give exactly 1 or -1.
            if (want == voice_reference::naiveSquare(p)) {
                ASSERT_EQ(y, want) << "a correction away from an edge at " << n;
            }
            p += dt;
            if (p >= 1.0f)
                p -= 1.0f;
        }
    }
}

TEST(Square5thOscillator, aliases_far_less_than_a_naive_square_of_the_same_phase)
{
    // With 93 periods in 4096 samples the true harmonics fall on multiples of bin 93, and folded
    // ones land between them: harmonic 23 at bin 2139 folds to 1957, while 21 * 93 is 1953. The
    // energy off the multiples is therefore aliasing.
    const std::size_t n = 4096, k0 = 93; // about 1001 Hz, a whole number of periods
    Square5thOscillator o = make(44100.0f, 44100.0f * k0 / n, 0.0f, 0.0f);
    std::vector<double> limited(n), naive(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The phase has to be read before tick() moves it, or the two squares would be a sample
        // apart.
        naive[i] = voice_reference::naiveSquare(o.phase);
        limited[i] = o.tick();
    }
    const double ours = voice_reference::nonHarmonicEnergy(limited, k0);
    const double plain = voice_reference::nonHarmonicEnergy(naive, k0);
    EXPECT_LT(ours, 0.1 * plain) << ours << " " << plain;
    double mean = 0;
    for (const double y : limited)
        mean += y / double(n);
    EXPECT_NEAR(mean, 0.0, 1e-6) << "DC-free over whole periods";
}

TEST(Square5thOscillator, amount_one_half_is_three_times_the_pitch_and_one_nine_times)
{
    const float rate = 44100.0f;
    const struct {
        float amount;
        double heard;
    } rows[] = {{0.0f, 100}, {0.5f, 300}, {1.0f, 900}};
    for (const auto &r : rows) {
        Square5thOscillator o = make(rate, 100.0f, r.amount, 0.0f);
        std::vector<double> y(44100);
        for (double &v : y)
            v = o.tick();
        const double main = voice_reference::amplitudeAt(y, r.heard, rate);
        // The fundamental of a square between -1 and 1 has amplitude 4 / pi, about 1.273. One
        // second of samples puts each tested frequency on whole periods.
        EXPECT_NEAR(main, 4 / std::numbers::pi, 0.02) << r.amount;
        for (const double below : {100.0, 200.0, 300.0, 600.0})
            if (below < r.heard) {
                EXPECT_LT(voice_reference::amplitudeAt(y, below, rate), 0.002) << r.amount << " " << below;
            }
    }
}

TEST(Square5thOscillator, crossing_one_half_rescales_the_phase_and_keeps_the_wave)
{
    // Both blocks start alike at exactly 0.5, which still belongs to the lower range; a stays
    // there as the reference while b crosses.
    Square5thOscillator a = make(44100.0f, 200.0f, 0.5f, 0.0f), b = make(44100.0f, 200.0f, 0.5f, 0.0f);
    for (int n = 0; n < 77; ++n)
        a.tick(), b.tick();
    const float p = b.phase;
    b.setAmount(0.5001f);
    EXPECT_TRUE(b.upperRange);
    EXPECT_EQ(b.multiplier, 3.0f);
    // The upper range counts its phase at three times the pitch. After 77 samples p is about 77 *
    // 200 / 44100 = 0.349, and three times that, 1.048, wraps to 0.048.
    EXPECT_EQ(b.phase, 3.0f * p - std::floor(3.0f * p));
    double difference = 0;
    for (int n = 0; n < 2000; ++n)
        difference += std::fabs(a.tick() - b.tick());
    EXPECT_LT(difference / 2000, 0.01);
    const float q = b.phase;
    b.setAmount(0.5f);
    EXPECT_FALSE(b.upperRange);
    EXPECT_EQ(b.multiplier, 1.0f);
    // Going back cannot tell which third of the slower cycle the phase came from: 0.048 would
    // return as 0.016, not 0.349. At 0.5 the wave repeats three times a cycle, so the sound
    // carries on.
    EXPECT_EQ(b.phase, q * 0.33333334f);
    b.setAmount(0.5f);
    EXPECT_EQ(b.phase, q * 0.33333334f) << "no second rescale";
}

TEST(Square5thOscillator, width_sets_the_duty_cycle_except_at_one_half)
{
    Square5thOscillator o = make(44100.0f, 440.0f, 0.0f, 1.0f);
    o.tick();
    // Full width stops at about 0.9706 of the cycle, so the pulse keeps a low part.
    EXPECT_NEAR(o.mainWidth, 1.0 - 0.5 / 17.0, 1e-6);
    Square5thOscillator a = make(44100.0f, 440.0f, 0.5f, 0.0f), b = make(44100.0f, 440.0f, 0.5f, 1.0f);
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ(a.tick(), b.tick()) << n;
}

TEST(Square5thOscillator, increments_stop_at_half_a_cycle_and_frequency_0_stands_still)
{
    // Amount 0.7 is in the upper range, where the increment is tripled: 60000 / 44100 is about
    // 1.36 before the cap.
    Square5thOscillator o = make(44100.0f, 20000.0f, 0.7f, 0.3f);
    o.tick();
    EXPECT_EQ(o.increment, 0.5f);
    for (const float amount : {0.0f, 0.3f, 0.7f}) {
        Square5thOscillator z = make(44100.0f, 0.0f, amount, 0.5f);
        // An edge correction scaled by the increment has nothing to divide by at 0 Hz, so the
        // first sample is checked to be finite; the amounts cover both ranges.
        const float first = z.tick();
        EXPECT_TRUE(std::isfinite(first));
        for (int n = 0; n < 100; ++n)
            ASSERT_EQ(z.tick(), first);
    }
}

TEST(Square5thOscillator, reset_restarts_the_phase_and_keeps_the_range)
{
    Square5thOscillator o = make(48000.0f, 300.0f, 0.8f, 0.2f);
    for (int n = 0; n < 100; ++n)
        o.tick();
    o.reset();
    EXPECT_EQ(o.phase, 0.0f);
    EXPECT_TRUE(o.upperRange);
    EXPECT_EQ(o.multiplier, 3.0f);
    // The flag makes the next tick derive its values again from the kept settings, and the block
    // then matches a fresh one sample for sample.
    EXPECT_TRUE(o.dirty);
    Square5thOscillator fresh = make(48000.0f, 300.0f, 0.8f, 0.2f);
    for (int n = 0; n < 500; ++n)
        ASSERT_EQ(o.tick(), fresh.tick()) << n;
}

} // namespace
