// The crackle block: event counts over long runs against Poisson bounds,
// burst peaks from the Pareto quantile 1 / (1 - p) written out, decay
// times, band edges, a zero draw, reset, the density's rescaled interval,
// and the output bound. Noise runs use the fixed seed.
#include "externals/devices/voice/blocks/devices/pland/crackle.h"
#include "tests/externals/devices/voice/voice_blocks.h"

#include "externals/dsp/fast_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using kelmara::blocks::pland::Crackle;

void set(Crackle &c, float f, float d, float i)
{
    c.setFrequency(f);
    c.setDensity(d);
    c.setIntensity(i);
}

// Events in n samples: an event sets the time since it to one period.
std::size_t events(Crackle &c, std::size_t n)
{
    std::size_t count = 0;
    for (std::size_t k = 0; k < n; ++k) {
        c.tick();
        count += c.timeSinceEvent == c.samplePeriod;
    }
    return count;
}

TEST(Crackle, events_come_at_the_density_rate)
{
    voice_test::FixedSeed seed;
    const struct {
        float density, seconds;
        double rate;
    } rows[] = {{0, 60, 20}, {0.5f, 10, 20 + 1980 * 0.125}, {1, 4, 2000}};
    for (const auto &r : rows) {
        Crackle c(44100);
        set(c, 1000, r.density, 0.5f);
        const auto n = static_cast<std::size_t>(r.seconds * 44100);
        // An interval ends on the first sample at or past it: half a
        // sample longer on average.
        const double mean = r.seconds / (1 / r.rate + 0.5 / 44100);
        const auto count = static_cast<double>(events(c, n));
        EXPECT_TRUE(voice_test::poissonPlausible(count, mean)) << r.density << ": " << count << " for " << mean;
    }
}

TEST(Crackle, burst_peaks_follow_the_pareto_quantile)
{
    const struct {
        float p, intensity;
    } rows[] = {{0.0f, 0}, {0.5f, 0}, {0.9f, 0.5f}, {0.99f, 1}, {0.99999994f, 0}, {0.99999994f, 1}};
    for (const auto &r : rows) {
        Crackle c(48000);
        c.setIntensity(r.intensity);
        c.updateAndTriggerEnvelope(r.p);
        const double m = std::clamp(1 / (1 - static_cast<double>(r.p)), 1.0, 30.0);
        const double db = (-40 + 40 * r.intensity) + (49.0 / 29 - 40.0 * r.intensity / 29) * (m - 1);
        EXPECT_NEAR(20 * std::log10(c.envelope), db, 0.01) << r.p << " " << r.intensity;
    }
}

TEST(Crackle, decay_times_spread_with_intensity)
{
    voice_test::FixedSeed seed;
    for (float intensity : {0.0f, 1.0f}) {
        Crackle c(44100);
        c.setIntensity(intensity);
        double shortest = 1, longest = 0;
        for (int k = 0; k < 2000; ++k) {
            c.updateAndTriggerEnvelope(0.5f);
            // 60 dB in T seconds: T = 3 ln 10 / (-ln(1 - c) rate).
            const double t = 3 * std::log(10.0) / (-std::log1p(-static_cast<double>(c.decayCoefficient)) * 44100);
            shortest = std::min(shortest, t), longest = std::max(longest, t);
        }
        EXPECT_NEAR(shortest, 0.001, 2e-5) << intensity;
        EXPECT_NEAR(longest, intensity == 0 ? 0.001 : 0.015, intensity == 0 ? 2e-5 : 3e-4) << intensity;
    }
}

TEST(Crackle, band_edges_stay_within_50_and_18000_hz)
{
    voice_test::FixedSeed seed;
    Crackle c(44100);
    set(c, 5000, 1, 1);
    const float high = 2 * kelmara::dsp::prewarpedTangent(6.2831855f * 18000 / 44100);
    const float low = 2 * kelmara::dsp::prewarpedTangent(6.2831855f * 50 / 44100);
    float most = 0, least = 100;
    for (int k = 0; k < 44100; ++k) {
        c.tick();
        most = std::max(most, c.bandpass.upperStage.coefficient);
        least = std::min(least, c.bandpass.lowerStage.coefficient);
    }
    EXPECT_LE(most, high * 1.00001f);
    EXPECT_GE(least, low * 0.99999f);
    EXPECT_GT(most, high * 0.999f);
    EXPECT_LT(least, low * 1.001f);
}

TEST(Crackle, frequency_zero_is_silent)
{
    voice_test::FixedSeed seed;
    Crackle c(44100);
    set(c, 0, 1, 1);
    for (double v : voice_test::play(c, 44100))
        ASSERT_EQ(v, 0.0);
}

TEST(Crackle, a_zero_draw_schedules_the_next_event_without_a_burst)
{
    Crackle c(44100);
    set(c, 1000, 0, 0);
    c.reset();
    // Words whose next step gives exactly 3.0, the draw 0: y = 0 and
    // x ^ (x << 10) = t with t ^ (t >> 13) = 2^31.
    const unsigned int t = 0x80000000u ^ (0x80000000u >> 13) ^ (0x80000000u >> 26);
    c.eventNoise.x = t ^ (t << 10) ^ (t << 20) ^ (t << 30);
    c.eventNoise.y = 0;
    c.envelope = 0.5f;
    c.decayCoefficient = 0.1f;
    const auto filter = c.filterNoise;
    c.tick();
    EXPECT_EQ(c.lastDraw, 0.0f);
    EXPECT_NEAR(c.eventInterval, std::log(2.0) / 20, 1e-5);
    EXPECT_EQ(c.timeSinceEvent, c.samplePeriod);
    // No new peak: the envelope only decayed, and only the burst noise drew.
    EXPECT_FLOAT_EQ(c.envelope, 0.45f);
    auto once = filter;
    kelmara::dsp::uniformBipolarStep(once);
    EXPECT_EQ(c.filterNoise.x, once.x);
    EXPECT_EQ(c.filterNoise.y, once.y);
}

TEST(Crackle, reset_starts_a_burst_on_the_next_sample)
{
    voice_test::FixedSeed seed;
    Crackle c(44100);
    set(c, 1000, 0, 0.5f);
    voice_test::play(c, 1000);
    c.bandpass.upperStage.s1 = 0.3f;
    c.reset();
    EXPECT_EQ(c.bandpass.upperStage.s1, 0.0f);
    c.tick();
    EXPECT_EQ(c.timeSinceEvent, c.samplePeriod);
}

TEST(Crackle, density_rescales_the_pending_interval)
{
    voice_test::FixedSeed seed;
    Crackle c(44100);
    set(c, 1000, 0, 0);
    voice_test::play(c, 5000);
    const float elapsed = c.timeSinceEvent, interval = c.eventInterval;
    c.setDensity(1);
    EXPECT_EQ(c.timeSinceEvent, elapsed);
    EXPECT_NEAR(c.eventInterval, interval * 20 / 2000, interval * 1e-3);
    EXPECT_NEAR(c.outputGain, std::pow(10.0, 20.0 / 20), 0.01);
}

TEST(Crackle, the_output_is_held_to_one_before_the_rate_factor)
{
    voice_test::FixedSeed seed;
    for (float rate : {44100.0f, 88200.0f}) {
        Crackle c(rate);
        set(c, 2000, 1, 1);
        const auto y = voice_test::play(c, static_cast<std::size_t>(rate));
        double most = 0;
        for (double v : y)
            most = std::max(most, std::fabs(v));
        EXPECT_LE(most, std::sqrt(rate / 44100) * 1.000001) << rate;
        EXPECT_GT(most, 0.1) << rate;
    }
}

} // namespace
