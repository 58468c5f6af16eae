// The bubble block and its random trigger: the rate and gain laws, the
// first bubble's time and slot, event counts over long runs against
// Poisson bounds, one bubble's start values and pitch (3/r by a double
// DFT), dropped radii and busy lanes, the pitch cap, and reset. Noise runs
// use the fixed seed.
#include "externals/devices/voice/blocks/devices/pland/bubble.h"
#include "tests/externals/devices/voice/voice_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using kelmara::blocks::pland::BubbleOscillator;
using kelmara::blocks::pland::BubbleProcess;
using kelmara::blocks::pland::RandomTrigger;
using V = kelmara::dsp::Vec<float, 4>;

void set(BubbleOscillator &b, float f, float rate, float randomness)
{
    b.setFrequency(f);
    b.setMacro1(rate);
    b.setRandomness(randomness);
}

// The values one lane of a group gives, its bubble started here.
std::vector<double> ring(BubbleProcess<V> &g, std::size_t n)
{
    std::vector<double> y(n);
    // Only lane 2 is read, so callers must start their bubble in that lane.
    for (double &v : y)
        v = g.tick()[2];
    return y;
}

// The rate is 1.5 + 498.5 * x^3, so 0.5 gives 1.5 + 62.3125 = 63.8125 events a second. The gain is
// 10^(0.6 * (1 - x)), which turns sparse bubbles up by about 12 dB and dense ones not at all.
TEST(Bubble, rate_sets_the_clock_and_the_gain)
{
    const struct {
        float x;
        double lambda, gain;
    } rows[] = {{0, 1.5, std::pow(10, 0.6)}, {0.5f, 63.8125, std::pow(10, 0.3)}, {1, 500, 1}};
    for (const auto &r : rows) {
        BubbleOscillator b(44100);
        b.setMacro1(r.x);
        EXPECT_NEAR(b.clock.rate, r.lambda, r.lambda * 2e-3) << r.x;
        EXPECT_NEAR(b.gainTarget, r.gain, r.gain * 1e-3) << r.x;
    }
}

TEST(Bubble, defaults_ramp_the_gain_and_wait_for_the_first_bubble)
{
    voice_test::FixedSeed seed;
    BubbleOscillator b(44100);
    set(b, 440, 0, 0);
    EXPECT_NEAR(b.centreRadius, 3.0 / 440, 1e-7);
    EXPECT_NEAR(b.spread, 0.15, 1e-7);
    // The first wait is ln 2 / 1.5, about 0.462 s, which is the median gap between events at that
    // rate.
    EXPECT_NEAR(b.clock.nextTime, std::log(2.0) / 1.5, 1e-4);
    // 220 samples of 5 ms: 219 steps, the first sample still at 0.
    std::vector<float> gains;
    for (int k = 0; k < 221; ++k) {
        gains.push_back(b.gainCurrent);
        b.tick();
    }
    EXPECT_EQ(gains[0], 0.0f);
    EXPECT_NEAR(gains[110], 3.981 * 110 / 219, 1e-3);
    EXPECT_NEAR(gains[219], 3.981, 1e-3);
    EXPECT_EQ(gains[220], gains[219]);
    // Nothing until about 0.462 s, then the first bubble in slot 1.
    const auto first = static_cast<int>(std::log(2.0) / 1.5 * 44100);
    // With the 221 ticks already run, this stops 9 samples before the event, and the next 20
    // samples carry it past.
    voice_test::play(b, static_cast<std::size_t>(first - 230));
    EXPECT_EQ(b.slotIndex, 0u);
    voice_test::play(b, 20);
    EXPECT_EQ(b.slotIndex, 1u);
    EXPECT_GT(b.groups[0].amplitude[1], 0.0f);
}

TEST(Bubble, clock_events_come_at_the_rate)
{
    voice_test::FixedSeed seed;
    const struct {
        float x, seconds;
        double lambda;
    } rows[] = {{0, 400, 1.5}, {0.5f, 20, 63.8125}, {1, 4, 500}};
    for (const auto &r : rows) {
        BubbleOscillator b(44100);
        set(b, 440, r.x, 0);
        std::size_t count = 0;
        const auto n = static_cast<std::size_t>(r.seconds * 44100);
        for (std::size_t k = 0; k < n; ++k) {
            b.tick();
            // A firing clock restarts its time at one sample period, so this equality is true on
            // exactly the ticks with an event.
            count += b.clock.time == b.clock.samplePeriod;
        }
        // Events fall on whole samples, which lengthens the average gap by half a sample. At 500 a
        // second over 4 s that means about 1989 events instead of 2000.
        const double mean = r.seconds / (1 / r.lambda + 0.5 / 44100);
        EXPECT_TRUE(voice_test::poissonPlausible(static_cast<double>(count), mean)) << r.x << ": " << count;
    }
}

TEST(Bubble, a_four_lane_trigger_fires_each_lane_on_its_own)
{
    voice_test::FixedSeed seed;
    RandomTrigger<V> t(44100);
    // The rates differ by up to a thousand times, so lanes that shared a clock or a rate would
    // miss their counts. The slowest still expects about 10 events in 20 s.
    t.setRate(V(5.0f, 50.0f, 500.0f, 0.5f));
    double counts[4] = {};
    for (int k = 0; k < 20 * 44100; ++k) {
        const V e = t.tick();
        for (int l = 0; l < 4; ++l) {
            counts[l] += e[l] != 0;
            // A lane gives 0 when idle and a value from 0 to 1 when it fires. A NaN would be
            // counted as an event above, but fails here.
            ASSERT_TRUE(e[l] == 0 || (e[l] >= 0 && e[l] <= 1));
        }
    }
    const double rates[] = {5, 50, 500, 0.5};
    for (int l = 0; l < 4; ++l)
        EXPECT_TRUE(voice_test::poissonPlausible(counts[l], 20 / (1 / rates[l] + 0.5 / 44100)))
            << l << " " << counts[l];
}

TEST(Bubble, a_bubble_starts_from_its_radius)
{
    const struct {
        float radius, amplitude, damping;
    } rows[] = {{0.0003f, 0.034641f, 433.33f + 1385.64f}, {0.04f, 0.4f, 3.25f + 0.9f}, {0.01f, 0.2f, 13 + 7.2f}};
    for (const auto &r : rows) {
        BubbleProcess<V> g(48000);
        g.startBubble(r.radius, 0.1f, 2);
        EXPECT_NEAR(g.amplitude[2], r.amplitude, 1e-5) << r.radius;
        EXPECT_NEAR((1 - g.decay[2]) * 48000, r.damping, r.damping * 2e-3) << r.radius;
        EXPECT_NEAR(g.frequency[2], 3 / r.radius, 3e-3 / r.radius) << r.radius;
        EXPECT_NEAR(g.slope[2], 0.1 * 3 / r.radius * r.damping / 48000, 1e-3 * g.slope[2]) << r.radius;
        EXPECT_EQ(g.amplitude[0], 0.0f);
    }
}

TEST(Bubble, a_bubble_rings_at_three_over_its_radius)
{
    for (float rate : {44100.0f, 96000.0f}) {
        BubbleProcess<V> g(rate);
        // The rise factor is 0, so the pitch holds at 3 / 0.003 = 1000 Hz for the whole 50 ms
        // measured.
        g.startBubble(0.003f, 0.0f, 2);
        const auto y = ring(g, static_cast<std::size_t>(rate / 20));
        EXPECT_NEAR(voice_test::strongest(y, 500, 1500, 1, rate), 1000, 2) << rate;
    }
    // A rise that would pass half the rate stops there.
    BubbleProcess<V> g(44100);
    // This bubble starts at 7500 Hz with damping 1225, a slope of 62.5 Hz a sample. That covers
    // the way to 22050 in about 233 samples, well within the 2000 run.
    g.startBubble(0.0004f, 0.3f, 2);
    ring(g, 2000);
    EXPECT_EQ(g.frequency[2], 22050.0f);
}

TEST(Bubble, a_sounding_lane_keeps_its_bubble_but_the_slot_moves)
{
    BubbleProcess<V> g(44100);
    g.startBubble(0.01f, 0.1f, 1);
    g.startBubble(0.001f, 0.1f, 1);
    // The second start would have given 3000 Hz; 300 shows that the first bubble still owns the
    // lane.
    EXPECT_NEAR(g.frequency[1], 300, 0.1);
    // A NaN amplitude counts as sounding too, so a new bubble does not overwrite it.
    g.amplitude.loadAtIndex(std::numeric_limits<float>::quiet_NaN(), 3);
    g.startBubble(0.001f, 0.1f, 3);
    EXPECT_TRUE(std::isnan(g.amplitude[3]));

    BubbleOscillator b(44100);
    set(b, 1000, 0, 0);
    b.groups[0].amplitude.loadAtIndex(0.5f, 1);
    // The first call picks slot 1, finds it busy and loses its bubble, yet still advances, so the
    // second call lands in lane 2.
    b.createNewBubble(0.5f);
    b.createNewBubble(0.5f);
    EXPECT_EQ(b.groups[0].amplitude[1], 0.5f);
    EXPECT_GT(b.groups[0].amplitude[2], 0.0f);
}

TEST(Bubble, radii_outside_the_range_are_dropped)
{
    voice_test::FixedSeed seed;
    const struct {
        float f, randomness;
        double low, high;
    } rows[] = {{10, 0, 0.4, 0.6}, {10000, 0, 0.4, 0.6}, {440, 0, 0.99, 1}, {18000, 0, 0, 0.02}};
    for (const auto &r : rows) {
        BubbleOscillator b(44100);
        set(b, r.f, 0, r.randomness);
        int kept = 0;
        for (int k = 0; k < 4000; ++k) {
            const auto before = b.slotIndex;
            b.createNewBubble(0.5f);
            // A dropped radius leaves the slot index alone, while an accepted one moves it even if
            // the lane is busy, so a change means the radius was kept.
            kept += b.slotIndex != before;
            for (auto &g : b.groups)
                g.amplitude = V(0.0f);
        }
        EXPECT_GE(kept / 4000.0, r.low) << r.f;
        EXPECT_LE(kept / 4000.0, r.high) << r.f;
    }
    BubbleOscillator b(44100);
    // A NaN pitch ends at the largest radius instead of passing the NaN on.
    b.setFrequency(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(b.centreRadius, 0.15f);
}

TEST(Bubble, reset_silences_fires_the_clock_and_settles_the_gain)
{
    voice_test::FixedSeed seed;
    BubbleOscillator b(44100);
    set(b, 800, 1, 0.3f);
    voice_test::play(b, 4410);
    // Changing the rate just before the reset starts a new gain ramp, so the equal gains below
    // show that reset finished it.
    b.setMacro1(0.2f);
    b.reset();
    for (auto &g : b.groups)
        EXPECT_FALSE(g.active());
    EXPECT_EQ(b.gainCurrent, b.gainTarget);
    EXPECT_EQ(b.gainStepsLeft, 0u);
    const auto slot = b.slotIndex;
    b.tick();
    EXPECT_EQ(b.clock.time, b.clock.samplePeriod);
    // The clock fires on the first tick after a reset, but the radius drawn may be dropped, so the
    // slot moves by one or not at all.
    EXPECT_LE(b.slotIndex - slot, 1u);
}

} // namespace
