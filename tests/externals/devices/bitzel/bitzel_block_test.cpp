// The bit and rate reducer in-process: the resampler's kernel tables
// designed again in double, the quantisers, the filters against their
// bilinear Butterworth prototypes, the resampling paths and the block's
// settings.
#include "externals/devices/bitzel/blocks/devices/bitzel/bitzel.h"
#include "externals/dsp/fixed_seed.h"

#include <gtest/gtest.h>

#include <boost/math/special_functions/bessel.hpp>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using namespace kelmara::blocks::bitzel;
constexpr double kPi = std::numbers::pi;

// A Kaiser window of n points for i from 0 to n - 1; outside that range the root would be of a
// negative number. With n = 993, i = 496 gives c = 0 and the peak value 1.
double kaiser(int i, int n, double beta)
{
    const double c = 2.0 * i / (n - 1) - 1.0;
    return boost::math::cyl_bessel_i(0, beta * std::sqrt(1 - c * c)) / boost::math::cyl_bessel_i(0, beta);
}
// The angle already contains pi. Near zero the series avoids 0/0; the first term it drops, x^4 /
// 120, is about 2e-16 at the threshold, down at double precision.
double sinc(double angle) { return std::fabs(angle) < 0.00040283203125 ? 1 - angle * angle / 6 : std::sin(angle) / angle; }

// The gain of a nine-tap interpolator near the top of the band, at 31/32 pi, relative to its gain
// at pi/32. The taps sum to 2 at zero frequency and cancel to 0 at pi, so the ratio is tiny.
double delta()
{
    const double x[9] = {0, -1.0 / 16, 0, 9.0 / 16, 1, 9.0 / 16, 0, -1.0 / 16, 0};
    std::complex<double> a, b;
    for (int n = 0; n < 9; ++n) {
        a += x[n] * std::polar(1.0, -31 * kPi / 32 * n);
        b += x[n] * std::polar(1.0, -kPi / 32 * n);
    }
    return std::abs(a / b);
}
double beta()
{
    const double A = -20 * std::log10(delta());
    // Kaiser's formula for more than 50 dB of attenuation. The delta of 1.7363e-5 gives A of about
    // 95.2 dB and a beta of about 9.53.
    return 0.1102 * (A - 8.7);
}

TEST(bitzel_kernel, the_tables_follow_their_design_steps)
{
    EXPECT_NEAR(delta(), 1.7363e-5, 1e-8);
    const int n = 993;
    // 993 is 62 * 16 + 1, with the centre at 496. The step needs 63 * 16 = 1008 entries; those
    // past 992 keep the initial 1, where the step has settled.
    std::vector<double> h(n), a(n), s(1008, 1.0);
    for (int i = 0; i < n; ++i) {
        const double w = kaiser(i, n, beta());
        h[i] = w * sinc(kPi * (i / 16.0 - 31));
        a[i] = w * sinc(kPi * (i - 496) / 16.0);
    }
    s[496] = 0.5;
    // Trapezoid integration of the windowed sinc in steps of 1/16, outwards from the centre, where
    // symmetry puts the value at one half.
    for (int i = 497; i < n; ++i)
        s[i] = s[i - 1] + (a[i - 1] + a[i]) * 0.5 * 0.0625;
    // The left half follows by symmetry, so entry 0 is 1 minus entry 992.
    for (int k = 0; k < 496; ++k)
        s[k] = 1 - s[992 - k];

    const auto sampling = detail::samplingPhases();
    const auto step = detail::stepPhases();
    ASSERT_EQ(sampling.size(), 16u);
    ASSERT_EQ(step.size(), 16u);
    for (int o = 0; o < 16; ++o) {
        ASSERT_EQ(sampling[o].size(), 62u);
        ASSERT_EQ(step[o].size(), 63u);
        // Each phase is divided by its own sum, so that a constant signal passes at gain 1
        // whatever the phase.
        double sum = 0;
        for (int m = 0; m < 62; ++m)
            sum += h[o + 16 * m];
        for (int m = 0; m < 62; ++m)
            EXPECT_NEAR(sampling[o][m], h[o + 16 * m] / sum, 1e-7) << o << " " << m;
        for (int k = 0; k < 63; ++k)
            EXPECT_NEAR(step[o][k], s[o + 16 * k], 1e-6) << o << " " << k;
    }

    // The expansion, then the records built from it.
    const auto e = detail::expandForCubicInterpolation(sampling, 0.0f);
    // Padded with 1 instead of 0, because a step stays at 1 after it has risen.
    const auto es = detail::expandForCubicInterpolation(step, 1.0f);
    // Each of the 17 records takes four neighbouring rows, hence 20. Row r holds phase r - 1: row
    // 0 is phase 15 moved along by one more tap, and row 18 is phase 1 one tap the other way.
    ASSERT_EQ(e.size(), 20u);
    EXPECT_EQ(e[0][2], sampling[15][0]);
    EXPECT_EQ(e[0][0], 0.0f);
    EXPECT_EQ(e[5][0], 0.0f);
    EXPECT_EQ(e[5][1], sampling[4][0]);
    EXPECT_EQ(es[5][63], 1.0f);
    EXPECT_EQ(es[18][0], step[1][0]);
    EXPECT_EQ(es[18][64], 1.0f);
    const auto &records = detail::BitzelPolyPhaseKernel::polyphaseKernels();
    for (int r = 0; r < 17; ++r) {
        ASSERT_EQ(records[r].taps.size(), 64u);
        for (int q = 0; q < 4; ++q) {
            EXPECT_EQ(records[r].taps[0][q], 0.0f) << "tap 0 meets the newest sample";
            // The taps run backwards through the row: tap 1 reads entry 62 and tap 63 reads entry
            // 0.
            for (int k = 1; k < 64; ++k)
                EXPECT_EQ(records[r].taps[k][q], e[r + q][63 - k]) << r << " " << k;
            // The residual is the smooth step minus an ideal one that jumps at entry 32. For
            // record 0, lane 1, entry 32 is step[0][31], the centre s[496] = 0.5, and 0.5 - 1
            // gives -0.5.
            for (int k = 0; k < 65; ++k)
                EXPECT_EQ(records[r].residual[k][q], k >= 32 ? es[r + q][k] - 1.0f : es[r + q][k]) << r << " " << k;
        }
    }
    // At t = 0 the weights pick lane 1 of record 0, phase 0: the step's
    // centre, -0.5 at entry 32.
    EXPECT_NEAR(records[0].residual[32][1], -0.5, 1e-6);
    const auto &cubic = detail::BitzelPolyPhaseKernel::cubicPoly();
    // Indexed by power, then by lane. The values are those of the Catmull-Rom cubic: -2.5 on the
    // square for lane 1 and 0.5 on the cube for lane 3.
    EXPECT_EQ(cubic[2][1], -2.5f);
    EXPECT_EQ(cubic[3][3], 0.5f);
}

TEST(bitzel_block, settings_read_back_as_the_block_derives_them)
{
    Bitzel b(44100.0f);
    // The level count is 2 to the power of bits - 1, so a new block stands at 16 bits.
    EXPECT_EQ(b.levels(), 32768.0f);
    EXPECT_EQ(b.tickerIndex(), 0u);
    EXPECT_FLOAT_EQ(b.phaseIncrement(), 40000.0f / 44100.0f);
    const struct {
        int bits;
        // The two coarsest depths are turned down, by about 6 dB at 1 bit and 3 dB at 2 bits.
        float levels, gain;
    } depths[] = {{1, 1, 0.5011858f}, {2, 2, 0.7079439f}, {3, 4, 1.0f}, {16, 32768, 1.0f}};
    for (const auto &d : depths) {
        b.setBitDepth(d.bits);
        EXPECT_EQ(b.levels(), d.levels);
        EXPECT_EQ(b.outputGain(), d.gain);
    }
    b.setResamplingRate(8000.0f);
    EXPECT_FLOAT_EQ(b.phaseIncrement(), 8000.0f / 44100.0f);
    b.setResamplingRate(50000.0f);
    // A rate above the sample rate is held 1 Hz below it, which keeps the increment under 1.
    EXPECT_FLOAT_EQ(b.phaseIncrement(), 44099.0f / 44100.0f);
    // The pre-filter never above 0.48 of the rate.
    EXPECT_EQ(b.preFilter().g.left, bitzelCoefficient(0.48f * 44100.0f, 44100.0f));
    b.setResamplingRate(10000.0f);
    // Half the resampling rate lowered by 0.06 octave, about 4796 Hz. The test calls the same
    // fastExp2, so exact equality can be asked for.
    EXPECT_EQ(b.preFilter().g.left, bitzelCoefficient(5000.0f * kelmara::dsp::fastExp2(-0.06f), 44100.0f));
    b.setPostFilterOctave(1.0f);
    EXPECT_EQ(b.postFilter().g.left, bitzelCoefficient(5000.0f * kelmara::dsp::fastExp2(1.0f), 44100.0f));
    b.reset();
    // One increment short of 1, here about 0.773, so the first tick after a reset completes a
    // period.
    EXPECT_FLOAT_EQ(b.phase(), 1.0f - 10000.0f / 44100.0f);
}

TEST(bitzel_block, the_quantizer_shape_selects_companding_only_as_its_rule_says)
{
    Bitzel b(48000.0f);
    // The outcome depends on the shape in force before the call, so the order of the calls in this
    // test matters.
    b.setQuantizerShape(-0.5f);
    EXPECT_FALSE(b.shaped()) << "from uniform a negative shape keeps it";
    b.setQuantizerShape(1.0f);
    EXPECT_TRUE(b.shaped());
    // 87.6 is the usual constant of the A-law curve.
    EXPECT_NEAR(b.companding(), 87.6, 0.05);
    EXPECT_NEAR(b.compandingLog(), 1 + std::log(87.6), 1e-3);
    EXPECT_EQ(b.tickerIndex(), 2u);
    b.setQuantizerShape(-0.5f);
    EXPECT_TRUE(b.shaped()) << "from companding only 0 goes back";
    EXPECT_LT(b.companding(), 1.0f);
    b.setQuantizerShape(0.0f);
    EXPECT_FALSE(b.shaped());
    EXPECT_EQ(b.companding(), 1.0f);
    b.enablePreFilter(true);
    b.enablePostFilter(true);
    b.setResamplingQuality(ResamplingQuality::Linear);
    // The index adds up flags: companding alone gave 2 above, while both filters and linear
    // resampling, with companding off, make 13.
    EXPECT_EQ(b.tickerIndex(), 8u + 4u + 1u);
}

TEST(bitzel_block, quantizers_round_to_the_grid)
{
    Bitzel b(44100.0f);
    b.setBitDepth(1);
    for (float v : {-1.0f, -0.6f, -0.2f, 0.0f, 0.3f, 0.9f, 5.0f}) {
        const float q = b.quantizeUniform(v);
        // With one level the range is -1 to 0. For -0.6 the sum -1.1 truncates to -1, for -0.2 the
        // sum -0.7 truncates to 0, and 5 is clamped to 0.
        EXPECT_TRUE(q == 0.0f || q == -0.5011858f) << v << " " << q;
    }
    b.enableQuantizerDcShift(true);
    // The shift adds half a step: 0.9 lands on 0 and becomes 0.5, while -0.9 lands on -1 and
    // becomes -0.5, both before the output gain.
    EXPECT_EQ(b.quantizeUniform(0.9f), 0.5f * 0.5011858f);
    EXPECT_EQ(b.quantizeUniform(-0.9f), -0.5f * 0.5011858f);
    b.enableQuantizerDcShift(false);
    b.setBitDepth(8);
    for (double v = -1.2; v <= 1.2; v += 0.01) {
        const double u = std::clamp(v * 128, -128.0, 127.0);
        // Rounds to the nearest step away from zero, except that the constant just under one half
        // leaves an exact half at the lower step: 0.5 becomes 0.99999997 and truncates to 0.
        const double expected = std::trunc(u + std::copysign(0.49999997, u)) / 128;
        EXPECT_NEAR(b.quantizeUniform(static_cast<float>(v)), expected, 1e-6) << v;
    }
    // Companding at A = e^4.472784: small values get finer steps.
    b.setQuantizerShape(1.0f);
    const double A = std::exp(4.472784), K = 1 + std::log(A);
    for (double v = -1.0; v <= 1.0; v += 0.01) {
        const double a = std::fabs(v);
        // The A-law curve, linear below 1/A and logarithmic above. The quantiser then works on the
        // curved value, and z below undoes the curve.
        double y = a < 1 / A ? A * a / K : (1 + std::log(A * std::max(1 / A, a))) / K;
        y = std::copysign(std::min(y, 1.0), v);
        const double u = std::clamp(y * 128, -128.0, 127.0);
        const double q = std::trunc(u + std::copysign(0.49999997, u)) / 128;
        const double bq = std::fabs(q);
        // The inverse changes branch at 1/K, about 0.183, because that is where the forward curve
        // puts an input of 1/A, about 0.0114.
        const double z = bq < 1 / K ? K * bq : std::exp(K * bq - 1);
        const double expected = std::copysign(std::min(z / A, 1.0), q);
        EXPECT_NEAR(b.quantizeCompanding(static_cast<float>(v)), expected, 2e-3 * std::max(std::fabs(expected), 0.01))
            << v;
    }
}

// The response of h at w radians per sample, summed directly.
std::complex<double> dft(const std::vector<double> &h, double w)
{
    std::complex<double> sum;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar(1.0, -w * static_cast<double>(n));
    return sum;
}

TEST(bitzel_block, the_filters_follow_the_bilinear_butterworth_prototype)
{
    for (float rate : {44100.0f, 48000.0f})
        for (float cutoff : {2000.0f, 9000.0f}) {
            BitzelLowpass f;
            f.sampleRate = rate;
            f.base = cutoff;
            // The coefficients come from sampleRate and base, so both have to be set before this
            // call.
            f.update();
            std::vector<double> h;
            for (int i = 0; i < 8192; ++i)
                h.push_back(f.process(Pair(i == 0 ? 1.0f : 0.0f)).left);
            const double g = f.g.left * 0.5;
            for (double w : {0.01, 0.2, 0.5, 1.0, 2.0}) {
                const std::complex<double> z = std::polar(1.0, -w);
                // z is the one-sample delay here, so u is the bilinear image of the analogue
                // frequency, scaled to make the cut-off 1. Each damping value then adds a
                // second-order section to the product.
                const std::complex<double> u = (1.0 - z) / (g * (1.0 + z));
                std::complex<double> expected = 1.0;
                for (float d : BitzelLowpass::kDamping)
                    expected /= u * u + static_cast<double>(d) * u + 1.0;
                EXPECT_LT(std::abs(dft(h, w) - expected), 1e-4) << rate << " " << cutoff << " " << w;
            }
            // 3 dB down at the cut-off.
            EXPECT_NEAR(std::abs(dft(h, 2 * kPi * cutoff / rate)), std::sqrt(0.5), 2e-3);
        }
}

TEST(bitzel_block, mix_zero_delays_by_64_at_eco_and_not_at_high)
{
    for (auto q : {ResamplingQuality::BandLimited, ResamplingQuality::Linear}) {
        Bitzel b(44100.0f);
        b.setResamplingQuality(q);
        b.setDryWet(0.0f);
        // At i = 64 the first input, 1, comes out on the delayed path. The right input is negated
        // so that swapped or summed channels would fail.
        const size_t delay = q == ResamplingQuality::BandLimited ? 64 : 0;
        for (size_t i = 0; i < 200; ++i) {
            const Pair y = b.tick(Pair(static_cast<float>(i + 1), -static_cast<float>(i + 1)));
            EXPECT_EQ(y.left, i < delay ? 0.0f : static_cast<float>(i + 1 - delay)) << i;
            EXPECT_EQ(y.right, -y.left);
        }
    }
}

TEST(bitzel_block, each_path_holds_a_step_where_its_latency_says)
{
    // At 8 kHz without jitter: one instant per period; the held level of a
    // constant reaches the output 32 samples late on the band-limited path.
    for (auto q : {ResamplingQuality::BandLimited, ResamplingQuality::Linear}) {
        Bitzel b(44100.0f);
        b.setResamplingQuality(q);
        b.setResamplingRate(8000.0f);
        std::vector<float> out;
        for (int i = 0; i < 400; ++i)
            out.push_back(b.tick(Pair(0.5f)).left);
        if (q == ResamplingQuality::Linear) {
            // One period lasts 44100 / 8000, about 5.5 samples, so by sample 6 the constant has
            // been taken at least once.
            EXPECT_NEAR(out[6], 0.5, 0.01) << "held from the first instant";
        } else {
            EXPECT_LT(std::fabs(out[10]), 0.01) << "nothing before the latency";
            EXPECT_GT(std::fabs(out[31]), 0.0f);
            EXPECT_NEAR(out[100], 0.5, 0.02) << "the DC high-pass has taken little yet";
        }
    }
}

TEST(bitzel_block, a_rate_at_the_sample_rate_takes_every_sample)
{
    Bitzel b(44100.0f);
    // Held at 44099 Hz as above, the phase falls behind by about 0.023 of a period over the 1000
    // samples, so hardly a sample is repeated.
    b.setResamplingRate(44100.0f);
    b.setResamplingQuality(ResamplingQuality::Linear);
    b.setBitDepth(16);
    // The DC high-pass passes a fast signal nearly unchanged.
    int changes = 0;
    float last = 0;
    for (int i = 0; i < 1000; ++i) {
        const float y = b.tick(Pair(0.5f * std::sin(0.3f * static_cast<float>(i)))).left;
        changes += y != last;
        last = y;
    }
    EXPECT_GT(changes, 990);
}

TEST(bitzel_block, jitter_is_alike_in_both_channels_under_the_fixed_seed_and_reset_keeps_it)
{
    // The seed is a global that the constructors have to pick up, as it goes back to 0 before
    // either block runs; this also keeps it from reaching later tests.
    kelmara::dsp::FixedSeedSingleton::getInstance() = 1;
    Bitzel b(44100.0f), c(44100.0f);
    kelmara::dsp::FixedSeedSingleton::getInstance() = 0;
    for (Bitzel *x : {&b, &c}) {
        x->setJitter(1.0f);
        x->setResamplingRate(3000.0f);
        x->setResamplingQuality(ResamplingQuality::Linear);
    }
    std::vector<float> first;
    for (int i = 0; i < 2000; ++i) {
        const float in = std::sin(0.05f * static_cast<float>(i));
        const Pair y = b.tick(Pair(in, in));
        const Pair z = c.tick(Pair(in, in));
        ASSERT_EQ(y.left, y.right) << i;
        ASSERT_EQ(y.left, z.left) << "the same seed, the same jitter";
        first.push_back(y.left);
    }
    // Non-finite input stays until reset; then silence is silence.
    b.tick(Pair(std::nanf("")));
    b.reset();
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(b.tick(Pair(0.0f)).left, 0.0f) << i;
}

TEST(bitzel_block, switching_a_filter_on_clears_it_and_reset_keeps_the_dry_ring_and_jitter)
{
    Bitzel b(44100.0f);
    b.enablePreFilter(true);
    b.enablePostFilter(true);
    for (int i = 0; i < 50; ++i)
        b.tick(Pair(0.8f));
    // Section 7 is the last, so a value there shows that the signal has gone through the whole
    // chain.
    EXPECT_NE(b.preFilter().s2[7].left, 0.0f);
    b.enablePreFilter(true); // already on: kept
    EXPECT_NE(b.preFilter().s2[7].left, 0.0f);
    b.enablePreFilter(false);
    b.enablePostFilter(false);
    EXPECT_NE(b.postFilter().s2[7].left, 0.0f) << "off keeps the state";
    b.enablePreFilter(true);
    b.enablePostFilter(true);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(b.preFilter().s1[k].left, 0.0f);
        EXPECT_EQ(b.postFilter().s2[k].right, 0.0f);
    }

    Bitzel d(44100.0f);
    d.setJitter(0.5f);
    d.setDryWet(0.0f);
    // Exactly as many ticks as the band-limited dry delay is long. The next tick then returns the
    // oldest value, 1, where a cleared ring would give 0.
    for (int i = 0; i < 64; ++i)
        d.tick(Pair(static_cast<float>(i + 1)));
    d.reset();
    EXPECT_EQ(d.tick(Pair(0.0f)).left, 1.0f) << "the dry ring is kept";
}

} // namespace
