// The classic pitch shifter: its construction and window, the half-window
// delay at 0 semitones, octaves up and down against a DFT, the fades of the
// shifted signal, the wrap just below 1 and the stereo phase lock.
#include "externals/dsp/blocks/shifter/classic_pitch_shifter.h"

#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace kelmara::blocks::shifter;

// The expected sample counts below come from this rate: a 0.02 s crossfade is 960 samples, and a
// 0.08 s window is 3840 samples with a half of 1920.
constexpr float rate = 48000.0f;

// Amplitude of the component at hz in the last n samples of y.
double amplitude(const std::vector<double> &y, double hz, std::size_t n)
{
    // Only the tail is measured, so the start-up of the delay line stays out of the result. y must
    // hold at least n samples.
    const std::vector<double> tail(y.end() - static_cast<long>(n), y.end());
    // A sine of amplitude a over whole cycles sums to a * n / 2, which the factor 2 / n turns back
    // into a. The transform takes its frequency in radians per sample.
    return 2.0 * std::abs(dsp_reference::dft(tail, 2.0 * std::numbers::pi * hz / rate)) / static_cast<double>(n);
}

TEST(classic_pitch_shifter, is_built_for_its_rate)
{
    const ClassicPitchShifter s(rate);
    EXPECT_EQ(s.window(), 100.0f);
    EXPECT_EQ(s.halfWindow(), 50u);
    EXPECT_EQ(s.crossfadeLength(), 960u);
    // 0.35 s at 48 kHz is 16800 samples, and the line has two more. At 44.1 kHz the same sum is
    // 15435 + 2 = 15437.
    EXPECT_EQ(s.lineSize(), 16802u);
    EXPECT_EQ(s.transposition(), 0.0f);
    EXPECT_EQ(s.phase, 0.0f);
    EXPECT_EQ(s.phaseIncrement(), 0.0f);
    EXPECT_EQ(s.shiftMix(), 1.0f);
    // A one-pole that settles to 1/1000 in 0.4 s.
    EXPECT_NEAR(s.phaseLockCoefficient(), 1.0 - std::exp(-std::log(1000.0) / (0.4 * rate)), 1e-5);
    EXPECT_EQ(ClassicPitchShifter(44100.0f).lineSize(), 15437u);
}

TEST(classic_pitch_shifter, window_halves_round_away_from_zero)
{
    // The last row decides the rounding: 2000 * 0.0025 is 5 samples, whose half of 2.5 must go to
    // 3, where rounding to even would give 2. The window then becomes 6, twice the rounded half.
    const struct {
        float rate, seconds;
        std::uint64_t half;
    } rows[] = {{48000, 0.08f, 1920}, {48000, 0.01f, 240}, {48000, 0.35f, 8400}, {2000, 0.0025f, 3}};
    for (const auto &r : rows) {
        StereoClassicPitchShifter s(r.rate);
        s.setTransposition({12.0f, 12.0f});
        s.setWindowSize(r.seconds);
        for (const ClassicPitchShifter *c : {&s.shifters.left, &s.shifters.right}) {
            EXPECT_EQ(c->halfWindow(), r.half) << r.rate << " " << r.seconds;
            EXPECT_EQ(c->window(), 2.0f * static_cast<float>(r.half)) << r.seconds;
            // An octave up reads two samples for each one written, so the delay shrinks by one
            // sample per tick and the phase crosses one window in exactly window() ticks,
            // downwards.
            EXPECT_NEAR(c->phaseIncrement() * c->window(), -1.0, 2e-5) << r.seconds;
        }
    }
}

TEST(classic_pitch_shifter, at_zero_semitones_delays_by_half_a_window)
{
    StereoClassicPitchShifter s(rate);
    s.setWindowSize(0.01f);
    std::vector<float> x(2000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.37f * static_cast<float>(i)) + 0.25f * std::cos(0.051f * static_cast<float>(i));
    for (std::size_t i = 0; i < x.size(); ++i) {
        // The right side gets the negated input, so a swap or a mix of the channels would show.
        // The comparison is exact because the output at 0 semitones must be the stored sample
        // itself, 240 ticks old for a 480-sample window.
        const Pair y = s.tick({x[i], -x[i]});
        const float expected = i >= 240 ? x[i - 240] : 0.0f;
        ASSERT_EQ(y.left, expected) << i;
        ASSERT_EQ(y.right, -expected) << i;
    }
}

TEST(classic_pitch_shifter, transposes_by_octaves)
{
    // Every frequency here makes whole cycles in the 24000 samples measured, such as 150 for 300
    // Hz and 600 for 1200 Hz, so the input and output components do not leak into each other.
    const struct {
        float semitones;
        double in, out;
    } rows[] = {{12.0f, 500.0, 1000.0}, {-12.0f, 1000.0, 500.0}, {24.0f, 300.0, 1200.0}};
    for (const auto &r : rows) {
        StereoClassicPitchShifter s(rate);
        s.setWindowSize(0.08f);
        s.setTransposition({r.semitones, r.semitones});
        std::vector<double> y;
        for (int i = 0; i < 48000; ++i) {
            const auto v = static_cast<float>(std::sin(2.0 * std::numbers::pi * r.in * i / rate));
            y.push_back(s.tick({v, v}).left);
        }
        const double shifted = amplitude(y, r.out, 24000), original = amplitude(y, r.in, 24000);
        EXPECT_GT(shifted, 0.5) << r.semitones;
        EXPECT_GT(shifted, 10.0 * original) << r.semitones;
    }
}

TEST(classic_pitch_shifter, fades_the_shifted_signal_over_twenty_milliseconds)
{
    ClassicPitchShifter s(rate);
    // setWindow takes the half window in samples: the bypass checked further down lags by these
    // same 240.
    s.setWindow(240);
    s.setTransposition(5.0f);
    EXPECT_EQ(s.shiftMix(), 1.0f); // it was already in
    for (int i = 0; i < 1000; ++i)
        s.tick(0.0f);
    s.setTransposition(0.0f);
    // The fade takes 959 steps, one less than the crossfade length of 960. After 958 ticks a
    // remainder is left, and the next tick must land on exactly 0.
    for (int i = 0; i < 958; ++i)
        s.tick(0.0f);
    EXPECT_GT(s.shiftMix(), 0.0f);
    s.tick(0.0f);
    EXPECT_EQ(s.shiftMix(), 0.0f);
    // Faded out, the output is the bypass, wherever the taps are.
    std::vector<float> x;
    for (int i = 0; i < 600; ++i) {
        x.push_back(std::sin(0.2f * static_cast<float>(i)));
        const float y = s.tick(x.back());
        if (i >= 240) {
            ASSERT_EQ(y, x[static_cast<std::size_t>(i) - 240]) << i;
        }
    }
    s.setTransposition(5.0f);
    s.tick(0.0f);
    // The first tick of the fade in adds one step of 1 / 959, so the mix climbs from 0 instead of
    // jumping to 1.
    EXPECT_NEAR(s.shiftMix(), 1.0 / 959.0, 1e-6);

    // A NaN counts as not zero in both directions.
    ClassicPitchShifter n(rate);
    n.setTransposition(0.0f);
    n.setTransposition(NAN);
    EXPECT_EQ(n.shiftMix(), 1.0f);
    n.setTransposition(0.0f);
    n.tick(0.0f);
    EXPECT_LT(n.shiftMix(), 1.0f);
}

TEST(classic_pitch_shifter, a_phase_that_would_round_to_one_stays_below_it)
{
    ClassicPitchShifter s(rate);
    s.setWindow(240);
    // The smallest transposition that moves the phase at all.
    for (float t = 1e-7f; !(s.phaseIncrement() < 0.0f) && t < 1.0f; t *= 1.25f)
        s.setTransposition(t);
    ASSERT_LT(s.phaseIncrement(), 0.0f);
    // This makes the case worth testing: the increment is negative, yet so small that wrapping it
    // by adding 1 gives exactly 1.0f, which lies outside the phase's range.
    ASSERT_EQ(0.0f + s.phaseIncrement() + 1.0f, 1.0f);
    s.tick(1.0f);
    // The value is 1 - 2^-23, two float steps below 1.
    EXPECT_EQ(s.phase, 0.99999988f);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(std::isfinite(s.tick(1.0f)));
}

TEST(classic_pitch_shifter, locks_the_right_sweep_onto_the_left)
{
    StereoClassicPitchShifter s(rate);
    s.setWindowSize(0.08f);
    // Unequal transpositions leave each side its own sweep. With a window of 3840 samples, 1000
    // ticks bring the phases to roughly 0.136 apart, which gives the lock something to close.
    s.setTransposition({3.0f, -7.0f});
    EXPECT_FALSE(s.phaseLocked());
    for (int i = 0; i < 1000; ++i)
        s.tick({0.0f, 0.0f});
    ASSERT_NE(s.shifters.left.phase, s.shifters.right.phase);
    s.setTransposition({7.0f, 7.0f});
    EXPECT_TRUE(s.phaseLocked());
    // The difference shrinks by the coefficient each sample and is then snapped.
    float before = 1.0f;
    int snapped = -1;
    for (int i = 0; i < 48000; ++i) {
        s.tick({0.0f, 0.0f});
        float e = std::abs(s.shifters.left.phase - s.shifters.right.phase);
        // The phase is circular, so the distance is the shorter way round: 0.98 and 0.03 are 0.05
        // apart, not 0.95.
        e = std::min(e, 1.0f - e);
        // The small margin covers float rounding in the two phases, which keep sweeping while they
        // approach each other.
        ASSERT_LE(e, before + 1e-6f) << i;
        before = e;
        if (e == 0.0f && snapped < 0)
            snapped = i;
    }
    EXPECT_GT(snapped, 0);
    // An exponential approach alone would only get close. The exact 0 within a second needs the
    // snap.
    EXPECT_LT(snapped, 48000);
    EXPECT_EQ(s.shifters.left.phase, s.shifters.right.phase);
    // In step, the next call leaves the lock off and the phases stay equal.
    s.setTransposition({7.0f, 7.0f});
    EXPECT_FALSE(s.phaseLocked());
    for (int i = 0; i < 5000; ++i) {
        const Pair y = s.tick({std::sin(0.1f * static_cast<float>(i)), std::sin(0.1f * static_cast<float>(i))});
        // Equal outputs need equal delay lines as well as equal phases. Both sides have been fed
        // only zeros up to this loop, so their lines match.
        ASSERT_EQ(y.left, y.right) << i;
    }
}

} // namespace
