// The DFM filter block: its coefficient rules, unity DC gain before the
// saturator at any cutoff and resonance, the output bound, the resonant
// peak without self-oscillation, and reset.
#include "externals/devices/voice/blocks/devices/pland/dfm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace {

using kelmara::blocks::pland::PlandDfm;

// The setters store their values and the next tick turns them into coefficients, so a test that
// reads coefficients has to tick the block once first.
PlandDfm made(float rate, float hz, float resonance, float pregain)
{
    PlandDfm d(rate);
    d.setFrequency(hz);
    d.setResonance(resonance);
    d.setPregain(pregain);
    return d;
}

// At rest the feedback, subtracted before the first stage and added back before the second,
// cancels, so cutoff and resonance drop out and what remains is the 2/3 input scale and the
// saturator. For x = 0.3, m = 0.2 and the output is 1.5 (0.2 - 0.008 / 3) = 0.296. For x = 1.5, m
// = 1, the saturator's top, and the output is 1.
TEST(dfm_block, settles_to_the_saturated_input_at_dc)
{
    for (float hz : {200.0f, 2000.0f, 15000.0f})
        for (float r : {0.0f, 0.5f, 1.0f})
            for (float x : {0.01f, 0.3f, -0.7f, 1.2f, 1.5f}) {
                PlandDfm d = made(48000.0f, hz, r, 0.0f);
                float y = 0;
                for (int i = 0; i < 48000; ++i)
                    y = d.tick(x);
                const double m = 2.0 * x / 3;
                EXPECT_NEAR(y, 1.5 * (m - m * m * m / 3), 2e-4) << hz << " " << r << " " << x;
            }
}

// Each sample's output solves the stages with the clipped feedback:
// o = s2 + a2 (k c(o) + s1 - s2 + a1 (u - k c(o) - s1)), c(o) = o - o^3/3,
// found here by bisection in double (the right side falls in o).
TEST(dfm_block, each_sample_solves_the_implicit_feedback)
{
    for (float r : {0.0f, 0.6f, 1.0f}) {
        PlandDfm d = made(44100.0f, 1500.0f, r, 0.2f);
        // This tick brings the coefficients up to date. Without it the first pass would read a1,
        // a2, k and the drive from before the settings were applied.
        d.tick(0.0f);
        const auto &f = d.filter;
        for (int i = 0; i < 3000; ++i) {
            const float x = 0.6f * std::sin(0.021f * static_cast<float>(i)) + 0.2f * std::sin(0.33f * static_cast<float>(i));
            // The states are copied before the tick below moves them on. As f is a reference, each
            // pass sees what the previous tick left.
            const double u = double(f.drive * x), s1 = f.stage1State, s2 = f.stage2State;
            const double a1 = f.stage1Coefficient, a2 = f.stage2Coefficient, k = f.feedbackGain;
            const auto residual = [&](double o) {
                const double c = o - o * o * o / 3;
                return s2 + a2 * (k * c + s1 - s2 + a1 * (u - k * c - s1)) - o;
            };
            // A positive residual puts the root above mid, so lo moves up. Halving a bracket 8
            // wide 200 times goes past what a double can resolve.
            double lo = -4, hi = 4;
            for (int n = 0; n < 200; ++n) {
                const double mid = (lo + hi) / 2;
                (residual(mid) > 0 ? lo : hi) = mid;
            }
            // The saturator is flat at 1, where 1.5 (1 - 1 / 3) = 1. Past that the cubic would
            // turn back down, so the solution is clamped before it is shaped.
            const double o = std::clamp((lo + hi) / 2, -1.0, 1.0);
            ASSERT_NEAR(d.tick(x), 1.5 * (o - o * o * o / 3), 2e-5) << r << " " << i;
        }
    }
}

TEST(dfm_block, the_output_stays_inside_the_saturator)
{
    // Full pregain scales a steady 1 to about 10.6 (15.849 times 2/3), far past the clamp, so the
    // output rests on its ceiling, the largest float below 1. The loud signal that follows starts
    // from this saturated state.
    PlandDfm d = made(44100.0f, 3000.0f, 1.0f, 1.0f);
    float y = 0;
    for (int i = 0; i < 20000; ++i)
        y = d.tick(1.0f);
    EXPECT_EQ(y, 0.99999994f);
    for (int i = 0; i < 20000; ++i) {
        const float x = 40.0f * std::sin(0.013f * static_cast<float>(i)) * std::sin(0.7f * static_cast<float>(i));
        ASSERT_LE(std::fabs(d.tick(x)), 0.99999994f) << i;
    }
}

TEST(dfm_block, setters_store_and_mark_the_coefficients)
{
    PlandDfm d(48000.0f);
    EXPECT_TRUE(d.coefficientsDirty);
    EXPECT_EQ(d.filter.stage1State, 0.0001f);
    d.tick(0.0f);
    EXPECT_FALSE(d.coefficientsDirty);
    d.setResonance(1.0f);
    EXPECT_TRUE(d.coefficientsDirty);
    EXPECT_EQ(d.resonance, 0.99f);
    // The gains follow 24 dB over the range: 0.5 is 12 dB, 10^(12 / 20) = 3.981, and 1 is 24 dB,
    // 15.849.
    const struct {
        float v;
        double gain;
    } pregains[] = {{0.0f, 1.0}, {0.5f, 3.981}, {1.0f, 15.849}};
    for (const auto &p : pregains) {
        d.setPregain(p.v);
        EXPECT_NEAR(d.pregainGain, p.gain, 1e-3 * p.gain) << p.v;
        d.tick(0.0f);
        EXPECT_FLOAT_EQ(d.filter.drive, d.pregainGain * 0.6666667f);
    }
    // Both gains fit 1.29 r / 0.99. Resonance 1 is stored as 0.99 and gives 1.29; 0.0013030303 is
    // the value at r = 0.001, so a setting of 0 still leaves a trace of feedback.
    d.setResonance(0.0f);
    d.tick(0.0f);
    EXPECT_FLOAT_EQ(d.filter.feedbackGain, 0.0013030303f);
    d.setResonance(1.0f);
    d.tick(0.0f);
    EXPECT_FLOAT_EQ(d.filter.feedbackGain, 1.29f);
}

TEST(dfm_block, coefficients_are_held_in_the_stable_range)
{
    // A first of -1 skips that stage's check. A tolerance of 0 asks for the exact limit: 0.998
    // where 20500 Hz lies above half the rate of 32000, and 1e-5 for 0 Hz and for NaN. A NaN
    // coefficient would fail as well, since it compares false with the tolerance.
    const struct {
        float rate, hz, first, second;
        double tolerance;
    } rows[] = {{44100.0f, 20500.0f, 0.832f, 0.942f, 1e-3}, {32000.0f, 20500.0f, -1, 0.998f, 0},
                {48000.0f, 0.0f, 1e-5f, 1e-5f, 0}, {48000.0f, std::numeric_limits<float>::quiet_NaN(), 1e-5f, 1e-5f, 0}};
    for (const auto &r : rows) {
        entity::DFM1_ZD<float, false> f(r.rate);
        f.setCoefficients(r.hz, 0.5f);
        if (r.first >= 0) {
            EXPECT_NEAR(f.stage1Coefficient, r.first, r.tolerance) << r.rate << " " << r.hz;
        }
        EXPECT_NEAR(f.stage2Coefficient, r.second, r.tolerance) << r.rate << " " << r.hz;
        EXPECT_LE(f.stage2Coefficient, 0.998f);
    }
}

// Small signals see the linear loop o = H2 (H1 (u - k o) + k o) of two
// one-poles a capacitor ratio apart: at the cutoff 1 - k H1 H2 s / w1 nearly
// vanishes at full resonance (about +32.5 dB), yet the loop stays stable.
TEST(dfm_block, full_resonance_peaks_at_the_cutoff_and_rings_out)
{
    const float rate = 48000.0f;
    // The stages sit a factor 1.8166 below and above the cutoff, so there h1 h2 = 1 / (2.3671 j).
    // The loop term is 1.29 * 1.8166 / 2.3671 = 0.99, which leaves a denominator of 0.01 and a
    // gain of 0.4225 / 0.01 = 42.2, or 32.5 dB.
    const std::complex<double> j(0, 1.8165902);
    const std::complex<double> h1 = 1.0 / (1.0 + j), h2 = 1.0 / (1.0 + std::complex<double>(0, 1 / 1.8165902));
    const double predicted = 20 * std::log10(std::abs(h1 * h2 / (1.0 - 1.29 * h1 * h2 * j)));
    EXPECT_NEAR(predicted, 32.5, 0.1);
    for (float hz : {300.0f, 1000.0f, 4000.0f}) {
        PlandDfm d = made(rate, hz, 1.0f, 0.0f);
        double peak = 0;
        for (int i = 0; i < 96000; ++i) {
            const float y = d.tick(0.001f * std::sin(2 * std::numbers::pi_v<float> * hz / rate * static_cast<float>(i)));
            // The first second is left out while the resonance builds up. The output then peaks
            // near 0.042, small enough for the cubic terms to stay minor, and the saturator's
            // slope of 1.5 cancels the 2/3 input scale, so peak / 0.001 is the loop's own gain.
            if (i > 48000)
                peak = std::max(peak, std::fabs(static_cast<double>(y)));
        }
        EXPECT_NEAR(20 * std::log10(peak / 0.001), predicted, 0.5) << hz;
        // One sample of 0.5 sets the filter ringing from its starting states. Two seconds of zeros
        // must then bring it close to 0, which a self-oscillating loop would not do.
        d.reset();
        d.tick(0.5f);
        float y = 1;
        for (int i = 0; i < 96000; ++i)
            y = d.tick(0.0f);
        EXPECT_LT(std::fabs(y), 1e-4f) << hz;
    }
}

TEST(dfm_block, reset_restarts_the_states_and_decays)
{
    PlandDfm d = made(48000.0f, 1000.0f, 0.7f, 0.3f);
    for (int i = 0; i < 1000; ++i)
        d.tick(std::sin(0.05f * static_cast<float>(i)));
    // Reset puts back the small starting states and a feedback gain of 0.0001 but keeps the
    // settings; the dirty flag makes the next tick work out the real gain again.
    d.reset();
    EXPECT_EQ(d.filter.stage1State, 0.0001f);
    EXPECT_EQ(d.filter.stage2State, 0.0001f);
    EXPECT_EQ(d.filter.feedbackGain, 0.0001f);
    EXPECT_TRUE(d.coefficientsDirty);
    EXPECT_EQ(d.frequency, 1000.0f);
    // With no input the starting states themselves are heard: about 0.0001 times the saturator's
    // slope of 1.5, roughly 0.00015.
    const float first = d.tick(0.0f);
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.0002f);
    float y = first;
    for (int i = 0; i < 48000; ++i)
        y = d.tick(0.0f);
    EXPECT_LT(std::fabs(y), 1e-6f);
}

} // namespace
