/*
 * Checks the Kaiser filter design and the 4x oversampler built on it, with a short design of delay
 * 6 and a long one of delay 43. A directly computed reference filter is the yardstick: the
 * polyphase branches, the interpolator and the decimator must all agree with it. Up and down keep
 * separate histories that start silent, so outputs depend on all earlier ticks, and steady-state
 * checks must first wait until the taps are filled. Further tests cover delay, symmetry, frequency
 * response and reset.
 */
#include "externals/dsp/oversampling/fir_oversampler.h"

#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

using kelmara::dsp::FirOversampler;
using kelmara::dsp::FirOversamplingFilterParameters;
using kelmara::dsp::StereoPair;
using kelmara::dsp::Vec;
using Pair = StereoPair<float>;
using V2d = Vec<double, 2>;

using dsp_reference::besselI0;
using dsp_reference::dft;

namespace {

constexpr double pi = std::numbers::pi;

const FirOversamplingFilterParameters limiter = FirOversamplingFilterParameters::designWithDelay(6, 0.001);
const FirOversamplingFilterParameters pedal =
    FirOversamplingFilterParameters::designWithPassbandEdge(2 * pi * 18000 / 44100, 1e-6);

// The whole 8D-tap filter, tap o + 4k holding branch o's tap k: a Kaiser
// windowed sinc of cut-off pi/4, each branch scaled to unit gain at 0 Hz.
std::vector<double> referenceFilter(const FirOversamplingFilterParameters &p)
{
    const std::size_t d = p.delay, n = 8 * d + 1;
    std::vector<double> h(n);
    for (std::size_t i = 0; i < n; ++i) {
        // c runs from -1 to 1 across the window and is 0 at i = 4D, the centre of the sinc. There
        // a is exactly 0, because i / 4.0 has no rounding error, so the test for 0 catches the
        // division by zero.
        const double c = 2.0 * i / (n - 1) - 1.0;
        const double a = (i / 4.0 - double(d)) * pi;
        h[i] = besselI0(p.beta * std::sqrt(1 - c * c)) / besselI0(p.beta) * (a == 0 ? 1.0 : std::sin(a) / a);
    }
    // Four branches that each sum to 1 make the whole filter sum to 4. That is why the decimator
    // needs a factor of 0.25 and the frequency response is divided by 4.
    for (std::size_t o = 0; o < 4; ++o) {
        double sum = 0;
        for (std::size_t k = 0; k < 2 * d; ++k)
            sum += h[o + 4 * k];
        for (std::size_t k = 0; k < 2 * d; ++k)
            h[o + 4 * k] /= sum;
    }
    h.pop_back(); // the last window point belongs to no branch
    return h;
}

// These overloads let one template check both sample types through their first channel.
double left(const V2d &v) { return v[0]; }
double left(const Pair &p) { return p.left; }

} // namespace

TEST(FirDesign, follows_kaisers_formulas)
{
    // A ripple of 0.001 is 60 dB, and 0.1102 * (60 - 8.7) = 5.65326. The next cases cover the
    // middle formula, for 30 and 50 dB, and the range up to 21 dB, where beta is 0.
    EXPECT_NEAR(kelmara::dsp::kaiserBeta(0.001), 5.65326, 1e-12);
    EXPECT_NEAR(kelmara::dsp::kaiserBeta(1e-6), 12.26526, 1e-12);
    EXPECT_NEAR(kelmara::dsp::kaiserBeta(std::pow(10.0, -30.0 / 20)), 0.5842 * std::pow(9.0, 0.4) + 0.07886 * 9, 1e-12);
    EXPECT_NEAR(kelmara::dsp::kaiserBeta(std::pow(10.0, -50.0 / 20)), 0.5842 * std::pow(29.0, 0.4) + 0.07886 * 29, 1e-9);
    for (const double ripple : {std::pow(10.0, -21.0 / 20), 0.1, 1.0})
        EXPECT_EQ(kelmara::dsp::kaiserBeta(ripple), 0.0) << ripple;
    EXPECT_NEAR(kelmara::dsp::kaiserLength(pi - 2 * pi * 18000 / 44100, 1e-6), 85.965, 1e-3);
    EXPECT_NEAR(kelmara::dsp::kaiserLength(0.5, 1e-3), 52.05 / (14.36 * 0.5 / (2 * pi)) + 1, 1e-9);
    EXPECT_EQ(kelmara::dsp::kaiserLength(0.5, 0.5), 1.0); // below 7.95 dB the length is 1

    EXPECT_EQ(limiter.delay, 6u);
    EXPECT_NEAR(limiter.beta, 5.65326, 1e-12);
    // The length of 85.965 found above fits into 86 taps a branch, twice a delay of 43.
    EXPECT_EQ(pedal.delay, 43u);
    EXPECT_NEAR(pedal.beta, 12.26526, 1e-12);
}

TEST(FirDesign, branches_are_the_windowed_sinc_at_unit_gain)
{
    for (const auto &p : {limiter, pedal}) {
        SCOPED_TRACE(p.delay);
        const auto reference = referenceFilter(p);
        const auto doubles = p.makeLthBandPolyphaseCoeffs<V2d>(4);
        const auto floats = p.makeLthBandPolyphaseCoeffs<float>(4);
        const auto pairs = p.makeLthBandPolyphaseCoeffs<Pair>(4);
        ASSERT_EQ(doubles.size(), 4u);
        for (std::size_t o = 0; o < 4; ++o) {
            ASSERT_EQ(doubles[o].size(), 2 * p.delay);
            double sum = 0;
            for (std::size_t k = 0; k < 2 * p.delay; ++k) {
                const double expected = reference[o + 4 * k];
                EXPECT_NEAR(doubles[o][k][0], expected, 1e-13) << o << " " << k;
                EXPECT_EQ(doubles[o][k][1], doubles[o][k][0]);
                EXPECT_EQ(floats[o][k], static_cast<float>(doubles[o][k][0]));
                EXPECT_EQ(pairs[o][k], Pair(floats[o][k]));
                sum += doubles[o][k][0];
            }
            EXPECT_NEAR(sum, 1.0, 1e-14) << o;
        }
        for (std::size_t k = 0; k < 2 * p.delay; ++k) {
            // Branch 0 samples the sinc at whole numbers, where it is 0 except at the centre, so
            // it is a pure delay of D samples.
            EXPECT_NEAR(doubles[0][k][0], k == p.delay ? 1.0 : 0.0, 1e-16) << k;
            // The filter is symmetric around tap 4D, so tap 3 + 4k mirrors tap 8D - 3 - 4k, which
            // is tap 2D - 1 - k of branch 1.
            EXPECT_NEAR(doubles[3][k][0], doubles[1][2 * p.delay - 1 - k][0], 1e-14) << k;
        }
    }
}

TEST(FirOversampler, keeps_a_mirror_exact_symmetric_branch)
{
    const FirOversampler<V2d, 2> doubles(pedal);
    const FirOversampler<Pair, 2> pairs(limiter);
    const auto &d = doubles.symmetricTaps();
    const auto &p = pairs.symmetricTaps();
    ASSERT_EQ(d.size(), 86u);
    ASSERT_EQ(p.size(), 12u);
    for (std::size_t j = 0; j < d.size(); ++j)
        EXPECT_EQ(d[j][0], d[d.size() - 1 - j][0]) << j;
    for (std::size_t j = 0; j < p.size(); ++j)
        EXPECT_EQ(p[j], p[p.size() - 1 - j]) << j;
}

TEST(FirOversampler, constant_input_passes_at_unit_gain_both_ways)
{
    FirOversampler<Pair, 2> pairs(limiter);
    FirOversampler<V2d, 2> doubles(pedal);
    for (int n = 0; n < 200; ++n) {
        const auto up = pairs.tickUp<2>(Pair(1.f));
        const auto down = pairs.tickDown<2>({Pair(1.f), Pair(1.f), Pair(1.f), Pair(1.f)});
        const auto upD = doubles.tickUp<2>(V2d(1.0));
        const auto downD = doubles.tickDown<2>({V2d(1.0), V2d(1.0), V2d(1.0), V2d(1.0)});
        // The longer design needs 86 input samples, or 86 blocks on the way down, before its taps
        // no longer see the initial zeros.
        if (n < 100)
            continue;
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(up[k].left, 1.f, 1e-6f);
            EXPECT_NEAR(up[k].right, 1.f, 1e-6f);
            EXPECT_NEAR(upD[k][0], 1.0, 1e-14);
        }
        EXPECT_NEAR(down.left, 1.f, 1e-6f);
        EXPECT_NEAR(downD[1], 1.0, 1e-14);
    }
}

TEST(FirOversampler, shows_an_impulse_in_the_first_output_exactly_d_samples_later)
{
    FirOversampler<Pair, 2> over(limiter);
    for (int n = 0; n < 20; ++n) {
        const auto out = over.tickUp<2>(n == 0 ? Pair(1.f, 2.f) : Pair(0.f));
        // Exact equality holds because the first output comes from the pure delay branch; both
        // channels must keep their own value.
        EXPECT_EQ(out[0], n == 6 ? Pair(1.f, 2.f) : Pair(0.f)) << n;
    }
}

// Up and down against the whole filter run directly on the signal at the
// rate of its input: interpolation by zero-stuffing, decimation sampled at
// the first sample of each block.
template <typename T> void expectTheWholeFilter(const FirOversamplingFilterParameters &p, double tolerance)
{
    const auto h = referenceFilter(p);
    FirOversampler<T, 2> over(p);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> uniform(-1, 1);
    std::vector<double> x, u;
    for (int n = 0; n < 400; ++n) {
        // Rounding to float gives the reference the very value that a float sample type receives.
        x.push_back(float(uniform(random)));
        const auto out = over.template tickUp<2>(T(x.back()));
        for (int o = 0; o < 4; ++o) {
            double expected = 0;
            // Output o of a tick uses only every fourth tap, since the three zeros stuffed between
            // inputs cancel the others. The bound on n stands for the silence before the first
            // sample.
            for (std::size_t j = 0; j < 2 * p.delay && j <= std::size_t(n); ++j)
                expected += h[o + 4 * j] * x[n - j];
            ASSERT_NEAR(left(out[o]), expected, tolerance) << "up " << n << " phase " << o;
        }
        std::array<T, 4> block;
        for (int k = 0; k < 4; ++k) {
            u.push_back(float(uniform(random)));
            block[k] = T(u.back());
        }
        double expected = 0;
        // u[4n] is the first sample of the current block. The three after it are already stored
        // but count only from the next block on, so the sum must not start at the end of u.
        for (std::size_t k = 0; k < h.size() && k <= std::size_t(4 * n); ++k)
            expected += h[k] * u[4 * n - k];
        ASSERT_NEAR(left(over.template tickDown<2>(block)), 0.25 * expected, tolerance) << "down " << n;
    }
}

TEST(FirOversampler, equals_the_whole_filter_in_both_directions)
{
    expectTheWholeFilter<V2d>(pedal, 1e-13);
    expectTheWholeFilter<V2d>(limiter, 1e-13);
    expectTheWholeFilter<Pair>(limiter, 2e-6);
    expectTheWholeFilter<Pair>(pedal, 1e-5);
}

TEST(FirOversampler, up_then_down_is_linear_phase_around_twice_d)
{
    FirOversampler<V2d, 2> over(pedal);
    std::vector<double> response;
    for (int n = 0; n < 200; ++n)
        response.push_back(over.tickDown<2>(over.tickUp<2>(V2d(n == 0 ? 1.0 : 0.0)))[0]);
    // Each direction delays by D, so the round trip peaks at 2D = 86. The response ends at 172,
    // well inside the 200 samples collected, and everything after it must be exactly 0.
    const std::size_t centre = 2 * pedal.delay;
    for (std::size_t t = 1; t <= centre; ++t)
        EXPECT_NEAR(response[centre + t], response[centre - t], 1e-15) << t;
    for (std::size_t t = 2 * centre + 1; t < response.size(); ++t)
        EXPECT_EQ(response[t], 0.0) << t;
    double sum = 0;
    for (const double v : response)
        sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-13);
}

TEST(FirOversampler, the_pedal_design_is_flat_to_20_khz_and_stops_from_24_5_khz)
{
    // The interpolator's impulse response is the whole filter at 4 x 44.1 kHz.
    FirOversampler<V2d, 2> over(pedal);
    std::vector<double> h;
    // 100 ticks outlast the 86 taps of each branch, so the whole impulse response is collected,
    // interleaved in the order of the output samples.
    for (int n = 0; n < 100; ++n)
        for (const V2d &v : over.tickUp<2>(V2d(n == 0 ? 1.0 : 0.0)))
            h.push_back(v[0]);
    const double rate = 4 * 44100.0;
    const auto gainDb = [&](double hz) { return 20 * std::log10(std::abs(dft(h, 2 * pi * hz / rate)) / 4); };
    for (double hz = 0; hz <= 20000; hz += 250)
        EXPECT_NEAR(gainDb(hz), 0.0, 2e-5) << hz;
    EXPECT_NEAR(gainDb(21000), -0.26, 0.01);
    // 22050 Hz is the cut-off, pi/4 at four times the rate, where a windowed sinc falls to about
    // half: -6.02 dB.
    EXPECT_NEAR(gainDb(22050), -6.02, 0.01);
    for (double hz = 24500; hz <= rate / 2; hz += 125)
        EXPECT_LT(gainDb(hz), -121.5) << hz;
}

TEST(FirOversampler, reset_clears_the_histories_and_keeps_the_taps)
{
    FirOversampler<Pair, 2> over(limiter);
    // This is a copy, not a reference, so it still holds the taps from before the reset.
    const auto taps = over.symmetricTaps();
    for (int n = 0; n < 30; ++n) {
        over.tickUp<2>(Pair(0.3f, -0.7f));
        over.tickDown<2>({Pair(1.f), Pair(-1.f), Pair(0.5f), Pair(2.f)});
    }
    over.reset();
    EXPECT_EQ(over.symmetricTaps(), taps);
    // 30 silent ticks exceed the 12 taps of a branch, so a sample left in either history would
    // reach an output.
    for (int n = 0; n < 30; ++n) {
        for (const Pair &v : over.tickUp<2>(Pair(0.f)))
            ASSERT_EQ(v, Pair(0.f));
        ASSERT_EQ(over.tickDown<2>({Pair(0.f), Pair(0.f), Pair(0.f), Pair(0.f)}), Pair(0.f));
    }
}
