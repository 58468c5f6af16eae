#pragma once

// Fast approximations for the audio path, in single precision: polynomials
// and exponent-bit tricks instead of library calls, branch-light and exact
// at the points blocks rely on. Every block uses these; none keeps a copy.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include <xmmintrin.h>

#include "externals/dsp/vec.h"

namespace kelmara::dsp {

namespace detail {

// The polynomials, shared by the scalar and the four-lane forms so that
// both give the same bits.
template <typename T> T exp2Fraction(const T &f) noexcept
{
    return (((T(0.013487903401255608f) * f + T(0.05217450112104416f)) * f + T(0.2412874847650528f)) * f +
            T(0.6930500864982605f)) * f + T(1.0f);
}

template <typename T> T log2Mantissa(const T &m) noexcept
{
    return m * (T(2.119621753692627f) + m * (T(0.388326495885849f) - T(0.03842362388968468f) * m)) /
           (m + T(1.469524621963501f));
}

template <typename T> T sinePolynomial(const T &u) noexcept
{
    const T u2 = u * u;
    return u * (T(0.9999983310699463f) +
                u2 * (T(-0.1666494905948639f) + u2 * (T(0.00830482505261898f) - T(0.00018284567340742797f) * u2)));
}

/// 2^(a - 127) for a biased exponent a: a is clamped to [0, 255] (NaN to
/// 0, so an undefined argument never reaches the integer conversion), split into its integer part i and fraction f, and 2^f from a
/// polynomial is scaled by the float whose exponent bits are i (0 for i = 0).
inline float exp2Biased(float a) noexcept
{
    a = a > 0.0f ? a : 0.0f; // NaN fails the test and becomes 0
    a = a < 255.0f ? a : 255.0f;
    const auto i = static_cast<std::uint32_t>(a);
    const float f = a - static_cast<float>(i);
    return exp2Fraction(f) * std::bit_cast<float>(i << 23);
}

/// The four-lane form of exp2Biased, lane by lane the same.
inline Vec<float, 4> exp2Biased(Vec<float, 4> a) noexcept
{
    a = select<float, 4>(a > Vec<float, 4>(0.0f), a, Vec<float, 4>(0.0f));
    a = select<float, 4>(a < Vec<float, 4>(255.0f), a, Vec<float, 4>(255.0f));
    const auto i = convert<int>(a);
    const Vec<float, 4> f = a - convert<float>(i);
    return exp2Fraction(f) * bitCast<float>(i << 23);
}

/// The double-precision polynomial of 2^f on [0, 1), its own coefficients.
template <typename T> T exp2FractionDouble(const T &f) noexcept
{
    return (((T(0.013487903054899966) * f + T(0.05217450222326308)) * f + T(0.24128749194409327)) * f +
            T(0.6930501027777074)) * f + T(1.0);
}

/// 2^(a - 1023) for a biased exponent a: a is clamped to [0, 2047] (NaN to
/// 0), split into i and f, and 2^f is scaled by the double whose exponent
/// bits are i: 0 for i = 0, infinity for i = 2047.
/// The two factors of exp2Biased(double), for callers that scale by the
/// power of two before the polynomial.
struct Exp2Parts {
    double scale; // 2^(i - 1023)
    double poly;  // 2^f
};
inline Exp2Parts exp2BiasedParts(double a) noexcept
{
    a = a > 0.0 ? a : 0.0; // NaN fails the test and becomes 0
    a = a < 2047.0 ? a : 2047.0;
    const auto i = static_cast<std::uint64_t>(a);
    const double f = a - static_cast<double>(i);
    return {std::bit_cast<double>(i << 52), exp2FractionDouble(f)};
}
inline double exp2Biased(double a) noexcept
{
    const Exp2Parts e = exp2BiasedParts(a);
    return e.poly * e.scale;
}

/// The two-lane form of the double exp2Biased, lane by lane the same.
inline Vec<double, 2> exp2Biased(Vec<double, 2> a) noexcept
{
    a = select<double, 2>(a > Vec<double, 2>(0.0), a, Vec<double, 2>(0.0));
    a = select<double, 2>(a < Vec<double, 2>(2047.0), a, Vec<double, 2>(2047.0));
    const auto i = convert<long long>(a);
    const Vec<double, 2> f = a - convert<double>(i);
    return exp2FractionDouble(f) * bitCast<double>(i << 52);
}

} // namespace detail

/// 2^x in double precision; 0 below -1023 (and for NaN), +infinity from 1024 on.
inline double fastExp2(double x) noexcept { return detail::exp2Biased(x + 1023.0); }

/// v times 2^x, scaled by the power of two first: (v 2^i) 2^f.
inline double scaleByFastExp2(double v, double x) noexcept
{
    const detail::Exp2Parts e = detail::exp2BiasedParts(x + 1023.0);
    return (v * e.scale) * e.poly;
}
inline Vec<double, 2> fastExp2(const Vec<double, 2> &x) noexcept { return detail::exp2Biased(x + 1023.0); }

/// e^x in double precision, as 2^(x log2 e).
inline double fastExp(double x) noexcept { return fastExp2(x * 1.4426950408889634); }
inline Vec<double, 2> fastExp(const Vec<double, 2> &x) noexcept { return fastExp2(x * 1.4426950408889634); }

/// 2^x; 0 below about -127 (and for NaN), +infinity from 128 on.
inline float fastExp2(float x) noexcept { return detail::exp2Biased(x + 127.0f); }
inline Vec<float, 4> fastExp2(const Vec<float, 4> &x) noexcept { return detail::exp2Biased(x + 127.0f); }

/// 10^(dB / 20) through fastExp2.
template <typename T> T fastDbToAmp(const T &db) noexcept { return fastExp2(db * T(0.05f) * T(3.32192802f)); }

/// 10^(dB / 20) as the devices' gain parameters compute it: one product
/// by log2(10) / 20 into fastExp2 (fastDbToAmp rounds twice).
inline float decibelsToGain(float db) noexcept { return fastExp2(db * 0.1660964f); }

/// e^x as 2^(x log2 e) through fastExp2: coarse for tiny |x| (the
/// polynomial's error is relative to 1, not to x).
inline float fastExp(float x) noexcept { return fastExp2(x * 1.442695f); }

/// log2(a) for a positive, finite a: the exponent field plus a rational
/// fit of log2(1 + m) for the mantissa m in [0, 1). Exact at powers of two.
inline float fastLog2(float a) noexcept
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(a);
    const float e = static_cast<float>(static_cast<int>((bits >> 23) & 0xFFu) - 127);
    const float m = std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
    return e + detail::log2Mantissa(m);
}
inline Vec<float, 4> fastLog2(const Vec<float, 4> &a) noexcept
{
    const auto bits = bitCast<unsigned int>(a);
    const auto e = convert<float>(bitCast<int>((bits >> 23) & Vec<unsigned int, 4>(0xFFu)) - Vec<int, 4>(127));
    const auto m = bitCast<float>((bits & Vec<unsigned int, 4>(0x7FFFFFu)) | Vec<unsigned int, 4>(0x3F800000u)) - 1.0f;
    return e + detail::log2Mantissa(m);
}

/// x^e as 2^(e log2 x) for x >= 0; exactly 0 at x = 0.
inline float fastPower(float x, float e) noexcept { return x == 0.0f ? 0.0f : fastExp2(e * fastLog2(x)); }

/// e^x for four lanes, as the scalar form.
inline Vec<float, 4> fastExp(const Vec<float, 4> &x) noexcept { return fastExp2(x * 1.442695f); }

/// The coefficient of a one-pole smoother reaching 1 - 1/e of a step after
/// time t at rate r: 1 - exp(-1 / max(1e-6, t r)). A time of 0 gives 1.
inline float onePoleCoefficient(float t, float r) noexcept
{
    const float samples = t * r;
    return 1.0f - fastExp(-1.0f / (samples > 1e-6f ? samples : 1e-6f));
}

/// tanh(x) within 3.2e-6 on [-10, 10]: odd, 0 at 0, exactly +-1 from |x| of
/// about 8.664 on. One division, no library call.
template <typename T> T fastTanh(const T &x) noexcept
{
    static_assert(std::is_same_v<T, float>, "the constants are single precision");
    // e = exp(-2|x|); the factor is -2 log2(e).
    const float e = fastExp2(std::fabs(x) * -2.885390043258667f);
    return std::copysign(std::fabs((1.0f - e) / (1.0f + e)), x);
}

/// sin(u) for u in [-pi/2, pi/2]: an odd polynomial of degree 7.
inline float sineApprox(float u) noexcept { return detail::sinePolynomial(u); }
inline Vec<float, 4> sineApprox(const Vec<float, 4> &u) noexcept { return detail::sinePolynomial(u); }

/// sin(u) for u in [-pi/2, pi/2] in double precision: the same odd
/// polynomial with coefficients of its own, for phases kept in double.
inline double sineApprox(double u) noexcept
{
    const double u2 = u * u;
    return u * (0.9999983064774465 +
                u2 * (-0.16664949233921417 + u2 * (0.008304824643333448 - 0.0001828456736504552 * u2)));
}

/// The four-lane form of fastTanh, lane by lane the same.
inline Vec<float, 4> fastTanh(const Vec<float, 4> &x) noexcept
{
    const Vec<float, 4> e = fastExp2(abs(x) * -2.885390043258667f);
    return copySign(abs((Vec<float, 4>(1.0f) - e) / (Vec<float, 4>(1.0f) + e)), x);
}

/// sin(2 pi q) for q in [0, 1]: the period folded onto the quarter wave of
/// sineApprox, h = (1 - |2 - |4q - 3||) pi / 2.
template <typename T> T sineFullPeriod(const T &q) noexcept
{
    using std::abs;
    const T t = q * T(4.0f) - T(3.0f);
    return sineApprox((T(1.0f) - abs(T(2.0f) - abs(t))) * T(1.5707963267948966f));
}

/// sin(2 pi q) for q in [0, 1] in double precision, folded as above.
inline double sineFullPeriod(double q) noexcept
{
    return sineApprox((1.0 - std::fabs(2.0 - std::fabs(q * 4.0 - 3.0))) * 1.5707963267948966);
}

/// 1/x from the processor's 12-bit estimate refined by one Newton-Raphson
/// step: within about 2^-22 of 1/x, but not bit for bit alike on every
/// processor maker, so results are compared with tolerances. 0 gives NaN.
inline float fastReciprocal(float x) noexcept
{
    const float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
    return r * (2.0f - x * r);
}

/// The four-lane form: the estimate of every lane refined by the same step.
inline Vec<float, 4> fastReciprocal(const Vec<float, 4> &x) noexcept
{
    const Vec<float, 4> r = Vec<float, 4>::Native(_mm_rcp_ps(__m128(x.v)));
    return r * (Vec<float, 4>(2.0f) - x * r);
}

/// atan(u) for u in [0, 1]: an odd polynomial of degree 11; larger
/// arguments go through pi/2 - atan(1/u).
template <typename T> T atanPolynomial(const T &u) noexcept
{
    const T u2 = u * u;
    return u * (T(1.0f) +
                u2 * (T(-0.333073169f) +
                      u2 * (T(0.196004033f) + u2 * (T(-0.121899635f) + u2 * (T(0.0579506718f) - T(0.0135837486f) * u2)))));
}

/// tan(w / 2) for an angular step w (2 pi f / rate), w clamped below the
/// Nyquist angle so the result stays finite: the prewarped coefficient of a
/// trapezoidal filter. A rational approximation, lane-wise for vector T.
template <typename T> T prewarpedTangent(const T &w) noexcept
{
    using std::min;
    const T a = min(w, T(3.1337388f)) * T(0.5f);
    const T a2 = a * a;
    return a * (T(0.99999946f) - T(0.09652461f) * a2) / (T(1.0f) - T(0.42986727f) * a2 + T(0.009981878f) * (a2 * a2));
}

/// 2 tan(w / 2) for an angular step w, held below Nyquist: the coefficient
/// G of the trapezoidal sections below, for blocks that keep their angles.
template <typename T> T prewarp(const T &w) noexcept { return T(2.0f) * prewarpedTangent(w); }

/// 2 tan(pi f / rate): the coefficient g of the trapezoidal sections below
/// for a frequency f, the angle limited below Nyquist.
template <typename T> T prewarpedCoefficient(const T &frequency, const T &sampleRate) noexcept
{
    return T(2.0f) * prewarpedTangent(T(6.283185307179586f) * frequency / sampleRate);
}

/// One step of the trapezoidal state-variable section (two integrators)
/// with coefficient g and damping k: band-pass and low-pass; high-pass is
/// x - k bp - lp, all-pass x - 2k bp.
template <typename T> struct StateVariableOutputs {
    T bp;
    T lp;
};
/// The section's step with its halved coefficient h = g / 2 and the gain
/// r = h / (1 + h (h + k)) already worked out, for owners that run many
/// sections on one coefficient.
template <typename T>
StateVariableOutputs<T> stateVariableStep(const T &h, const T &k, const T &r, T &s1, T &s2, const T &x) noexcept
{
    const T q1 = (x - s2 - (h + k) * s1) * r;
    const T q2 = (h * (x - s2) + s1) * r;
    const StateVariableOutputs<T> out{s1 + q1, s2 + q2};
    s1 += T(2.0f) * q1;
    s2 += T(2.0f) * q2;
    return out;
}
template <typename T> T stateVariableGain(const T &h, const T &k) noexcept { return h / (T(1.0f) + h * (h + k)); }
template <typename T>
StateVariableOutputs<T> stateVariableTick(const T &g, const T &k, T &s1, T &s2, const T &x) noexcept
{
    const T h = g * T(0.5f);
    // G / D once: one division a step.
    return stateVariableStep(h, k, stateVariableGain(h, k), s1, s2, x);
}

/// One step of the trapezoidal one-pole section with coefficient g:
/// the low-pass output; high-pass is x minus it.
template <typename T> T onePoleTick(const T &g, T &s, const T &x) noexcept
{
    const T v = (x - s) * g / (g + T(2.0f));
    const T lp = s + v;
    s += T(2.0f) * v;
    return lp;
}

/// sin(x) for an angle in radians: reduced to one period, folded onto the
/// quarter wave h = pi/2 - |2 - |z|| pi/2 with z = (2/pi) r - 3, then sineApprox.
inline float fastSinRadians(float x) noexcept
{
    const float r = x - std::floor(0.15915494f * x) * 6.2831855f;
    const float z = 0.63661975f * r - 3.0f;
    return sineApprox(1.5707964f - std::fabs(2.0f - std::fabs(z)) * 1.5707964f);
}

/// sin(2 pi p) for a phase p in cycles, 0 <= p < 1: folded onto the quarter
/// wave h = pi/2 - |2 - |4p - 3|| pi/2, then sineApprox. Lane-wise for Vec.
template <typename T> T fastSinCycles(const T &p) noexcept
{
    using std::abs;
    return sineApprox(T(1.5707964f) - abs(T(2.0f) - abs(T(4.0f) * p - T(3.0f))) * T(1.5707964f));
}

/// A sine-like parabola over a phase p in [0, 1): 0 at 0 and 0.5, +1 at
/// 0.25, -1 at 0.75. Cheap enough for sub-oscillators.
inline float parabolicSine(float p) noexcept
{
    const float y = 0.5f - p;
    return 16.0f * y * (0.5f - std::fabs(y));
}

/// The four-lane form of parabolicSine, lane by lane the same.
inline Vec<float, 4> parabolicSine(const Vec<float, 4> &p) noexcept
{
    const Vec<float, 4> y = Vec<float, 4>(0.5f) - p;
    return Vec<float, 4>(16.0f) * y * (Vec<float, 4>(0.5f) - abs(y));
}

/// sin(2 pi p) for a phase p in [0, 1) through sineFullPeriod, clamped to
/// [-1, 1] so that twice it is a rotation coefficient within [-2, 2].
inline float foldedSine(float p) noexcept { return std::clamp(sineFullPeriod(p), -1.0f, 1.0f); }

/// log2(a) for a positive, finite double a, exact at powers of two.
inline double fastLog2(double a) noexcept
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
    const double e = static_cast<double>(static_cast<int>((bits >> 52) & 0x7FFu) - 1023);
    const double m = std::bit_cast<double>((bits & 0xFFFFFFFFFFFFFull) | 0x3FF0000000000000ull);
    const double g = m - 1.0;
    return ((-0.03842362494641655 * g + 0.3883264984795464) * g + 2.1196217577542504) * g / (m + 0.46952463128738287) +
           e;
}

/// 10^(dB / 20) in double precision through fastExp2.
inline double fastDbToAmp(double db) noexcept { return fastExp2(db * 0.16609640474436813); }

/// The double form of onePoleCoefficient, with its own constant for
/// 1 / ln 2: 1 - 2^(-1.4426950408889634 / max(t r, 1e-6)).
inline double onePoleCoefficient(double t, double r) noexcept
{
    const double samples = t * r;
    return 1.0 - fastExp2(-1.4426950408889634 / (samples > 1e-6 ? samples : 1e-6));
}

} // namespace kelmara::dsp
