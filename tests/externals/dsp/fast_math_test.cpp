/*
 * Holds fast float, double and four-lane versions of exp2, exp, log2, tanh, sine, reciprocal and
 * tangent to the standard library, along with the filter sections that use a prewarped
 * coefficient. Sweeps collect the worst error and compare it with one bound, while equality checks
 * pin points that must be exact, such as zeros, integers and saturated ends. The lane tests ask
 * for the same bits as the scalar call, so that moving code between scalar and vector form does
 * not change its output. A new polynomial or constant has to satisfy all three kinds of check.
 */
#include "externals/dsp/fast_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kelmara::dsp::fastExp2;
using kelmara::dsp::fastTanh;
using kelmara::dsp::sineApprox;

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

} // namespace

TEST(FastExp2, is_exact_at_integers_and_saturates_outside_the_float_range)
{
    // -126 is the lowest exponent of a normal float. Below it the result drops straight to 0
    // without passing through subnormals, so -126.5 already gives 0; from 128 on it is infinity.
    struct Case {
        float x;
        float expected;
    } cases[] = {
        {0.f, 1.f},     {1.f, 2.f},           {-1.f, 0.5f},          {10.f, 1024.f},         {-126.f, 0x1p-126f},
        {127.f, 0x1p127f}, {-126.5f, 0.f},    {-127.f, 0.f},         {-1000.f, 0.f},         {128.f, inf},
        {1000.f, inf},  {-inf, 0.f},          {inf, inf},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(fastExp2(c.x), c.expected);
    }
    // NaN clamps to the low end: the integer conversion never sees it.
    EXPECT_EQ(fastExp2(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(FastExp2, stays_within_a_hundred_thousandth_relative_error)
{
    double worst = 0;
    // From -100 to 100 the exact value stays a normal number, so the division is defined. The
    // results span about sixty decades, which is why the error is relative.
    for (int k = -100000; k <= 100000; ++k) {
        const float x = k * 0.001f;
        const double exact = std::exp2(double(x));
        worst = std::max(worst, std::fabs(fastExp2(x) - exact) / exact);
    }
    EXPECT_LT(worst, 1e-5);
}

TEST(FastTanh, is_odd_zero_at_zero_and_exactly_one_far_out)
{
    EXPECT_EQ(fastTanh(0.f), 0.f);
    struct Case {
        float x;
        float expected;
    } cases[] = {{9.f, 1.f}, {1000.f, 1.f}, {inf, 1.f}, {std::numeric_limits<float>::max(), 1.f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(fastTanh(c.x), c.expected);
        EXPECT_EQ(fastTanh(-c.x), -c.expected);
    }
    // x reaches 14, so the symmetry is checked on the curve and on the flat part where the result
    // is 1.
    for (int k = 1; k <= 20000; ++k) {
        const float x = k * 0.0007f;
        ASSERT_EQ(fastTanh(-x), -fastTanh(x)) << x;
    }
}

TEST(FastTanh, follows_tanh_within_its_bound_on_minus_ten_to_ten)
{
    double worst = 0;
    float worstAt = 0;
    for (int k = -200000; k <= 200000; ++k) {
        const float x = k * 0.00005f;
        const double error = std::fabs(fastTanh(x) - std::tanh(double(x)));
        if (error > worst) {
            // The place is kept with the error so that a failure names the argument to look at.
            worst = error;
            worstAt = x;
        }
    }
    EXPECT_LE(worst, 3.2e-6) << "at " << worstAt;
}

TEST(FastTanh, reaches_one_exactly_from_about_8_664_on)
{
    // The first float whose result is 1, found from below, and every float
    // after it up to 9 giving 1 too.
    float first = 0;
    // nextafter steps through every float from 8.5 to 9, about half a million of them. Once first
    // is set, a later result below 1 fails, so the curve may not dip after reaching 1.
    for (float x = 8.5f; x <= 9.f; x = std::nextafter(x, inf)) {
        if (first == 0 && fastTanh(x) == 1.f)
            first = x;
        if (first != 0) {
            ASSERT_EQ(fastTanh(x), 1.f) << x;
        }
    }
    EXPECT_NEAR(first, 8.6643f, 0.001f);
    EXPECT_LT(fastTanh(8.66f), 1.f);
}

TEST(SineApprox, follows_sine_on_the_half_period)
{
    EXPECT_EQ(sineApprox(0.f), 0.f);
    // The equal-power pan gain at the centre.
    EXPECT_FLOAT_EQ(sineApprox(0.7853982f), 0.70710784f);
    double worst = 0;
    for (int k = -10000; k <= 10000; ++k) {
        // u spans minus to plus a quarter turn, the rising half of the sine. Odd symmetry is asked
        // for exactly, the curve itself only within the bound.
        const float u = k * (1.5707964f / 10000);
        ASSERT_EQ(sineApprox(-u), -sineApprox(u));
        worst = std::max(worst, std::fabs(sineApprox(u) - std::sin(double(u))));
    }
    EXPECT_LT(worst, 2e-6);
}

TEST(FastReciprocal, is_within_two_to_the_minus_21_of_the_quotient)
{
    double worst = 0;
    for (int k = -2000; k <= 2000; ++k) {
        // The modulo keeps the mantissa below 2: its largest value is 1 + 0.000731 * 1367 =
        // 1.9993. Exponents run from -20 to 20, and a negative k gives a negative x.
        const float x = std::ldexp(1.0f + 0.000731f * float(std::abs(k) % 1368), k / 100) * (k < 0 ? -1.f : 1.f);
        // The product of x and its reciprocal misses 1 by the relative error, so one bound serves
        // all magnitudes.
        worst = std::max(worst, std::fabs(double(kelmara::dsp::fastReciprocal(x)) * x - 1.0));
    }
    EXPECT_LT(worst, 0x1p-21);
}

TEST(PrewarpedTangent, approximates_the_half_angle_tangent_and_stays_finite)
{
    // The sweep ends well before pi, where the tangent of w / 2 has its pole. The ratio to the
    // true tangent makes the error relative, as the values start near 0.0005.
    for (double w = 0.001; w < 2.4; w += 0.001) {
        const double t = kelmara::dsp::prewarpedTangent(float(w));
        ASSERT_NEAR(t / std::tan(float(w) / 2.0), 1.0, 2e-6) << w;
    }
    // From this angle on the result is held. The tangent of half of it is about 255, so an angle
    // at or past pi gives a large positive number, not infinity or a change of sign.
    const float top = kelmara::dsp::prewarpedTangent(3.1337388f);
    EXPECT_TRUE(std::isfinite(top));
    for (const float w : {3.2f, 10.f, 1e30f, inf})
        EXPECT_EQ(kelmara::dsp::prewarpedTangent(w), top) << w;
    EXPECT_EQ(kelmara::dsp::prewarpedTangent(0.f), 0.f);
}

TEST(FastLog2, is_exact_at_powers_of_two_and_close_to_log2_between)
{
    // These are the exponents of the normal floats, where the logarithm must be the integer itself
    // with no polynomial error.
    for (int e = -126; e <= 127; ++e)
        ASSERT_EQ(kelmara::dsp::fastLog2(std::ldexp(1.0f, e)), float(e)) << e;
    double worst = 0;
    // Starts at 1 because log2(0) is minus infinity. The error is absolute here: log2 crosses 0 at
    // a = 1, where a relative one would blow up.
    for (int k = 1; k <= 200000; ++k) {
        const float a = k * 0.0005f;
        worst = std::max(worst, std::fabs(kelmara::dsp::fastLog2(a) - std::log2(double(a))));
    }
    EXPECT_LT(worst, 1e-4);
}

TEST(FastExp, is_the_base_two_form_and_close_to_exp)
{
    double worst = 0;
    for (int k = -20000; k <= 20000; ++k) {
        const float x = k * 0.001f;
        const double exact = std::exp(double(x));
        worst = std::max(worst, std::fabs(kelmara::dsp::fastExp(x) - exact) / exact);
    }
    EXPECT_LT(worst, 2e-5);
    // -200 in base two is an exponent of about -288.5, far below -126, so the result is exactly 0.
    EXPECT_EQ(kelmara::dsp::fastExp(-200.f), 0.f);
}

TEST(OnePoleCoefficient, follows_one_minus_exp_of_minus_one_over_the_samples)
{
    // samples is time times rate, as in 0.001 * 44100 = 44.1. The rows without a usable time carry
    // the floor of 1e-6 samples, for which the closed form is 1.
    struct Case {
        float time, rate;
        double samples;
    } cases[] = {
        {0.2f, 48000.f, 9600}, {0.001f, 44100.f, 44.1}, {0.25f, 48000.f, 12000}, {1e-5f, 48000.f, 0.48},
        // No time, or a negative or undefined one, smooths nothing.
        {0.f, 48000.f, 1e-6}, {-1.f, 48000.f, 1e-6}, {std::numeric_limits<float>::quiet_NaN(), 48000.f, 1e-6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        // The fast exponential's error is relative to 1: it shows in full on
        // a coefficient near 0.
        EXPECT_NEAR(kelmara::dsp::onePoleCoefficient(c.time, c.rate), 1 - std::exp(-1 / c.samples), 2e-5);
    }
    EXPECT_EQ(kelmara::dsp::onePoleCoefficient(0.f, 48000.f), 1.f);
}

TEST(FastMathLanes, four_lane_forms_give_the_scalar_bits_in_every_lane)
{
    using V = kelmara::dsp::Vec<float, 4>;
    for (int k = -20000; k <= 20000; ++k) {
        // x reaches 274 either way, so the fastExp2 lanes pass through both saturated ends. The
        // factor 0.0005 brings the sine argument down to about 0.137.
        const float x = k * 0.0137f;
        const V v(x, -x, x * 0.5f, x + 0.25f);
        const V e = fastExp2(v);
        const V s = sineApprox(v * 0.0005f);
        // The logarithm needs positive input; the added 1e-3 keeps the first lane off zero when x
        // is 0.
        const V pos = V(std::fabs(x) + 1e-3f, std::fabs(x) * 7.0f + 1.0f, 0.75f + std::fabs(x), 3.0f);
        const V l = kelmara::dsp::fastLog2(pos);
        for (int lane = 0; lane < 4; ++lane) {
            ASSERT_EQ(e[lane], fastExp2(v[lane])) << x << " lane " << lane;
            ASSERT_EQ(s[lane], sineApprox(v[lane] * 0.0005f)) << x;
            ASSERT_EQ(l[lane], kelmara::dsp::fastLog2(pos[lane])) << x;
        }
    }
    // Saturated and NaN lanes sit beside an ordinary one, which must still give exactly 1.
    const V edges = fastExp2(V(-127.0f, 0.0f, -1000.0f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(edges[0], 0.0f);
    EXPECT_EQ(edges[1], 1.0f);
    EXPECT_EQ(edges[2], 0.0f);
    EXPECT_EQ(edges[3], 0.0f);
}

TEST(FastDbToAmp, is_the_power_of_two_of_a_twentieth_of_the_level_in_bits)
{
    for (int k = -1200; k <= 240; ++k) {
        const float db = k * 0.1f;
        // Float products round at each step, so equality ties the function to this order of
        // multiplication. For -20 dB the exponent is -3.3219 and the gain 0.1.
        ASSERT_EQ(kelmara::dsp::fastDbToAmp(db), fastExp2(db * 0.05f * 3.32192802f)) << db;
        const double exact = std::pow(10.0, db / 20.0);
        ASSERT_NEAR(kelmara::dsp::fastDbToAmp(db), exact, 1e-4 * exact) << db;
    }
    EXPECT_EQ(kelmara::dsp::fastDbToAmp(0.0f), 1.0f);
}

TEST(DecibelsToGain, is_one_product_into_the_power_of_two)
{
    for (int k = -706; k <= 240; ++k) {
        const float db = k * 0.1f;
        // The factor is log2(10) / 20 in a single constant: 6 dB becomes an exponent of 0.99658
        // and a gain of 1.9953. With one rounding fewer, the last bits can differ from
        // fastDbToAmp.
        ASSERT_EQ(kelmara::dsp::decibelsToGain(db), fastExp2(db * 0.1660964f)) << db;
        const double exact = std::pow(10.0, db / 20.0);
        ASSERT_NEAR(kelmara::dsp::decibelsToGain(db), exact, 1e-4 * exact) << db;
    }
    EXPECT_EQ(kelmara::dsp::decibelsToGain(0.0f), 1.0f);
    EXPECT_NEAR(kelmara::dsp::decibelsToGain(6.0f), 1.9953, 1e-4);
    EXPECT_NEAR(kelmara::dsp::decibelsToGain(-70.6f), 0.000295, 1e-6);
}

TEST(FastMathLanes, the_four_lane_tanh_and_exp_give_the_scalar_bits)
{
    using V = kelmara::dsp::Vec<float, 4>;
    for (int k = -2000; k <= 2000; ++k) {
        const float x = k * 0.00731f;
        // The third lane reaches about 43.9 and so sits on the flat part of tanh while the first
        // two are still on the curve.
        const V v(x, -x, 3.0f * x, 0.0f);
        const V t = fastTanh(v);
        const V e = kelmara::dsp::fastExp(v);
        for (int lane = 0; lane < 4; ++lane) {
            ASSERT_EQ(t[lane], fastTanh(v[lane])) << x;
            ASSERT_EQ(e[lane], kelmara::dsp::fastExp(v[lane])) << x;
        }
    }
}

TEST(SineFullPeriod, follows_sin_two_pi_q_over_the_period)
{
    double worst = 0.0;
    // Both ends are included, so q = 1 is checked as well as 0.
    for (int k = 0; k <= 4000; ++k) {
        const float q = static_cast<float>(k) / 4000.0f;
        const double want = std::sin(2.0 * M_PI * static_cast<double>(q));
        worst = std::max(worst, std::fabs(static_cast<double>(kelmara::dsp::sineFullPeriod(q)) - want));
    }
    EXPECT_LT(worst, 2e-6);
    EXPECT_EQ(kelmara::dsp::sineFullPeriod(0.0f), 0.0f);
    // Exactly 0 is stricter than the reference, since std::sin of the rounded pi is not quite 0.
    EXPECT_EQ(kelmara::dsp::sineFullPeriod(0.5f), 0.0f);
}

TEST(FastSinCycles, follows_sin_two_pi_p_lane_by_lane_alike)
{
    using V = kelmara::dsp::Vec<float, 4>;
    double worst = 0.0;
    // Each step fills four lanes with consecutive phases, and the last one is 3999 / 4000, so p
    // stays below 1.
    for (int k = 0; k < 4000; k += 4) {
        const V p(k / 4000.0f, (k + 1) / 4000.0f, (k + 2) / 4000.0f, (k + 3) / 4000.0f);
        const V y = kelmara::dsp::fastSinCycles(p);
        for (int lane = 0; lane < 4; ++lane) {
            ASSERT_EQ(y[lane], kelmara::dsp::fastSinCycles(p[lane]));
            worst = std::max(worst, std::fabs(y[lane] - std::sin(2.0 * M_PI * static_cast<double>(p[lane]))));
        }
    }
    EXPECT_LT(worst, 2e-6);
    EXPECT_EQ(kelmara::dsp::fastSinCycles(0.0f), 0.0f);
    EXPECT_EQ(kelmara::dsp::fastSinCycles(0.5f), 0.0f);
}

// The sections against their difference equations run in double: the
// bilinear transform of 1/(s^2 + k s + 1) and of 1/(s + 1) with the
// prewarped coefficient.
TEST(TrapezoidalSections, match_the_bilinear_transform_of_their_prototypes)
{
    const float fs = 48000.0f;
    for (const float f : {100.0f, 1000.0f, 9000.0f}) {
        for (const float k : {0.4f, 1.4142135f, 2.0f}) {
            const float g = kelmara::dsp::prewarpedCoefficient(f, fs);
            // The state lives out here and is carried from call to call; it starts at zero for
            // each pair of f and k, as the reference histories do.
            float s1 = 0.0f, s2 = 0.0f, s = 0.0f;
            // Direct form of the bilinear low-pass, c = 2/g.
            const double c = 2.0 / g, a0 = c * c + k * c + 1.0;
            // Putting s = c (1 - z^-1) / (1 + z^-1) into the prototype and dividing by a0 gives
            // these. a[0] weighs the output one sample back and a[1] the one before it.
            const double b[3] = {1.0 / a0, 2.0 / a0, 1.0 / a0};
            const double a[2] = {(2.0 - 2.0 * c * c) / a0, (c * c - k * c + 1.0) / a0};
            // The same substitution in 1/(s + 1): pb weighs the current and previous input, pa the
            // previous output.
            const double pa0 = c + 1.0, pb = 1.0 / pa0, pa = (1.0 - c) / pa0;
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0, px = 0, py = 0;
            for (int n = 0; n < 400; ++n) {
                // A unit impulse, then a kick of -0.5 at each multiple of 37, so that later input
                // meets sections that already have a history.
                const double x = n == 0 ? 1.0 : (n % 37 == 0 ? -0.5 : 0.0);
                const auto o = kelmara::dsp::stateVariableTick(g, k, s1, s2, static_cast<float>(x));
                const double y = b[0] * x + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
                // The older values are moved first; setting x1 before x2 had taken it would lose a
                // sample. It must also follow the line that computes y.
                x2 = x1, x1 = x, y2 = y1, y1 = y;
                ASSERT_NEAR(o.lp, y, 2e-5) << f << " " << k << " " << n;
                const float lp = kelmara::dsp::onePoleTick(g, s, static_cast<float>(x));
                const double p = pb * (x + px) - pa * py;
                px = x, py = p;
                ASSERT_NEAR(lp, p, 2e-5) << f << " " << n;
            }
        }
    }
}

TEST(FastExp2Double, is_exact_at_integers_zero_below_the_range_and_infinite_above)
{
    constexpr double dinf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The limits are those of normal doubles, -1022 and 1023, with the same jump to 0 below and
    // infinity above as in float.
    struct Case {
        double x;
        double expected;
    } cases[] = {
        {0.0, 1.0},        {1.0, 2.0},        {-1.0, 0.5},      {10.0, 1024.0},     {-1022.0, 0x1p-1022},
        {1023.0, 0x1p1023}, {-1022.5, 0.0},   {-1023.0, 0.0},   {-5000.0, 0.0},     {1024.0, dinf},
        {5000.0, dinf},    {-dinf, 0.0},      {dinf, dinf},
        // NaN clamps to the low end.
        {nan, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(fastExp2(c.x), c.expected);
        // Negating x puts the opposite end in the second lane: for 5000 the pair is infinity
        // beside 0.
        const auto v = fastExp2(kelmara::dsp::Vec<double, 2>(c.x, -c.x));
        EXPECT_EQ(v[0], c.expected);
        EXPECT_EQ(v[1], fastExp2(-c.x));
    }
}

TEST(FastExp2Double, follows_its_polynomial_in_double_and_exp_within_4e_6)
{
    double worst = 0;
    for (int k = -200000; k <= 200000; ++k) {
        const double x = k * 0.00173;
        // Adding the exponent bias makes v positive, so trunc rounds down and f lies in [0, 1).
        // For x = -0.5, v is 1022.5, n is 1022 and f is 0.5; p is then 1.41421 and the scale 1/2,
        // giving 0.7071.
        const double v = x + 1023.0;
        const double n = std::trunc(v), f = v - n;
        // The coefficients above the constant add up to 1 but for rounding, so p goes from 1 to 2
        // across an interval and neighbouring intervals join without a step.
        const double p = (((0.013487903054899966 * f + 0.05217450222326308) * f + 0.24128749194409327) * f +
                          0.6930501027777074) * f + 1.0;
        // Equality holds only for the same nesting and the same rounding, so rearranging the
        // polynomial shows up here even where the error bound would still pass.
        ASSERT_EQ(fastExp2(x), p * std::ldexp(1.0, static_cast<int>(n) - 1023)) << x;
        const auto lanes = fastExp2(kelmara::dsp::Vec<double, 2>(x, x * 0.5));
        ASSERT_EQ(lanes[0], fastExp2(x));
        ASSERT_EQ(lanes[1], fastExp2(x * 0.5));
        worst = std::max(worst, std::fabs(fastExp2(x) - std::exp2(x)) / std::exp2(x));
    }
    EXPECT_LT(worst, 4e-6);
    EXPECT_EQ(kelmara::dsp::fastExp(1.0), fastExp2(1.4426950408889634));
    EXPECT_NEAR(kelmara::dsp::fastExp(-3.0), std::exp(-3.0), 4e-6 * std::exp(-3.0));
    EXPECT_EQ(kelmara::dsp::fastExp(-800.0), 0.0);
}

TEST(FastMathDouble, log2_is_exact_at_powers_of_two_and_close_between)
{
    for (int e = -60; e <= 60; ++e)
        EXPECT_EQ(kelmara::dsp::fastLog2(std::ldexp(1.0, e)), static_cast<double>(e));
    // Multiplying by a fixed factor spreads the points evenly over the logarithm, giving small and
    // large values equal weight.
    for (double a = 1e-6; a < 1e6; a *= 1.0137)
        ASSERT_NEAR(kelmara::dsp::fastLog2(a), std::log2(a), 1e-5) << a;
}

TEST(FastMathDouble, decibels_and_the_one_pole_coefficient_follow_their_closed_forms)
{
    for (double d = -120.0; d <= 36.0; d += 0.37)
        ASSERT_NEAR(kelmara::dsp::fastDbToAmp(d) / std::pow(10.0, d / 20.0), 1.0, 4e-6) << d;
    EXPECT_EQ(kelmara::dsp::onePoleCoefficient(0.0, 48000.0), 1.0);
    // Ten seconds are 480000 samples and 1/480000 is 2.0833e-6. That is less than the 4e-6 allowed
    // on the next line, so long times need this tighter check.
    EXPECT_NEAR(kelmara::dsp::onePoleCoefficient(10.0, 48000.0), 2.0833e-6, 1e-9);
    EXPECT_NEAR(kelmara::dsp::onePoleCoefficient(0.001, 48000.0), 1 - std::exp(-1 / 48.0), 4e-6);
}

TEST(FastMathVoice, parabolic_sine_and_the_tangent_limit)
{
    using kelmara::dsp::parabolicSine;
    EXPECT_EQ(parabolicSine(0.0f), 0.0f);
    EXPECT_EQ(parabolicSine(0.5f), 0.0f);
    EXPECT_EQ(parabolicSine(0.25f), 1.0f);
    EXPECT_EQ(parabolicSine(0.75f), -1.0f);
    // Two parabolas that meet at p = 0.5. At p = 0.125 the formula gives 16 * 0.375 * 0.125 = 0.75
    // where a sine has 0.7071, so this shape is not to be measured against std::sin.
    for (float p = 0.0f; p < 1.0f; p += 0.001f)
        ASSERT_NEAR(parabolicSine(p), 16.0 * (0.5 - p) * (0.5 - std::fabs(0.5 - p)), 1e-6);
    // The four-lane form, lane by lane the same.
    for (float p = 0.0f; p < 1.0f; p += 0.0137f) {
        const kelmara::dsp::Vec<float, 4> v(p, p * 0.5f, 1.0f - p, p * p);
        const auto y = parabolicSine(v);
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ(y[lane], parabolicSine(v[lane])) << p;
    }
    const float edge = kelmara::dsp::prewarpedTangent(3.1337388f);
    // The values include one just below pi and one just above it, where the true tangent changes
    // sign.
    for (float w : {3.1337388f, 3.14f, 3.1415927f, 10.0f, 1e9f})
        EXPECT_EQ(kelmara::dsp::prewarpedTangent(w), edge) << w;
}

// The folded sine is the full-period sine, never outside [-1, 1], so twice
// it is a rotation coefficient within [-2, 2].
TEST(FoldedSine, is_the_full_period_sine_held_within_one)
{
    using kelmara::dsp::foldedSine;
    float highest = 0.0f;
    for (int k = 0; k < 4000; ++k) {
        const float q = static_cast<float>(k) / 4000.0f;
        const float s = kelmara::dsp::sineFullPeriod(q);
        // The error allowed to sineFullPeriod can carry it slightly past 1. The clamp takes off
        // that excess and must leave the other values as they are.
        ASSERT_EQ(foldedSine(q), std::fmin(std::fmax(s, -1.0f), 1.0f)) << q;
        ASSERT_LE(std::fabs(foldedSine(q)), 1.0f) << q;
        highest = std::max(highest, foldedSine(q));
    }
    // The peak must still come up to 1, which a fold or clamp that cut too low would prevent.
    EXPECT_NEAR(highest, 1.0f, 2e-6);
    EXPECT_EQ(foldedSine(0.0f), 0.0f);
    EXPECT_EQ(foldedSine(0.5f), 0.0f);
}
