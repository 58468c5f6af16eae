#pragma once

// Fast approximations for the audio path, in single precision: polynomials
// and exponent-bit tricks instead of library calls, branch-light and exact
// at the points blocks rely on. Every block uses these; none keeps a copy.

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace kelmara::dsp {

namespace detail {

/// 2^(a - 127) for a biased exponent a: a is clamped to [0, 255] (NaN to
/// 255), split into its integer part i and fraction f, and 2^f from a
/// polynomial is scaled by the float whose exponent bits are i (0 for i = 0).
inline float exp2Biased(float a) noexcept
{
    a = a < 255.0f ? a : 255.0f; // NaN fails the test and becomes 255
    a = a > 0.0f ? a : 0.0f;
    const auto i = static_cast<std::uint32_t>(a);
    const float f = a - static_cast<float>(i);
    const float p = (((0.013487903401255608f * f + 0.05217450112104416f) * f + 0.2412874847650528f) * f +
                     0.6930500864982605f) * f + 1.0f;
    return p * std::bit_cast<float>(i << 23);
}

} // namespace detail

/// 2^x; 0 below about -127, +infinity from 128 on.
inline float fastExp2(float x) noexcept { return detail::exp2Biased(x + 127.0f); }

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
inline float sineApprox(float u) noexcept
{
    const float u2 = u * u;
    return u * (0.9999983310699463f +
                u2 * (-0.1666494905948639f + u2 * (0.00830482505261898f - 0.00018284567340742797f * u2)));
}

} // namespace kelmara::dsp
