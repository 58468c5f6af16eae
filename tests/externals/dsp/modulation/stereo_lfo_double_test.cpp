// The double LFO driven through its setters: the shapes at the phases the
// block accumulates, the rate update, spin, warp, the random shapes from the
// 64-bit generator written out here, and the analog triangle's smoothing.
#include "externals/dsp/modulation/stereo_lfo.h"

#include "externals/dsp/fixed_seed.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

using kelmara::blocks::StereoLfo;
using kelmara::dsp::FixedSeedSingleton;

namespace {

using Lfo = StereoLfo<double>;

constexpr double kPi = 3.141592653589793;

double tri(double x) { return 1 - std::fabs(2 - std::fabs(4 * x - 3)); }
double frac(double x) { return x - std::floor(x); }
double wrap(double x) { return x >= 1 ? x - 1 : x; }

// The 64-bit generator from the fixed seed: the first two words of the seed
// sequence of 42, low word first, and the xorshift (13, 7, 17) draws.
struct ReferenceNoise {
    std::uint64_t w;
    ReferenceNoise()
    {
        std::seed_seq sequence{42};
        std::uint32_t words[2];
        sequence.generate(words, words + 2);
        w = words[0] | static_cast<std::uint64_t>(words[1]) << 32;
    }
    double next()
    {
        w ^= w << 13;
        w ^= w >> 7;
        w ^= w << 17;
        return std::bit_cast<double>(0x4000000000000000ull | (w >> 12)) - 3.0;
    }
};

struct FixedSeed {
    FixedSeed() { FixedSeedSingleton::getInstance() = 1; }
} const fixedSeed;

// Eight samples a cycle.
Lfo eighths(long shape, double degrees = 0)
{
    Lfo l(8.0f);
    l.setFrequency(1);
    l.setStereoPhase(degrees);
    l.setShape(shape);
    l.reset();
    return l;
}

double g0(double o) { return 1 - std::fabs(2 - std::fabs(4 * o - 2)); }
double g1(double o) { return 1 - std::fabs(2 - std::fabs(4 * o - 3)); }

} // namespace

TEST(StereoLfoDouble, builds_at_one_hertz_half_a_cycle_apart_with_its_smoothing)
{
    Lfo l(48000.0f);
    EXPECT_EQ(l.rate, 1.0);
    EXPECT_EQ(l.stereoOffset, 0.5);
    EXPECT_EQ(l.shape, 0);
    EXPECT_EQ(l.phase.left, 0.0);
    EXPECT_EQ(l.phase.right, 0.5);
    EXPECT_EQ(l.increment.left, 1.0 / 48000);
    // 1 - 2^(-1.4426950408889634 / m) through the biased exponent and the
    // fourth-degree polynomial.
    const double x = -1.4426950408889634 / (48000 * 1.5915494309189535) + 1023;
    const double i = std::floor(x), f = x - i;
    const double p =
        1 + f * (0.6930501027777074 + f * (0.24128749194409327 + f * (0.05217450222326308 + f * 0.013487903054899966)));
    EXPECT_DOUBLE_EQ(l.squareCoefficient, 1 - std::ldexp(p, static_cast<int>(i) - 1023));
    EXPECT_NEAR(l.squareCoefficient, 1.309e-5, 1e-8);
}

TEST(StereoLfoDouble, follows_each_shape_at_the_phases_it_accumulates)
{
    struct Case {
        long shape;
        std::function<double(double)> at;
    } cases[] = {
        {0, [](double w) { return std::sin(2 * kPi * w); }},
        {1, [](double w) { return tri(w); }},
        {3, [](double w) { return 1 - std::fabs(2 - std::fabs(0.4995 * std::floor(8 * w + 0.5) - 3)); }},
        {4, [](double w) { return 1 - std::fabs(2 - std::fabs(0.24975 * std::floor(16 * w + 0.5) - 3)); }},
        {5, [](double w) { return w < 0.5 ? 2 * w : 2 * (w - 1); }},
        {6, [](double w) { return w < 0.5 ? -2 * w : -2 * (w - 1); }},
        {7, [](double w) { return w < 0.5 ? 1.0 : -1.0; }},
        {12, [](double) { return 0.0; }},
        {-1, [](double) { return 0.0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape);
        Lfo l(48000.0f);
        l.setFrequency(3.7);
        l.setStereoPhase(90);
        l.setShape(c.shape);
        l.reset();
        double left = 0, right = 0.25;
        const double step = 3.7 / 48000.0;
        for (int i = 0; i < 30000; ++i) {
            const auto v = l.tick();
            ASSERT_NEAR(v.left, c.at(frac(left)), 2e-6) << i;
            ASSERT_NEAR(v.right, c.at(frac(right)), 2e-6) << i;
            left = wrap(left + step);
            right = wrap(right + step);
        }
    }
    // The 8-step triangle's last sixteenth sits just below 0.
    Lfo steps(16.0f);
    steps.setFrequency(1);
    steps.setStereoPhase(0);
    steps.setShape(3);
    steps.reset();
    for (int i = 0; i < 15; ++i)
        steps.tick();
    EXPECT_NEAR(steps.tick().left, -0.004, 1e-12);
}

TEST(StereoLfoDouble, warps_the_phase_forward_scaled_by_0_999_or_back_unscaled)
{
    for (const double d : {1.0, 0.5, 0.01, -0.3, -1.0}) {
        SCOPED_TRACE(d);
        Lfo l = eighths(5);
        l.setWarp(d);
        for (int i = 0; i < 16; ++i) {
            const double a = (i % 8) / 8.0;
            const double w = d > 0 ? 0.999 * (a + d * (1 - a - std::pow(1 - a, 8))) : a + -d * (std::pow(a, 8) - a);
            ASSERT_NEAR(l.tick().left, w < 0.5 ? 2 * w : 2 * (w - 1), 1e-12) << i;
        }
    }
}

TEST(StereoLfoDouble, leads_the_right_channel_by_the_offset_or_spins_it)
{
    // Every rate update re-derives the right phase from the left one.
    Lfo l = eighths(1, 90);
    EXPECT_EQ(l.phase.right, 0.25);
    l.setPhase(0.875);
    EXPECT_EQ(l.phase.left, 0.875);
    EXPECT_EQ(l.phase.right, 0.125);
    l.setStereoPhase(360);
    EXPECT_EQ(l.phase.right, 0.875);

    // Spin on at a factor of 0: the right channel is the left one.
    Lfo same(48000.0f);
    same.setShape(0);
    same.setFrequency(5);
    same.setStereoPhase(120);
    same.setSpinEnabled(true);
    same.reset();
    for (int i = 0; i < 5000; ++i) {
        const auto v = same.tick();
        ASSERT_EQ(v.left, v.right) << i;
    }

    // A positive factor: the right rate is (1 + spin) times the left, and
    // the stereo offset moves no phase.
    Lfo spin(48000.0f);
    spin.setFrequency(2);
    spin.setSpinEnabled(true);
    spin.setSpin(0.5);
    spin.setShape(1);
    spin.reset();
    EXPECT_EQ(spin.increment.left, 2.0 / 48000);
    EXPECT_EQ(spin.increment.right, 1.5 * 2.0 / 48000);
    for (int i = 0; i < 1000; ++i)
        spin.tick();
    const auto before = spin.phase;
    spin.setStereoPhase(45);
    EXPECT_EQ(spin.phase.left, before.left);
    EXPECT_EQ(spin.phase.right, before.right);

    // An increment of 1 or more: the shapes take the fractional part.
    Lfo fast(8.0f);
    fast.setShape(5);
    fast.setFrequency(1);
    fast.setSpinEnabled(true);
    fast.setSpin(10.5); // 11.5 / 8 cycles a sample on the right
    fast.reset();
    double right = 0;
    for (int i = 0; i < 16; ++i) {
        const double w = frac(right);
        ASSERT_NEAR(fast.tick().right, w < 0.5 ? 2 * w : 2 * (w - 1), 1e-12) << i;
        right = wrap(right + 11.5 / 8);
    }
}

TEST(StereoLfoDouble, freezes_at_zero_hertz_while_the_analog_triangle_settles)
{
    Lfo l(48000.0f);
    l.setFrequency(0);
    l.setPhase(0.6);
    l.setShape(2);
    const double c = l.squareCoefficient;
    double state = 0;
    for (int i = 0; i < 20000; ++i) {
        state += c * (-1 - state);
        const auto v = l.tick();
        ASSERT_NEAR(v.left, state, 1e-12) << i;
    }
    EXPECT_EQ(l.phase.left, 0.6);
    EXPECT_NEAR(l.phase.right, 0.1, 1e-15);

    // The random shapes draw once after reset and then hold.
    for (long shape : {8L, 9L}) {
        SCOPED_TRACE(shape);
        ReferenceNoise reference;
        Lfo r(48000.0f);
        r.setShape(shape);
        r.setFrequency(0);
        r.setStereoPhase(0);
        r.reset();
        for (int i = 0; i < 5; ++i)
            reference.next(); // the construction's and the reset's, but its last
        const double current = reference.next();
        const double held = reference.next(); // the first tick's for sample and hold
        const double first = r.tick().left;
        EXPECT_EQ(first, shape == 9 ? held : current);
        if (shape == 8) {
            EXPECT_EQ(r.smoothLength, std::size_t{1} << 63);
        }
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR(r.tick().left, first, 1e-15) << i;
    }
}

TEST(StereoLfoDouble, reset_restarts_the_phases_and_draws_held_then_current_and_target)
{
    ReferenceNoise reference;
    Lfo l(48000.0f); // its construction resets: three draws
    for (int i = 0; i < 3; ++i)
        reference.next();
    l.setFrequency(100);
    l.setStereoPhase(45);
    for (int i = 0; i < 777; ++i)
        l.tick();
    l.reset();
    EXPECT_EQ(l.phase.left, 0.0);
    EXPECT_EQ(l.phase.right, 0.125);
    const double a = reference.next(), b = reference.next(), r = reference.next();
    EXPECT_EQ(l.sampleAndHold.left, a);
    EXPECT_EQ(l.sampleAndHold.right, b);
    EXPECT_EQ(l.smoothCurrent.left, r);
    EXPECT_EQ(l.smoothCurrent.right, r);
    EXPECT_EQ(l.smoothTarget.left, r);
    EXPECT_EQ(l.smoothTarget.right, r);
    EXPECT_EQ(l.smoothRemaining, 0u);
    EXPECT_EQ(l.smoothLength, 0u);
    EXPECT_EQ(l.previousShapedPhase.left, 1.0);
}

TEST(StereoLfoDouble, holds_fresh_values_and_mixes_the_right_one_by_the_offset)
{
    for (const double degrees : {0.0, 90.0, 180.0, 270.0, 36.0, 300.0}) {
        SCOPED_TRACE(degrees);
        const double o = degrees * 0.002777777777777778;
        ReferenceNoise reference;
        Lfo l = eighths(9, degrees);
        for (int i = 0; i < 6; ++i)
            reference.next(); // the construction's and the reset's
        for (int cycle = 0; cycle < 3; ++cycle) {
            const double a = reference.next(), b = reference.next();
            for (int i = 0; i < 8; ++i) {
                const auto v = l.tick();
                ASSERT_EQ(v.left, a) << cycle << " " << i;
                ASSERT_NEAR(v.right, g0(o) * a + g1(o) * b, 1e-12) << cycle << " " << i;
            }
        }
    }
}

TEST(StereoLfoDouble, ramps_smooth_random_values_one_sample_behind_or_jumps_below_two_samples)
{
    // Whole cycles of 4 and 2 samples: the old value, then the ramp's steps,
    // the goal reached after period - 1 of them.
    for (const std::size_t period : {std::size_t{4}, std::size_t{2}}) {
        SCOPED_TRACE(period);
        ReferenceNoise reference;
        Lfo l(8.0f);
        l.setShape(8);
        l.setFrequency(8.0 / static_cast<double>(period));
        l.reset();
        for (int i = 0; i < 5; ++i)
            reference.next();
        double current = reference.next();
        std::vector<double> expected;
        while (expected.size() < 24) {
            const double target = reference.next();
            reference.next(); // the right channel's
            const double step = (target - current) / static_cast<double>(period - 1);
            expected.push_back(current);
            for (std::size_t j = period - 1; j-- > 0;)
                expected.push_back(target - static_cast<double>(j) * step);
            current = target;
        }
        for (std::size_t i = 0; i < 24; ++i)
            ASSERT_NEAR(l.tick().left, expected[i], 1e-12) << i;
        EXPECT_EQ(l.smoothLength, period);
    }

    // 5 Hz at 8 Hz: a cycle of 1.6 samples jumps to each new value at once,
    // on the samples where the left phase wraps.
    ReferenceNoise reference;
    Lfo l(8.0f);
    l.setShape(8);
    l.setFrequency(5);
    l.reset();
    for (int i = 0; i < 6; ++i)
        reference.next();
    double phase = 0, previous = 1, value = 0;
    for (int i = 0; i < 24; ++i) {
        if (phase < previous) {
            value = reference.next();
            reference.next();
        }
        previous = phase;
        phase = wrap(phase + 5.0 / 8);
        ASSERT_EQ(l.tick().left, value) << i;
    }
    EXPECT_EQ(l.smoothLength, 1u);
}
