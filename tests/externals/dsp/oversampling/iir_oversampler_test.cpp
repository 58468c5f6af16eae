/*
 * Measures the two-stage, four-times oversampler in both directions and compares it with transfer
 * functions evaluated in double. An impulse sent through tickUp or tickDown gives a response whose
 * DFT must match wholeFilter(), which is built from one chains() factor per stage. The remaining
 * tests cover the delay estimate, settling, reset, replacing coefficients on a live stage, and the
 * single-frequency DFT. The filter keeps state between ticks, so a test that needs a clean start
 * constructs a new object or calls reset().
 */
#include "externals/dsp/oversampling/iir_oversampler.h"

#include "externals/dsp/oversampling/single_frequency_dft.h"
#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

using kelmara::dsp::IirOversampler;
using kelmara::dsp::IirOversamplingFilterParameters;
using kelmara::dsp::IirPolyphaseOversamplingStage;
using kelmara::dsp::ParallelAllpassStructureCoefficients;
using kelmara::dsp::Vec;
using V4f = Vec<float, 4>;
using dsp_reference::dft;

namespace {

constexpr double pi = std::numbers::pi;

// Even positions (0, 2, 4, 6) feed the first chain and odd positions the second, so the order
// matters: seven values split into four and three.
const std::vector<double> halfBand = {0.025297819489408, 0.097760856478587, 0.208593501282756, 0.34732425726671,
                                      0.505996957989482, 0.682655861844922, 0.8842750394162};

// A0(z^2) + z^-1 A1(z^2) at z = e^(i w), each section (c + z^-1)/(1 + c z^-1)
// with c narrowed to float as the oversampler stores it.
std::complex<double> chains(double w)
{
    // Holds z^-2, the delay of two samples that a section sees at its stage's higher rate.
    const std::complex<double> z2 = std::polar(1.0, -2 * w);
    std::complex<double> a0 = 1, a1 = 1;
    for (std::size_t i = 0; i < halfBand.size(); ++i) {
        const double c = float(halfBand[i]);
        (i % 2 ? a1 : a0) *= (c + z2) / (1.0 + c * z2);
    }
    // At w = 0 each section is (c + 1) / (1 + c) = 1, so the sum is 2 per stage and 4 for both. At
    // w = pi the second term changes sign and the sum is 0.
    return a0 + std::polar(1.0, -w) * a1;
}

// The whole four-times filter: stage 1 at the four-times rate after stage 0 at twice the rate.
std::complex<double> wholeFilter(double w) { return chains(w) * chains(2 * w); }

} // namespace

TEST(IirOversampler, holds_one_seven_coefficient_design_for_both_stages)
{
    const auto p = IirOversamplingFilterParameters<2>::defaultParameters();
    for (const auto &stage : p.stages)
        EXPECT_EQ(stage.coefficients, halfBand);
    // The pair holds the delay up and down together, then the delay one way, both in host samples.
    const auto [both, one] = p.delayUpAndDown(2);
    EXPECT_NEAR(one, 3.00, 0.01);
    EXPECT_NEAR(both, 2 * one, 1e-15);
    EXPECT_NEAR(p.delayUpAndDown(1).second, p.stages[0].delay(0.05), 1e-15);
    // Without stages nothing is filtered, so the delay is exactly zero.
    EXPECT_EQ(p.delayUpAndDown(0).first, 0.0);
}

TEST(IirOversampler, estimates_the_delay_a_slow_sine_shows)
{
    IirOversampler<V4f, 2> over;
    const double f = 0.01; // cycles per host sample
    std::vector<double> in, out;
    for (int n = 0; n < 3000; ++n) {
        const double x = std::cos(2 * pi * f * n);
        const float y = over.tickDown<2>(over.tickUp<2>(V4f(float(x))))[2];
        // The first 2000 samples let the start-up transient die. The 1000 kept hold exactly ten
        // periods (0.01 * 1000), so the negative-frequency half of the cosine does not leak into
        // the DFT.
        if (n >= 2000) {
            in.push_back(x);
            out.push_back(y);
        }
    }
    // A lag of d samples turns the phase by -2 pi f d. About 6 samples give 0.38 radians, far from
    // the wrap at pi, so the result is unambiguous.
    const double lag = -std::arg(dft(out, 2 * pi * f) / dft(in, 2 * pi * f)) / (2 * pi * f);
    EXPECT_NEAR(lag, 5.985, 0.005);
    EXPECT_NEAR(IirOversamplingFilterParameters<2>::defaultParameters().delayUpAndDown(2).first, lag, 0.01);
}

TEST(IirOversampler, interpolates_through_both_stages_as_the_transfer_functions_say)
{
    IirOversampler<V4f, 2> over;
    std::vector<double> response;
    // Each tick returns four samples, so the response is 1600 long and w below counts radians per
    // sample at the four-times rate.
    for (int n = 0; n < 400; ++n)
        for (const V4f &v : over.tickUp<2>(V4f(n == 0 ? 1.f : 0.f)))
            response.push_back(v[3]);
    for (double w = 0; w < pi; w += pi / 64)
        EXPECT_LT(std::abs(dft(response, w) - wholeFilter(w)), 2e-6) << w;
}

TEST(IirOversampler, decimates_through_both_stages_as_the_transfer_functions_say)
{
    // An impulse at each position of the first block gives every fourth tap
    // of the whole filter; together they give all of it.
    std::vector<double> response(4 * 400);
    // A new oversampler for each position keeps the tail of one impulse out of the next
    // measurement.
    for (int p = 0; p < 4; ++p) {
        IirOversampler<V4f, 2> over;
        for (int n = 0; n < 400; ++n) {
            std::array<V4f, 4> block{};
            if (n == 0)
                block[p] = V4f(1.f);
            const float y = over.tickDown<2>(block)[1];
            // Output n stands at input time 4n, so an impulse at p shows tap 4n - p. For p = 1 the
            // first output would be tap -1, before the impulse, and is skipped.
            if (4 * n - p >= 0)
                response[4 * n - p] = y;
        }
    }
    // Decimation averages the two chains where interpolation adds them, a factor of one half per
    // stage.
    for (double w = 0; w < pi; w += pi / 64)
        EXPECT_LT(std::abs(dft(response, w) - 0.25 * wholeFilter(w)), 2e-6) << w;
}

TEST(IirOversampler, settles_at_one_for_a_constant_and_gives_zero_after_reset)
{
    IirOversampler<V4f, 2> over;
    V4f y;
    for (int n = 0; n < 500; ++n) {
        // Different constants in the lanes would reveal any mixing between them as well as a wrong
        // gain.
        const auto up = over.tickUp<2>(V4f(1.f, -1.f, 0.5f, 2.f));
        y = over.tickDown<2>(up);
    }
    const float expected[] = {1.f, -1.f, 0.5f, 2.f};
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR(y[lane], expected[lane], 1e-5f) << lane;

    over.reset();
    for (int n = 0; n < 50; ++n) {
        for (const V4f &v : over.tickUp<2>(V4f(0.f)))
            for (int lane = 0; lane < 4; ++lane)
                ASSERT_EQ(v[lane], 0.f);
        const V4f out = over.tickDown<2>({});
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ(out[lane], 0.f);
    }
    // The coefficients stayed: a constant settles again.
    for (int n = 0; n < 500; ++n)
        y = over.tickDown<2>(over.tickUp<2>(V4f(1.f)));
    EXPECT_NEAR(y[0], 1.f, 1e-5f);
}

TEST(IirOversampler, set_coefficients_splits_the_list_and_keeps_the_states)
{
    IirPolyphaseOversamplingStage<V4f> stage, fresh;
    const ParallelAllpassStructureCoefficients list{halfBand};
    stage.setCoefficients(list);
    fresh.setCoefficients(list);
    EXPECT_EQ(stage.firstChainLength(), 4u);
    EXPECT_EQ(stage.secondChainLength(), 3u);
    for (int n = 0; n < 5; ++n) {
        stage.interpolate(V4f(1.f));
        fresh.interpolate(V4f(1.f));
    }
    // If this second call cleared the states, the outputs below would differ from those of fresh,
    // which still remembers its five ones.
    stage.setCoefficients(list);
    for (int n = 0; n < 5; ++n) {
        const auto a = stage.interpolate(V4f(0.25f)), b = fresh.interpolate(V4f(0.25f));
        EXPECT_EQ(a[0][0], b[0][0]);
        EXPECT_EQ(a[1][0], b[1][0]);
    }
    // Positions 0 and 2 go to the first chain and position 1 to the second.
    stage.setCoefficients({{0.5, 0.25, 0.125}});
    EXPECT_EQ(stage.firstChainLength(), 2u);
    EXPECT_EQ(stage.secondChainLength(), 1u);
}

TEST(IirOversampler, a_stage_without_sections_repeats_and_averages)
{
    IirPolyphaseOversamplingStage<V4f> stage;
    // With no sections both chains pass their input unchanged, which leaves just the one-sample
    // delay between them. The second argument of decimate is therefore held until the next call.
    stage.setCoefficients({});
    const auto up = stage.interpolate(V4f(3.f));
    EXPECT_EQ(up[0][0], 3.f);
    EXPECT_EQ(up[1][0], 3.f);
    EXPECT_EQ(stage.decimate(V4f(2.f), V4f(4.f))[0], 1.f); // (2 + 0) / 2
    EXPECT_EQ(stage.decimate(V4f(6.f), V4f(8.f))[0], 5.f); // (6 + 4) / 2
}

TEST(SingleFrequencyDft, sums_the_kernel_against_the_complex_exponential)
{
    std::array<double, 9> impulse{1};
    std::array<double, 9> ones;
    ones.fill(1);
    const std::array<double, 9> kernel = {0.1, -0.3, 0.7, 1.0, 0.7, -0.3, 0.1, 0.05, -0.02};
    for (const double w : {0.0, 0.3, 1.1, pi, 5.0}) {
        // Negative zero equals positive zero in this comparison, so the sign of the imaginary part
        // is not tested.
        EXPECT_EQ(kelmara::dsp::singleFrequencyDft(impulse, w), std::complex<double>(1.0, -0.0)) << w;
        const auto expected = dft(std::vector<double>(kernel.begin(), kernel.end()), w);
        EXPECT_LT(std::abs(kelmara::dsp::singleFrequencyDft(kernel, w) - expected), 1e-14) << w;
    }
    EXPECT_EQ(kelmara::dsp::singleFrequencyDft(ones, 0.0), std::complex<double>(9.0, 0.0));
    // A NaN frequency has to show in both parts of the result instead of passing for a plausible
    // sum.
    const auto nan = kelmara::dsp::singleFrequencyDft(ones, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(nan.real()) && std::isnan(nan.imag()));
}
