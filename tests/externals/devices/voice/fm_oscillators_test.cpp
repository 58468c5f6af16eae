// The FM voices: the block glide, the interpolating FM generator's table
// walk, index limit and reset, its spectrum against Bessel amplitudes, and
// the fold-FM and harmonic-FM blocks built on it, below, at and above the
// internal rate.
#include "externals/devices/voice/blocks/devices/pland/fold_fm.h"
#include "externals/devices/voice/blocks/devices/pland/harmonic_fm.h"
#include "externals/devices/voice/blocks/devices/pland/linear_ramp.h"
#include "externals/dsp/fast_math.h"
#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace kelmara::blocks::pland;

// J_n(x) by its power series.
double besselJ(int n, double x)
{
    // Builds the first term of the series, (x/2)^n / n!, which is 1 for n = 0. The order n must
    // not be negative.
    double term = 1;
    for (int k = 1; k <= n; ++k)
        term *= x / 2 / k;
    double sum = term;
    // Each term follows from the one before, so no factorial is computed. The arguments here stay
    // below 0.32, where the terms vanish long before k reaches 60; besselJ(1, 0.314) is about
    // 0.155.
    for (int k = 1; k < 60; ++k) {
        term *= -(x / 2) * (x / 2) / (k * (k + n));
        sum += term;
    }
    return sum;
}

// Ticks the block on from its present state without a reset, so any glide still running is heard
// at the start of the result. Some tests drop the result and call this only to move the block on.
template <typename Block> std::vector<double> play(Block &b, size_t n)
{
    std::vector<double> y(n);
    for (double &v : y)
        v = b.tick();
    return y;
}

// The amplitude of the component at f over the last samples of y, which
// hold whole periods of f.
double amplitude(const std::vector<double> &y, size_t n, double f, double rate)
{
    // Takes the tail of y, which leaves the glides at its start out of the measurement. n must not
    // exceed the size of y.
    const std::vector<double> part(y.end() - static_cast<long>(n), y.end());
    // A sine of amplitude A summed over n samples has magnitude A * n / 2, so the factor 2 / n
    // gives back A.
    return std::abs(dsp_reference::dft(part, 2 * M_PI * f / rate)) * 2 / static_cast<double>(n);
}

TEST(LinearRamp, jumps_or_lands_on_the_target_in_length_minus_one_steps)
{
    // Lengths 0 and 1 jump to the target, and equal ends need no steps whatever the length.
    // Otherwise a length of 220 takes 219 steps.
    const struct {
        float from, to;
        std::uint64_t length, steps;
    } rows[] = {{0, 1, 0, 0}, {0, 1, 1, 0}, {0.5f, 0.5f, 220, 0}, {0, 1, 2, 1}, {0, 3, 220, 219}, {1, 0.25f, 240, 239}};
    for (const auto &r : rows) {
        LinearRamp g{r.from, r.from};
        g.setTarget(r.to, r.length);
        EXPECT_EQ(g.remaining, r.steps) << r.length;
        // Stops one step short of the target. Writing i + 1 < steps avoids subtracting from an
        // unsigned zero, so the rows without steps skip the loop.
        for (std::uint64_t i = 0; i + 1 < r.steps; ++i) {
            g.advance();
            EXPECT_NE(g.current, r.to) << i;
        }
        g.advance();
        // The comparison is exact: rounding in the summed steps must not leave the ramp beside its
        // target.
        EXPECT_EQ(g.current, r.to) << r.length;
        EXPECT_FALSE(g.advance());
    }
    // A new target restarts from where the glide stands.
    LinearRamp g;
    // Ten steps of 0.1, of which five bring the glide to 0.5. The next target, 0, is then ten
    // steps away, which gives a step of -0.05.
    g.setTarget(1, 11);
    for (int i = 0; i < 5; ++i)
        g.advance();
    g.setTarget(0, 11);
    EXPECT_EQ(g.remaining, 10u);
    EXPECT_FLOAT_EQ(g.step, -0.05f);
}

TEST(InterpolatingFm, multipliers_are_semitone_powers_of_two)
{
    const auto m = makeMultipliersFromSemitones({2, 3, 5, 7, 11, 12, 15, 19});
    ASSERT_EQ(m.size(), 8u);
    const float s[] = {2, 3, 5, 7, 11, 12, 15, 19};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(m[i], std::pow(2.0, s[i] / 12), 2e-5 * m[i]) << i;
    EXPECT_EQ(m[5], 2.0f);
}

TEST(InterpolatingFm, position_walks_the_table_even_entries_on_a_odd_on_b)
{
    const float r = 440.0f / 44100;
    // The voice with a gain above 0 sounds the entry given.
    struct row {
        float position;
        size_t a, b;
        float gainA;
    };
    // A voice with gain 0 is not checked for its increment, so the table index given for it in a
    // row is only a filler.
    const auto check = [r](const detail::InterpolatingFmOscillator &o, const row &w, const float *table) {
        EXPECT_NEAR(o.modulatorGainA, w.gainA, 1e-5) << w.position;
        EXPECT_NEAR(o.modulatorGainB, 1 - w.gainA, 1e-5) << w.position;
        if (w.gainA > 0) {
            EXPECT_EQ(o.modulatorIncrementA, table[w.a] * r) << w.position;
        }
        if (w.gainA < 1) {
            EXPECT_EQ(o.modulatorIncrementB, table[w.b] * r) << w.position;
        }
    };
    // Fold-FM: the position is mod squared over eight entries.
    const row fold[] = {{0, 0, 1, 1}, {0.5f, 2, 1, 0.75f}, {1, 7, 7, 0}};
    const auto m = makeMultipliersFromSemitones({2, 3, 5, 7, 11, 12, 15, 19});
    // Position 0.5 squared is 0.25, and 0.25 * 7 is 1.75, between entries 1 and 2. Entry 2 is even
    // and sits on A with gain 0.75, while entry 1 keeps 0.25 on B.
    for (const auto &w : fold) {
        FoldFmOscillator b(44100);
        b.setFrequency(440);
        b.setModulation(w.position);
        b.setShaping(0);
        b.reset();
        check(b.oscillator, w, m.data());
    }
    // Harmonic-FM: the ratio walks 18 entries linearly.
    const float ratios[] = {0.25f, 0.333333f, 0.5f, 0.666666f, 0.75f, 1, 1.2f, 1.333333f, 1.5f,
                            2,     3,         4,    5,         6,     7, 8, 9,    10};
    // The position times 17 is the place in the table: 0.5 gives 8.5 and shares the sound equally
    // between entries 8 and 9. 5/17 lands on entry 5, heard on B alone, and 6/17 on entry 6, heard
    // on A alone.
    const row harmonic[] = {{0, 0, 1, 1}, {5.0f / 17, 4, 5, 0}, {0.5f, 8, 9, 0.5f}, {1, 17, 17, 0}, {6.0f / 17, 6, 5, 1}};
    for (const auto &w : harmonic) {
        HarmonicFmOscillator b(44100);
        b.setFrequency(440);
        b.setRatio(w.position);
        b.reset();
        check(b.oscillator, w, ratios);
    }
}

TEST(InterpolatingFm, index_vanishes_where_the_modulator_reaches_past_point_four)
{
    // Entry 7 of the fold table at 5000 Hz: carrier and modulator alone
    // pass 0.4 of the rate, so the voice is the carrier's sine.
    FoldFmOscillator b(44100);
    b.setFrequency(5000);
    b.setModulation(1);
    b.setShaping(0);
    b.reset();
    auto &o = b.oscillator;
    // Position 1 is entry 7, an odd one, so voice B carries it. The carrier increment is 0.113 and
    // the modulator's 2.997 times that, 0.340, which makes 0.453 together.
    EXPECT_GT(o.baseIncrement + o.modulatorIncrementB, 0.4f);
    for (int i = 0; i < 300; ++i) {
        // The phase has to be read before the tick, which moves it on. Exact equality shows that
        // no trace of modulation is left.
        const float p = o.carrierPhase;
        ASSERT_EQ(o.tick(), kelmara::dsp::fastSinCycles(p)) << i;
    }
    // Modulator increments stop at 0.5: the top ratio at half of 32 kHz.
    HarmonicFmOscillator h(32000);
    // 20000 / 32000 is 0.625, so the carrier's own increment is held at 0.5 as well.
    h.setFrequency(20000);
    h.setRatio(1);
    h.reset();
    EXPECT_EQ(h.oscillator.carrierIncrement, 0.5f);
    EXPECT_EQ(h.oscillator.modulatorIncrementA, 0.5f);
    EXPECT_EQ(h.oscillator.modulatorIncrementB, 0.5f);
}

TEST(InterpolatingFm, spectrum_has_bessel_sidebands_at_ratio_spacing)
{
    // Ratio 1.2 alone (entry 6): sidebands at 1000 +- 1200k Hz.
    for (float index : {0.0f, 0.02f, 0.05f}) {
        HarmonicFmOscillator b(44100);
        b.setFrequency(1000);
        b.setAmount(index);
        b.setRatio(6.0f / 17);
        b.reset();
        const auto y = play(b, 44100);
        const size_t n = 22050; // whole periods of 200 Hz, after the glides
        // The index is a phase deviation in cycles and Bessel arguments are in radians: 0.05 gives
        // a beta of 0.314.
        const double beta = 2 * M_PI * index;
        EXPECT_NEAR(amplitude(y, n, 1000, 44100), std::fabs(besselJ(0, beta)), 2e-4) << index;
        EXPECT_NEAR(amplitude(y, n, 2200, 44100), std::fabs(besselJ(1, beta)), 2e-4) << index;
        // The first lower sideband lies at 1000 - 1200 = -200 Hz and shows up at 200 Hz. Only its
        // magnitude is compared, so the sign it takes there does not matter.
        EXPECT_NEAR(amplitude(y, n, 200, 44100), std::fabs(besselJ(1, beta)), 2e-4) << index;
        EXPECT_NEAR(amplitude(y, n, 3400, 44100), std::fabs(besselJ(2, beta)), 2e-4) << index;
    }
}

TEST(InterpolatingFm, reset_ends_glides_and_leaves_settled_modulators)
{
    HarmonicFmOscillator b(44100);
    b.setFrequency(300);
    b.setAmount(0.5f);
    b.setRatio(0.5f);
    // Few enough ticks to leave the glides unfinished, so reset has something to end.
    for (int i = 0; i < 20; ++i)
        b.tick();
    b.reset();
    auto &o = b.oscillator;
    EXPECT_FALSE(o.multiplierPosition.running());
    EXPECT_EQ(o.multiplierPosition.current, 0.5f);
    EXPECT_EQ(o.modulationAmount.current, 0.5f);
    EXPECT_NEAR(o.modulatorGainA, 0.5f, 1e-5);
    EXPECT_EQ(o.carrierPhase, 0.0f);
    EXPECT_EQ(o.modulatorPhaseA, 0.0f);
    // Settled: reset touches neither increments nor gains.
    o.modulatorIncrementA = 0.125f;
    o.modulatorGainA = 0.3f;
    b.reset(0.25f);
    EXPECT_EQ(o.modulatorIncrementA, 0.125f);
    EXPECT_EQ(o.modulatorGainA, 0.3f);
    EXPECT_EQ(o.carrierPhase, 0.25f);
    // A frequency change moves the modulators at once.
    b.setFrequency(600);
    // Ratio 0.5 lies between entries 8 and 9, with multipliers 1.5 and 2. No tick runs in between,
    // so setFrequency itself has to replace the planted increment.
    EXPECT_EQ(o.modulatorIncrementA, 1.5f * (600.0f / 44100));
    EXPECT_EQ(o.modulatorIncrementB, 2.0f * (600.0f / 44100));
}

TEST(FoldFm, plain_parabola_without_modulation_and_folded_at_full_shape)
{
    for (float shape : {0.0f, 1.0f}) {
        FoldFmOscillator b(44100);
        b.setFrequency(441);
        b.setModulation(0);
        b.setShaping(shape);
        const float inc = 441.0f / 44100;
        float p = 0;
        for (int i = 0; i < 500; ++i) {
            double v = (1 + 2 * shape) * kelmara::dsp::parabolicSine(p);
            // One reflection is enough: the gain is at most 3, and 3 folds to -1 as 1.5 folds to
            // 0.5.
            if (v > 1)
                v = 2 - v;
            else if (v < -1)
                v = -2 - v;
            ASSERT_NEAR(b.tick(), 1.4 * v, 1e-5) << shape << " " << i;
            // The phase wraps in single precision as the block's does, to keep both on the same
            // samples.
            p = p + inc >= 1 ? p + inc - 1 : p + inc;
        }
    }
    // At 32 kHz the block runs at the host rate and holds 16 kHz.
    FoldFmOscillator low(32000);
    low.setFrequency(20000);
    EXPECT_FALSE(low.limiter.active);
    EXPECT_EQ(low.foldIncrement, 0.5f);
    EXPECT_EQ(low.oscillator.carrierIncrement, 0.5f);
    FoldFmOscillator b(44100);
    b.setModulation(0.5f);
    b.setShaping(1);
    EXPECT_FLOAT_EQ(b.drive, 8.7f);
    // The same gain as in the loop above, 1 + 2 * shape, at full shape.
    EXPECT_FLOAT_EQ(b.foldGain, 3.0f);
    EXPECT_FLOAT_EQ(b.shaperGain, 0.04f / 8.7f);
}

TEST(FoldFm, a_new_block_glides_from_the_table_top_and_no_index_over_5_ms)
{
    // 5 ms counted at the rate the oscillator runs at: 48000 and 96000 run at 44100 inside and
    // share its 220, while 32000 keeps its own 160.
    const struct {
        float rate;
        std::uint64_t n;
    } rows[] = {{44100, 220}, {48000, 220}, {32000, 160}, {96000, 220}};
    for (const auto &r : rows) {
        FoldFmOscillator b(r.rate);
        EXPECT_EQ(b.oscillator.glideLength, r.n) << r.rate;
        b.setFrequency(440);
        b.setModulation(0.5f);
        b.setShaping(0.3f);
        auto &o = b.oscillator;
        EXPECT_EQ(o.multiplierPosition.current, 1.0f);
        EXPECT_EQ(o.modulationAmount.current, 0.0f);
        // Ticks the inner oscillator directly, so the count is in internal samples even where the
        // host runs faster. The targets are reached after n - 1 ticks, and position 0.25 is the
        // modulation 0.5 squared.
        for (std::uint64_t i = 0; i + 1 < r.n; ++i)
            o.tick();
        EXPECT_EQ(o.multiplierPosition.current, 0.25f) << r.rate;
        EXPECT_EQ(o.modulationAmount.current, 2.0f) << r.rate;
    }
}

TEST(FoldFm, output_stays_within_1_4_and_keeps_its_pitch_at_each_rate)
{
    for (float rate : {32000.0f, 44100.0f, 48000.0f, 96000.0f}) {
        FoldFmOscillator b(rate);
        b.setFrequency(400);
        b.setModulation(0);
        b.setShaping(0);
        const auto y = play(b, static_cast<size_t>(rate));
        // The fundamental of a parabolic sine of peak 1 is 32 / pi^3, about 1.032, and the output
        // gain of 1.4 makes it 1.445. The last half second holds 200 whole periods and none of the
        // glides.
        EXPECT_NEAR(amplitude(y, static_cast<size_t>(rate) / 2, 400, rate), 1.4 * 32 / (M_PI * M_PI * M_PI), 2e-3)
            << rate;
        FoldFmOscillator c(rate);
        c.setFrequency(900);
        c.setModulation(1);
        c.setShaping(1);
        // Folded into [-1, 1]; the limiter's cubic may overshoot a little.
        const float bound = rate > 44100 ? 1.4f * 1.1f : 1.4f;
        for (int i = 0; i < 20000; ++i)
            ASSERT_LE(std::fabs(c.tick()), bound) << rate;
    }
}

TEST(FoldFm, reset_restarts_phases_and_silences_the_limiter)
{
    FoldFmOscillator b(48000);
    b.setFrequency(500);
    b.setModulation(0.6f);
    b.setShaping(0.4f);
    play(b, 37);
    const auto write = b.limiter.writeIndex;
    b.reset();
    EXPECT_EQ(b.foldPhase, 0.0f);
    EXPECT_EQ(b.oscillator.carrierPhase, 0.0f);
    EXPECT_EQ(b.limiter.phase, 0.0f);
    EXPECT_EQ(b.limiter.lastPhase, 1.0f);
    for (float h : b.limiter.history)
        EXPECT_EQ(h, 0.0f);
    // The write position may stay where it was: with the history all zero, every starting point in
    // the ring gives the same output.
    EXPECT_EQ(b.limiter.writeIndex, write);
    EXPECT_EQ(b.tick(), 0.0f);
}

TEST(HarmonicFm, no_amount_is_a_sine_at_the_frequency_at_each_rate)
{
    for (float rate : {32000.0f, 44100.0f, 48000.0f, 96000.0f}) {
        HarmonicFmOscillator b(rate);
        b.setFrequency(400);
        b.setAmount(0);
        // The ratio lies off 0 so that a modulator would be heard if amount 0 let any of it
        // through.
        b.setRatio(0.7f);
        const auto y = play(b, static_cast<size_t>(rate));
        const auto n = static_cast<size_t>(rate) / 2;
        EXPECT_NEAR(amplitude(y, n, 400, rate), 1.0, 2e-3) << rate;
        EXPECT_LT(amplitude(y, n, 800, rate), 1e-3) << rate;
        EXPECT_LT(amplitude(y, n, 1200, rate), 1e-3) << rate;
    }
    HarmonicFmOscillator b(96000);
    EXPECT_EQ(b.internalRate, 44100.0f);
    EXPECT_TRUE(b.limiter.active);
    b.setFrequency(400);
    // Moves the limiter and the phases away from their starting state, so the checks after reset
    // do not pass by default.
    play(b, 30);
    b.reset();
    EXPECT_EQ(b.limiter.lastPhase, 1.0f);
    EXPECT_EQ(b.tick(), 0.0f);
}

} // namespace
