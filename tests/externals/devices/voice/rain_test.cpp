// The rain block: damping and density laws, drop counts over long runs
// against Poisson bounds, the drop coefficients' offsets and clamps, the
// wind band at half the frequency (by a double DFT), the pink rows and
// the sway, and reset. Noise runs use the fixed seed.
#include "externals/devices/voice/blocks/devices/pland/rain.h"
#include "tests/externals/devices/voice/voice_blocks.h"

#include "externals/dsp/fast_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kelmara::blocks::pland::RainOscillator;

// The calls to setFrequency draw random numbers, so each use of this helper moves the seeded noise
// stream on and shifts what later draws return.
void set(RainOscillator &b, float f, float resonance, float density)
{
    b.setFrequency(f);
    b.setResonance(resonance);
    b.setDensity(density);
}

// The frequency whose coefficient 2 tan(pi f / rate) is c.
double frequencyOf(double c, double rate) { return std::atan(c / 2) * rate / M_PI; }

TEST(Rain, resonance_sets_the_wind_and_drop_damping)
{
    const struct {
        // The expected dampings are reciprocals: the wind goes from 1/2.5 to 1/38.5 and the drops
        // from 1/6.5 to 1/98.5, so more resonance means less damping.
        float r, wind, drop;
    } rows[] = {{0, 0.4f, 0.153846f}, {1, 0.025974f, 0.010152f}};
    for (const auto &r : rows) {
        RainOscillator b(44100);
        b.setResonance(r.r);
        EXPECT_NEAR(b.windDamping, r.wind, 1e-5) << r.r;
        for (const auto &g : b.drops)
            for (int l = 0; l < 4; ++l)
                EXPECT_NEAR(g.damping[l], r.drop, 1e-5) << r.r;
    }
}

TEST(Rain, drops_fall_at_the_density_rate)
{
    voice_test::FixedSeed seed;
    const struct {
        // The rates fit 0.1 + 9.9 d², as at 0.5, where 0.1 + 2.475 = 2.575 drops a second in each
        // lane. Sparse settings run longer so that enough drops fall for the bound to mean
        // something: 160, 824 and 1600 are expected over the eight lanes.
        float d, seconds;
        double lambda;
    } rows[] = {{0, 200, 0.1}, {0.5f, 40, 2.575}, {1, 20, 10}};
    for (const auto &r : rows) {
        RainOscillator b(44100);
        set(b, 1000, 0, r.d);
        EXPECT_NEAR(b.drops[0].trigger.rate[3], r.lambda, 1e-5);
        double count = 0;
        const auto n = static_cast<std::size_t>(r.seconds * 44100);
        for (std::size_t k = 0; k < n; ++k) {
            b.tick();
            // A lane whose time equals exactly one sample period has just restarted, so each drop
            // is counted in the one tick where it begins. The exact float comparison relies on
            // both values being the same number, not merely close.
            for (const auto &g : b.drops)
                for (int l = 0; l < 4; ++l)
                    count += g.trigger.time[l] == g.trigger.samplePeriod[l];
        }
        EXPECT_TRUE(voice_test::poissonPlausible(count, 8 * r.seconds * r.lambda)) << r.d << ": " << count;
    }
}

TEST(Rain, drop_coefficients_are_offset_and_clamped)
{
    voice_test::FixedSeed seed;
    RainOscillator b(44100);
    // Turned back into frequencies, the two limits are about 20.48 kHz and 20 Hz. They depend on
    // the rate, so the same ceiling gives only 1.585 at 96 kHz.
    EXPECT_NEAR(b.highestCoefficient[0], 17.80, 0.01);
    EXPECT_NEAR(b.lowestCoefficient[0], 0.00285, 1e-5);
    EXPECT_NEAR(RainOscillator(96000).highestCoefficient[0], 1.585, 1e-3);
    const float tuned = kelmara::dsp::prewarpedCoefficient(440.0f, 44100.0f);
    // The offset is added to the coefficient, not to the frequency, so the spread in Hz is
    // lopsided. 440 Hz gives 0.0627, and 0.0127 to 0.1127 reads back as 89 to 790 Hz.
    double lo = 1e9, hi = 0;
    for (int k = 0; k < 200; ++k) {
        const float before = b.drops[1].coefficient[2];
        b.setFrequency(440);
        // Every call draws anew.
        ASSERT_NE(b.drops[1].coefficient[2], before);
        for (const auto &g : b.drops)
            for (int l = 0; l < 4; ++l) {
                ASSERT_GE(g.coefficient[l], tuned - 0.05f);
                ASSERT_LT(g.coefficient[l], tuned + 0.05f);
                lo = std::min(lo, frequencyOf(g.coefficient[l], 44100));
                hi = std::max(hi, frequencyOf(g.coefficient[l], 44100));
            }
    }
    EXPECT_NEAR(lo, 89, 3);
    EXPECT_NEAR(hi, 790, 5);
    // At 0 Hz only the offset is left, and a draw below 0.00285 is held at the floor. That is
    // about 53 % of the range from -0.05 to 0.05, or some 423 of the 800 draws. The highest draw,
    // 0.05, is about 351 Hz.
    int clamped = 0;
    for (int k = 0; k < 100; ++k) {
        b.setFrequency(0);
        for (const auto &g : b.drops)
            for (int l = 0; l < 4; ++l) {
                ASSERT_GE(g.coefficient[l], b.lowestCoefficient[0]);
                ASSERT_LE(frequencyOf(g.coefficient[l], 44100), 352);
                clamped += g.coefficient[l] == b.lowestCoefficient[0];
            }
    }
    EXPECT_GT(clamped, 300);
    EXPECT_LT(clamped, 500);
    // Half of this is 22050 Hz, where the wind's tangent would meet its pole at pi / 2. The wind
    // has a finite limit of its own, apart from the ceiling that the drops share.
    b.setFrequency(44100);
    for (const auto &g : b.drops)
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(g.coefficient[l], b.highestCoefficient[0]);
    EXPECT_EQ(b.windCoefficient, 2 * kelmara::dsp::prewarpedTangent(3.1337388f));
}

TEST(Rain, the_wind_sounds_at_half_the_frequency)
{
    voice_test::FixedSeed seed;
    for (float rate : {44100.0f, 96000.0f}) {
        RainOscillator b(rate);
        set(b, 880, 1, 0);
        // One second of wind alone, without the drops, matches the 1 Hz search step. Full
        // resonance keeps the band narrow enough for noise to peak within 8 Hz of 440.
        std::vector<double> y(static_cast<std::size_t>(rate));
        for (double &v : y)
            v = b.tickWind();
        EXPECT_NEAR(voice_test::strongest(y, 200, 800, 1, rate), 440, 8) << rate;
    }
    // The wind has no 20 Hz floor like the drops: at 0 Hz its output is exactly zero.
    RainOscillator b(44100);
    set(b, 0, 0, 0);
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ(b.tickWind(), 0.0f);
}

TEST(Rain, pink_rows_sum_and_the_sway_turns_at_a_tenth_of_a_hertz)
{
    voice_test::FixedSeed seed;
    RainOscillator b(44100);
    set(b, 440, 0, 0);
    // The counter has 16 bits, so 65536 ticks bring it round to 0 and ten more leave it at 10. The
    // sum is compared on the tick that completes the round too.
    for (int k = 0; k < 65536 + 10; ++k) {
        b.tickWind();
        if (k % 4096 == 4095 || k == 65535) {
            double sum = 0;
            for (float r : b.pinkRows)
                sum += r;
            ASSERT_NEAR(b.pinkSum, sum, 1e-3) << k;
        }
    }
    EXPECT_EQ(b.pinkCounter, 10u);
    RainOscillator s(44100);
    for (int k = 0; k < 110250; ++k)
        s.tickWind();
    // A quarter turn after 2.5 s.
    EXPECT_NEAR(s.swayY, 1, 1e-3);
    // Near the quarter turn x changes in step with any angle error while y barely moves, hence the
    // wider tolerance.
    EXPECT_NEAR(s.swayX, 0, 2e-3);
}

TEST(Rain, reset_clears_the_filters_and_the_sway_only)
{
    voice_test::FixedSeed seed;
    RainOscillator b(44100);
    set(b, 700, 0.5f, 1);
    voice_test::play(b, 30000);
    // The drop schedule and the pink counter are noted before the reset because both must run on
    // through it.
    const float next = b.drops[0].trigger.nextTime[1];
    const std::uint16_t counter = b.pinkCounter;
    b.reset();
    for (const auto &g : b.drops)
        for (int l = 0; l < 4; ++l) {
            EXPECT_EQ(g.s1[l], 0.0f);
            EXPECT_EQ(g.s2[l], 0.0f);
        }
    EXPECT_EQ(b.windS1, 0.0f);
    EXPECT_EQ(b.windS2, 0.0f);
    // The sway goes back to the point (1, 0) and not to zero, since a rotation of the zero vector
    // would never leave it.
    EXPECT_EQ(b.swayX, 1.0f);
    EXPECT_EQ(b.swayY, 0.0f);
    EXPECT_EQ(b.drops[0].trigger.nextTime[1], next);
    EXPECT_EQ(b.pinkCounter, counter);
}

} // namespace
