/*
 * Checks the float stereo LFO by setting its public fields, deriving the running state with reset
 * or updateRate and then ticking. Expected values come from closed formulas of the phase, or from
 * a second generator that repeats the LFO's random draws one for one. Each random test must
 * therefore first skip the draws made by reset, three in all, or every later comparison is off.
 * Most tests use eight or four samples a cycle, where the phases are exact in binary; others run
 * at 48 kHz to check increments and rounding.
 */
#include "externals/dsp/modulation/stereo_lfo.h"

#include "externals/dsp/fixed_seed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

using kelmara::blocks::StereoLfo;
using kelmara::dsp::FixedSeedSingleton;

namespace {

using Lfo = StereoLfo<float>;

// A triangle that starts at 0, peaks at 1 at a quarter, crosses 0 at one half and reaches -1 at
// three quarters.
double tri(double x) { return 1 - std::fabs(2 - std::fabs(4 * x - 3)); }

// The generator's draws from the fixed seed: the seed sequence of 42 and
// the xorshift (10, 13, 10) steps, written out.
struct ReferenceNoise {
    // The two words are the whole state. Each draw shifts y into x, so the order and number of
    // draws decide every later value.
    std::uint32_t x, y;
    ReferenceNoise()
    {
        std::seed_seq sequence{42};
        std::uint32_t w[2];
        sequence.generate(w, w + 2);
        x = w[0];
        y = w[1];
    }
    float next()
    {
        const std::uint32_t t = x ^ (x << 10);
        x = y;
        y = y ^ (y >> 10) ^ t ^ (t >> 13);
        // The top 23 bits of y become the mantissa of a float in [2, 4), and subtracting 3 moves
        // it to [-1, 1).
        return std::bit_cast<float>(0x40000000u | (y >> 9)) - 3.0f;
    }
};

// Every generator of this file seeds from the fixed sequence.
struct FixedSeed {
    // The constant below is built during static initialisation, so the flag is set before a test
    // body creates an LFO.
    FixedSeed() { FixedSeedSingleton::getInstance() = 1; }
} const fixedSeed;

// Eight samples a cycle: every phase is an exact eighth.
Lfo eighths(int shape, float offset = 0)
{
    Lfo l;
    l.sampleRate = 8;
    l.rate = 1;
    l.shape = shape;
    l.stereoOffset = offset;
    // Reset must follow the assignments, since it derives the increments and the right channel's
    // phase from them.
    l.reset();
    return l;
}

} // namespace

TEST(StereoLfo, follows_each_periodic_shape_over_the_cycle)
{
    const double pi = 3.14159265358979;
    struct Case {
        int shape;
        std::function<double(double)> at;
    } cases[] = {
        {0, [&](double l) { return std::sin(pi / 2 * tri(l)); }},
        {1, [](double l) { return tri(l); }},
        {3, [](double l) { return tri(0.999 * std::floor(8 * l + 0.5) / 8); }},
        {4, [](double l) { return tri(0.999 * std::floor(16 * l + 0.5) / 16); }},
        {5, [](double l) { return 2 * (l < 0.5 ? l : l - 1); }},
        {6, [](double l) { return -2 * (l < 0.5 ? l : l - 1); }},
        {7, [](double l) { return l < 0.5 ? 1 : -1; }},
        {12, [](double) { return 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape);
        // Shapes 3 and 4 round the phase to eighths or sixteenths and scale it by 0.999, so at a
        // quarter they give tri(0.24975) = 0.999 rather than 1. Shape 12 stands for an unknown
        // number, which gives silence.
        Lfo l = eighths(c.shape);
        for (int i = 0; i < 24; ++i) {
            const auto v = l.tick();
            const double expected = c.at((i % 8) / 8.0);
            ASSERT_NEAR(v.left, expected, 2e-6) << i;
            ASSERT_NEAR(v.right, expected, 2e-6) << i;
        }
    }
    Lfo t = eighths(1);
    EXPECT_EQ(t.tick().left, 0.f);
    t.tick();
    EXPECT_EQ(t.tick().left, 1.f);
}

TEST(StereoLfo, smooths_the_square_with_its_coefficient)
{
    Lfo l = eighths(2);
    l.squareCoefficient = 0.25f;
    double state = 0;
    for (int i = 0; i < 24; ++i) {
        // A one-pole filter follows the square of +1 for four samples and -1 for four. From 0 its
        // first outputs are 0.25 and 0.4375.
        state = 0.75 * state + (i % 8 < 4 ? 0.25 : -0.25);
        ASSERT_NEAR(l.tick().left, state, 1e-6) << i;
    }
}

TEST(StereoLfo, skews_the_phase_towards_either_end)
{
    for (const float s : {0.9f, 0.3f, -0.5f, -1.f}) {
        SCOPED_TRACE(s);
        Lfo l = eighths(5);
        l.skew = s;
        for (int i = 0; i < 8; ++i) {
            const double f = i / 8.0;
            // At f = 0.5, a skew of 0.9 moves the phase to about 0.9455 and a skew of -1 moves it
            // to 0.5^8, about 0.0039. The factor 0.999 applies to positive skews only and keeps
            // the result below 1 near the end of the cycle.
            const double skewed = s > 0 ? ((1 - s) * f - s * (std::pow(f - 1, 8) - 1)) * 0.999 : (1 + s) * f - s * std::pow(f, 8);
            ASSERT_NEAR(l.tick().left, 2 * (skewed < 0.5 ? skewed : skewed - 1), 1e-6) << i;
        }
    }
}

TEST(StereoLfo, leads_the_right_channel_by_the_offset_or_spins_it)
{
    Lfo l = eighths(1, 0.5f);
    std::vector<float> left, right;
    for (int i = 0; i < 16; ++i) {
        const auto v = l.tick();
        left.push_back(v.left);
        right.push_back(v.right);
    }
    // Half a cycle is 4 of the 8 samples. The comparison can be exact because both channels go
    // through the same eighths.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(right[i], left[i + 4]) << i;
    Lfo over = eighths(1, 1.25f); // reduced by one: a quarter
    EXPECT_EQ(over.phase.right, 0.25f);

    Lfo spin;
    spin.sampleRate = 48000;
    spin.rate = 2;
    spin.stereoOffset = 0.3f;
    spin.spinEnabled = true;
    spin.spinAmount = 0.5f;
    spin.reset();
    // Spinning starts both channels at phase 0 despite the offset of 0.3. The right one then runs
    // at 2 * (1 + 0.5) = 3 Hz.
    EXPECT_EQ(spin.phase.right, 0.f);
    EXPECT_FLOAT_EQ(spin.increment.left, 2.f / 48000);
    EXPECT_FLOAT_EQ(spin.increment.right, 3.f / 48000);
    spin.spinAmount = 0;
    spin.reset();
    EXPECT_EQ(spin.increment.right, spin.increment.left);
}

TEST(StereoLfo, a_rate_update_keeps_the_phases_only_while_spinning)
{
    Lfo l;
    l.sampleRate = 48000;
    l.rate = 3;
    l.stereoOffset = 0.75f;
    l.reset();
    for (int i = 0; i < 5000; ++i)
        l.tick();
    const float left = l.phase.left;
    // One subtraction is enough, as the phase and the offset are each below 1.
    const auto wrapped = [](float v) { return v >= 1.0f ? v - 1.0f : v; };
    // Offset mode: the right phase follows the left at once.
    l.stereoOffset = 0.5f;
    l.updateRate();
    EXPECT_EQ(l.phase.left, left);
    EXPECT_EQ(l.phase.right, wrapped(left + 0.5f));
    // Spinning by a positive amount: new increments, the phases untouched.
    l.spinEnabled = true;
    l.spinAmount = 0.25f;
    l.rate = 4;
    l.updateRate();
    // The right phase still has the value that the offset update gave it, which shows that this
    // update left it alone.
    EXPECT_EQ(l.phase.right, wrapped(left + 0.5f));
    EXPECT_EQ(l.increment.left, 4.0f / 48000);
    EXPECT_EQ(l.increment.right, 5.0f / 48000);
    // Spin with no amount: both in phase, the offset ignored.
    l.spinAmount = 0;
    l.updateRate();
    EXPECT_EQ(l.phase.right, left);
    EXPECT_EQ(l.increment.right, l.increment.left);
}

TEST(StereoLfo, accumulates_its_phases_in_single_precision)
{
    Lfo l;
    l.sampleRate = 48000;
    l.rate = 1;
    l.shape = 1;
    l.stereoOffset = 0.5f;
    l.reset();
    float left = 0, right = 0.5f;
    const float step = 1.f / 48000;
    for (int i = 0; i < 36000; ++i) {
        const auto v = l.tick();
        ASSERT_NEAR(v.left, tri(left), 2e-6) << i;
        ASSERT_NEAR(v.right, tri(right), 2e-6) << i;
        // The reference adds its steps in float as well. 36000 exact steps would end at 0.75, but
        // rounding takes the sum to about 0.7503, and a phase computed as i / 48000 would miss the
        // tolerance.
        left += step;
        right += step;
        left = left >= 1 ? left - 1 : left;
        right = right >= 1 ? right - 1 : right;
    }
    EXPECT_NEAR(left, 0.7503, 1e-4);
}

TEST(StereoLfo, holds_fresh_random_values_for_a_cycle)
{
    for (const float offset : {0.f, 0.25f, 0.5f, 0.1f}) {
        SCOPED_TRACE(offset);
        ReferenceNoise reference;
        Lfo l = eighths(9, offset);
        for (int draw = 0; draw < 3; ++draw)
            reference.next(); // the reset's
        for (int cycle = 0; cycle < 3; ++cycle) {
            const float a = reference.next(), b = reference.next();
            // The right value is a mix of both draws: offset 0 gives a, 0.25 gives b, 0.5 gives
            // -a, and 0.1 gives 0.6a + 0.4b. Two values are drawn each cycle even when only one is
            // heard.
            const double right = tri(0.25 + offset) * a + tri(offset) * b;
            for (int i = 0; i < 8; ++i) {
                const auto v = l.tick();
                ASSERT_EQ(v.left, a) << cycle << " " << i;
                ASSERT_NEAR(v.right, right, 1e-6) << cycle << " " << i;
            }
        }
    }
}

TEST(StereoLfo, ramps_smooth_random_values_and_shows_each_draw_a_tick_later)
{
    ReferenceNoise reference;
    Lfo l;
    l.sampleRate = 8;
    l.rate = 2; // 4 samples a cycle
    l.shape = 8;
    l.reset();
    reference.next();
    reference.next();
    // The third draw of the reset is the value the first ramp starts from.
    double current = reference.next();
    std::vector<double> expected;
    for (int cycle = 0; cycle < 3; ++cycle) {
        const double target = reference.next();
        reference.next(); // the right channel's
        // Four samples hold three steps. From 0 to 0.9 the outputs are 0, 0.3, 0.6, 0.9, and the
        // next cycle starts by showing 0.9 once more.
        const double step = (target - current) / 3;
        // The value before each update: the old one, then two steps, then the target.
        expected.insert(expected.end(), {current, target - 2 * step, target - step, target});
        current = target;
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(l.tick().left, expected[i], 1e-6) << i;
}

TEST(StereoLfo, jumps_between_smooth_random_values_at_a_rate_of_zero_or_below)
{
    // None of these rates gives a usable cycle length: at 1e-30 Hz it would be about 4.8e34
    // samples, more than a 64-bit count holds. The new value then replaces the old one with no
    // ramp.
    for (const float rate : {0.f, -3.f, 1e-30f}) {
        SCOPED_TRACE(rate);
        ReferenceNoise reference;
        Lfo l;
        l.sampleRate = 48000;
        l.rate = rate;
        l.shape = 8;
        l.reset();
        reference.next();
        reference.next();
        const float before = reference.next();
        const float drawn = reference.next();
        EXPECT_EQ(l.tick().left, before);
        EXPECT_EQ(l.tick().left, drawn);
        EXPECT_EQ(l.smoothRemaining, 0u);
    }
}
