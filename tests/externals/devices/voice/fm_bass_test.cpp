// The FM bass block against its operator formulas evaluated here in
// double, the index mapping and ramp, the increment caps, reset, and what
// a rebuild does.
#include "externals/devices/voice/blocks/devices/pland/fm_bass.h"
#include "tests/externals/devices/voice/voice_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using kelmara::blocks::pland::FmBassOscillator;

// The index is still ramping up from 0 when this returns, so tests that need the mapped index from
// the first sample call reset() afterwards.
FmBassOscillator make(float rate, float f, float index, float feedback)
{
    FmBassOscillator o(rate);
    o.setFrequency(f);
    o.setIndex(index);
    o.setFeedback(feedback);
    return o;
}

// Takes a phase in cycles within [0, 1) and starts like a sine: 0 gives 0, 0.25 gives 1, 0.5 gives
// 0 and 0.75 gives -1.
double triangle(double x) { return 1 - std::fabs(2 - std::fabs(4 * x - 3)); }
// floor rounds down, so a negative phase wraps upwards: -0.25 becomes 0.75.
double frac(double x) { return x - std::floor(x); }

TEST(FmBassOscillator, follows_the_operator_formulas)
{
    for (const float f : {55.0f, 110.0f, 900.0f})
        for (const float index : {0.0f, 0.5f, 1.0f})
            for (const float feedback : {0.0f, 0.4f, 1.0f}) {
                FmBassOscillator o = make(44100.0f, f, index, feedback);
                // Ends the index ramp, so that one constant depth holds for all 6000 samples.
                o.reset();
                // Depth is in cycles: index 0 gives 0.01, 0.5 gives 0.50875 and 1 gives 4.
                const double depth = 3.99 * index * index * index + 0.01;
                // Taking the increment from the block keeps rounding in the division by the rate
                // out of the comparison. At 900 Hz, 32 times the increment would be 0.653, so the
                // cap of 0.5 applies; at 110 Hz it is 0.0798.
                const float i1 = o.baseIncrement, i2 = std::min(32.0f * i1, 0.5f);
                // The phases accumulate in single precision as the block's do.
                float p1 = 0, p2 = 0, pc = 0;
                double out1 = 0;
                for (int n = 0; n < 6000; ++n) {
                    // Both modulators use modulator 1's output of the sample before, so out1 is
                    // replaced only after m2 is computed.
                    const double m1 = triangle(frac(p1 + 0.2 * feedback * out1));
                    const double m2 = triangle(frac(p2 - 0.9 * out1 * feedback));
                    out1 = m1;
                    const double want =
                        std::sin(2 * std::numbers::pi * frac(pc + depth * (-0.9 * m1 - 0.1 * m2)));
                    p1 += i1, p2 += i2, pc += i1;
                    p1 = p1 >= 1.0f ? p1 - 1.0f : p1;
                    p2 = p2 >= 1.0f ? p2 - 1.0f : p2;
                    pc = pc >= 1.0f ? pc - 1.0f : pc;
                    ASSERT_NEAR(o.tick(), want, 2e-4) << f << " " << index << " " << feedback << " " << n;
                }
            }
}

TEST(FmBassOscillator, index_0_is_nearly_a_pure_sine_whatever_the_feedback)
{
    for (const float feedback : {0.0f, 1.0f}) {
        FmBassOscillator o = make(44100.0f, 110.0f, 0.0f, feedback);
        std::vector<double> y(44100);
        for (double &v : y)
            v = o.tick();
        // 0.01 cycles of depth: a trace of the modulators.
        EXPECT_NEAR(voice_reference::amplitudeAt(y, 110, 44100), 1.0, 0.02);
        for (const double h : {220.0, 330.0, 440.0})
            EXPECT_LT(voice_reference::amplitudeAt(y, h, 44100), 0.04) << h;
    }
}

TEST(FmBassOscillator, the_index_maps_cubically_and_ramps_over_the_host_length)
{
    // The lengths are 5 ms of the host rate, rounded down: 44100 gives 220.5, hence 220, and 300
    // gives 1.5, hence 1, which leaves nothing to ramp. 96000 gives 480, so the count follows the
    // host rate and not 44100.
    const struct {
        float rate;
        std::uint64_t length;
    } rows[] = {{32000.0f, 160}, {44100.0f, 220}, {48000.0f, 240}, {96000.0f, 480}, {300.0f, 1}};
    for (const auto &r : rows) {
        FmBassOscillator o = make(r.rate, 110.0f, 1.0f, 0.0f);
        EXPECT_EQ(o.rampLength, r.length);
        EXPECT_FLOAT_EQ(o.index.target, 4.0f);
        if (r.length < 2) {
            EXPECT_EQ(o.index.current, 4.0f) << "jumps";
            continue;
        }
        // A new block ramps up from 0.
        EXPECT_EQ(o.index.current, 0.0f);
        EXPECT_EQ(o.index.remaining, r.length - 1);
        o.setIndex(0.0f);
        EXPECT_FLOAT_EQ(o.index.target, 0.01f);
        EXPECT_EQ(o.index.remaining, r.length - 1) << "jumps only to the present value";
        o.setIndex(0.0f);
        EXPECT_EQ(o.index.remaining, r.length - 1);
        o.index.finish();
        o.setIndex(0.0f);
        EXPECT_EQ(o.index.remaining, 0u);
    }
}

TEST(FmBassOscillator, modulator_2_runs_32_times_faster_until_half_a_cycle)
{
    // From 1/64 of the internal rate up it is held.
    const struct {
        // m2 is the phase after one tick from 0, which equals the increment. 689.0625 Hz is 44100
        // / 64, where 32 times the frequency reaches half a cycle exactly. At 96000 the divisor
        // stays 44100, so 600 Hz gives 0.435.
        float rate, f;
        double m2;
    } rows[] = {{44100.0f, 100.0f, 3200.0 / 44100}, {44100.0f, 689.0625f, 0.5}, {96000.0f, 1000.0f, 0.5},
                {96000.0f, 600.0f, 32 * 600.0 / 44100}, {32000.0f, 20500.0f, 0.5}};
    for (const auto &r : rows) {
        FmBassOscillator o = make(r.rate, r.f, 0.5f, 0.0f);
        o.reset();
        o.tick();
        EXPECT_NEAR(o.modulator2Phase, r.m2, 1e-6) << r.rate << " " << r.f;
        EXPECT_LE(o.carrierIncrement, 0.5f);
    }
}

TEST(FmBassOscillator, reset_restarts_every_phase_and_clears_the_limiter)
{
    for (const float rate : {44100.0f, 96000.0f}) {
        FmBassOscillator o = make(rate, 110.0f, 0.6f, 0.7f);
        for (int n = 0; n < 100; ++n)
            o.tick();
        o.reset();
        EXPECT_EQ(o.carrierPhase, 0.0f);
        EXPECT_EQ(o.modulator1Phase, 0.0f);
        EXPECT_EQ(o.modulator2Phase, 0.0f);
        EXPECT_EQ(o.modulator1Output, 0.0f);
        EXPECT_EQ(o.index.current, o.index.target);
        EXPECT_EQ(o.index.remaining, 0u);
        for (const float h : o.limiter.history)
            EXPECT_EQ(h, 0.0f);
        EXPECT_EQ(o.limiter.lastPhase, 1.0f);
        // At phase 0 the triangles and the sine are all 0, so the first sample is exactly 0.
        EXPECT_EQ(o.tick(), 0.0f);
    }
}

TEST(FmBassOscillator, sounds_its_frequency_at_every_rate)
{
    for (const float rate : {32000.0f, 44100.0f, 48000.0f, 96000.0f}) {
        FmBassOscillator o = make(rate, 110.0f, 0.0f, 0.0f);
        // One second of samples holds 110 whole periods at each rate, which keeps leakage out of
        // the measured amplitude.
        const auto n = static_cast<std::size_t>(rate);
        std::vector<double> y(n);
        for (double &v : y)
            v = o.tick();
        EXPECT_NEAR(voice_reference::amplitudeAt(y, 110, rate), 1.0, 0.005)
            << rate;
    }
}

} // namespace
