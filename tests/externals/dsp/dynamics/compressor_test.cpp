/*
 * Runs the stereo compressor with a separate sidechain: the second argument of tick sets the gain
 * and the first is scaled by it. at48k builds a compressor from its times, then a test sets
 * threshold and slope and starts ticking. The expected change in dB is (slope - 1) times the level
 * above the threshold, and 0 below it. The tests read it from gainState, from the output, or from
 * both.
 */
#include "externals/dsp/dynamics/compressor.h"

#include <gtest/gtest.h>

#include <cmath>

using kelmara::blocks::Compressor;
using Pair = kelmara::dsp::StereoPair<float>;

namespace {

double db(double amplitude) { return 20 * std::log10(amplitude); }
double amplitude(double decibels) { return std::pow(10.0, decibels / 20); }

Compressor<Pair> at48k(float attack, float release)
{
    // The rate and both times must be in place before computeCoeff, or the coefficients would
    // still belong to the defaults.
    Compressor<Pair> c;
    c.sampleRate = Pair(48000.f);
    c.attackTime = Pair(attack);
    c.releaseTime = Pair(release);
    c.computeCoeff();
    return c;
}

} // namespace

TEST(Compressor, derives_its_coefficients_from_the_times)
{
    Compressor<Pair> c; // the defaults at 44.1 kHz
    EXPECT_NEAR(c.attackCoefficient.left, 1 - std::exp(-1 / (0.01 * 44100)), 2e-5);
    EXPECT_NEAR(c.releaseCoefficient.right, 1 - std::exp(-1 / (0.1 * 44100)), 2e-5);
    // With no time the coefficient is exactly 1, so the envelope covers the whole distance in one
    // sample.
    const auto instant = at48k(0, 0);
    EXPECT_EQ(instant.attackCoefficient.left, 1.f);
    EXPECT_EQ(instant.releaseCoefficient.right, 1.f);
}

TEST(Compressor, settles_at_the_slope_of_the_level_above_the_threshold)
{
    struct Case {
        float threshold, slope, sidechainDb;
        double expectedDb; // the settled gain change
    } cases[] = {
        {-6, 0.25f, 6, -9},   // 12 dB over at 4:1
        {-6, 0.25f, -10, 0},  // below: no change
        {0, 1e-6f, 6, -6},    // a limiter at 0 dB
        {-20, 0.5f, -2, -9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sidechainDb);
        auto comp = at48k(0.001f, 0.01f);
        comp.threshold = Pair(c.threshold);
        comp.slope = Pair(c.slope);
        const float side = float(amplitude(c.sidechainDb));
        Pair out;
        // One second is 1000 attack times, long enough for the envelope to settle. The sidechain
        // lanes differ only in sign, and both must give the same gain.
        for (int i = 0; i < 48000; ++i)
            out = comp.tick(Pair(0.5f, -0.25f), Pair(side, -side));
        // The fast logarithm and power of two: within a thousandth of a dB.
        EXPECT_NEAR(comp.gainState.left, c.expectedDb, 2e-3);
        EXPECT_NEAR(db(out.left / 0.5), c.expectedDb, 2e-3);
        // Dividing by the signed input leaves a positive gain, so the logarithm is defined for the
        // negative lane too.
        EXPECT_NEAR(db(out.right / -0.25), c.expectedDb, 2e-3);
    }
}

TEST(Compressor, attacks_while_the_gain_falls_and_releases_while_it_rises)
{
    auto comp = at48k(0, 0.1f);
    comp.tick(Pair(1.f), Pair(4.f));
    // Relies on the default threshold of -6 dB and slope of 0.25: a sidechain of 4 is 12.04 dB,
    // 18.04 over, which gives about -13.53 dB.
    const double target = (0.25 - 1) * (db(4) + 6);
    EXPECT_NEAR(comp.gainState.left, target, 1e-3); // at once with no attack time
    const float state = comp.gainState.left;
    // A silent sidechain asks for 0 dB, so this single tick takes the release path and gives back
    // about 1/4800 of the reduction.
    comp.tick(Pair(1.f), Pair(0.f));
    const double k = 1 - std::exp(-1 / (0.1 * 48000));
    EXPECT_NEAR(comp.gainState.left, (1 - k) * state, 1e-4);
    comp.reset();
    EXPECT_EQ(comp.gainState.left, 0.f);
    EXPECT_EQ(comp.gainState.right, 0.f);
}

TEST(Compressor, treats_each_lane_and_silence_on_its_own)
{
    auto comp = at48k(0, 0);
    // So low a threshold makes the silence floor itself audible in the result. The right lane, at
    // -110 dB, is 20 dB over and loses 10.
    comp.threshold = Pair(-130.f);
    comp.slope = Pair(0.5f);
    comp.makeUpGain = Pair(2.f, 1.f);
    // Silence reads as -120 dB: 10 dB over, halved.
    const Pair out = comp.tick(Pair(1.f), Pair(0.f, float(amplitude(-110))));
    // The division by 2 takes out the left lane's make-up gain; the right lane's is 1.
    EXPECT_NEAR(db(out.left / 2), -5, 2e-3);
    EXPECT_NEAR(db(out.right), -10, 2e-3);
}
