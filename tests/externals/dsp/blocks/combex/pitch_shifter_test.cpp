/*
 * Follows the shifter from its parameters to its sound. An interval sets a sweep rate, the rate
 * plus a slow wobble gives a phase increment per tick, and the phase sweeps the read position
 * across a window of a tenth of a second. Window, rate and phase are checked through accessors,
 * and the last test measures the resulting pitch with single DFT bins. Ticks must have run before
 * lastIncrement or sweepPhase say anything about the sweep.
 */
#include "externals/dsp/blocks/combex/pitch_shifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

using kelmara::blocks::combex::CombexPitchShifter;
using Pair = kelmara::dsp::StereoPair<float>;

namespace {

// The magnitude of one frequency in a stretch of signal: a double DFT bin.
double binMagnitude(const std::vector<float> &x, double hz, double fs)
{
    std::complex<double> sum = 0;
    for (std::size_t n = 0; n < x.size(); ++n)
        sum += double(x[n]) * std::polar(1.0, -2 * std::numbers::pi * hz * double(n) / fs);
    return std::abs(sum) / double(x.size());
}

} // namespace

TEST(CombexPitchShifter, window_and_tap_lines_at_the_construction_rate)
{
    struct Case {
        float rate;
        float window;
        // The line is the window rounded up plus four samples: 4410.5 becomes 4411 and then 4415.
        std::uint64_t line;
    } cases[] = {{44100, 4410, 4414}, {48000, 4800, 4804}, {22050, 2205, 2209}, {44105, 4410.5f, 4415}};
    for (const auto &c : cases) {
        const auto s = std::make_unique<CombexPitchShifter>(c.rate);
        EXPECT_EQ(s->window(), c.window) << c.rate;
        EXPECT_EQ(s->tapLineSize(), c.line) << c.rate;
    }
    const auto s = std::make_unique<CombexPitchShifter>(48000);
    // The window follows the processing rate only downwards. At 96000 a tenth of a second would be
    // 9600 samples, more than the line holds, so it stays at 4800.
    s->setProcessingSampleRate(96000);
    EXPECT_EQ(s->window(), 4800);
    s->setProcessingSampleRate(32000);
    EXPECT_EQ(s->window(), 3200);
}

TEST(CombexPitchShifter, sweep_rate_from_the_interval)
{
    struct Case {
        float semitones;
        double rate;
    } cases[] = {{0, 0}, {12, -10}, {-12, 5}, {7, (1 - std::pow(2.0, 7 / 12.0)) * 10}};
    const auto s = std::make_unique<CombexPitchShifter>(48000);
    for (const auto &c : cases) {
        s->setPitchShift(c.semitones);
        EXPECT_NEAR(s->sweepRate(), c.rate, 1e-4) << c.semitones;
    }
    // The increment carries the 1 Hz wobble of 0.04.
    s->setPitchShift(-12);
    s->tick(Pair(0.0f));
    // The wobble starts at phase 0, so the first increment holds the sweep alone.
    EXPECT_DOUBLE_EQ(s->lastIncrement(), s->sweepRate() / 48000);
    for (int n = 0; n < 12000; ++n)
        s->tick(Pair(0.0f));
    // The last of these ticks used a wobble phase of 12000 / 48000 = 0.25, the peak of the sine.
    EXPECT_NEAR(s->lastIncrement(), (0.04 + s->sweepRate()) / 48000, 1e-9);
}

TEST(CombexPitchShifter, the_phase_wraps_both_ways_and_reset_restarts_it)
{
    const auto s = std::make_unique<CombexPitchShifter>(48000);
    s->setPitchShift(12);
    s->tick(Pair(1.0f));
    // Upward shifts run the phase backwards from 0, wrapping below 1.
    EXPECT_GT(s->sweepPhase(), 0.99);
    EXPECT_LT(s->sweepPhase(), 1.0);
    // Enough ticks for about six wraps.
    for (int n = 0; n < 30000; ++n) {
        s->tick(Pair(std::sin(0.05f * n)));
        ASSERT_GE(s->sweepPhase(), 0.0);
        ASSERT_LT(s->sweepPhase(), 1.0);
    }
    s->reset();
    EXPECT_EQ(s->sweepPhase(), 0.0);
    // The tap memory stays: silence in still plays what the taps hold.
    double energy = 0;
    for (int n = 0; n < 100; ++n) {
        const Pair out = s->tick(Pair(0.0f));
        energy += double(out.left) * out.left;
    }
    EXPECT_GT(energy, 0.0);
}

TEST(CombexPitchShifter, shifts_a_sine_by_the_interval)
{
    const double fs = 48000;
    struct Case {
        float semitones;
        double in, out;
    } cases[] = {{12, 500, 1000}, {-12, 1000, 500}, {7, 400, 400 * std::pow(2.0, 7 / 12.0)}};
    for (const auto &c : cases) {
        const auto s = std::make_unique<CombexPitchShifter>(float(fs));
        s->setPitchShift(c.semitones);
        std::vector<float> out;
        for (int n = 0; n < 48000; ++n) {
            const float x = float(std::sin(2 * std::numbers::pi * c.in * n / fs));
            const Pair y = s->tick(Pair(x, x));
            // The first 0.2 s, two windows, are left out so that the taps are filled. The 38400
            // samples kept hold whole periods of 500 and 1000 Hz, so those bins don't leak.
            if (n >= 9600)
                out.push_back(y.left);
        }
        // The taps are all-passes: 0.23 of the input passes unshifted
        // (a bin of about 0.115), the delayed part carries the shift.
        const double unshifted = binMagnitude(out, c.in, fs), shifted = binMagnitude(out, c.out, fs);
        EXPECT_NEAR(unshifted, 0.115, 0.01) << c.semitones;
        EXPECT_GT(shifted, 1.3 * unshifted) << c.semitones;
        // A bin off the interval serves as a control: it must stay low, or the energy at the
        // shifted pitch could be mere spread.
        EXPECT_LT(binMagnitude(out, 0.75 * c.out, fs), 0.1 * shifted) << c.semitones;
    }
}
