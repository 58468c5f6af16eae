#pragma once

// Small pieces several voice oscillators share: the raw and unipolar forms
// of a two-word noise draw, the fast natural logarithm and cube, and the
// exponential interval of a Poisson clock drawn from a bipolar value.

#include <bit>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::pland::detail {

/// One step as the float in [2, 4) before the bipolar shift.
inline float rawStep(dsp::UniformNoiseBase<unsigned int> &n) noexcept
{
    return std::bit_cast<float>(0x40000000u | (dsp::detail::xorshiftStep(n.x, n.y) >> 9));
}

/// One step as a value in [0, 1).
inline float unipolarStep(dsp::UniformNoiseBase<unsigned int> &n) noexcept { return rawStep(n) * 0.5f - 1.0f; }

/// ln(x) through the fast base-2 logarithm.
template <typename T> T fastLn(const T &x) noexcept { return dsp::fastLog2(x) * T(0.6931472f); }

/// x^3 through the fast logarithm and power, x held at 1e-6 or more.
inline float fastCube(float x) noexcept { return dsp::fastExp2(3.0f * dsp::fastLog2(x > 0.000001f ? x : 0.000001f)); }

/// Seconds to the next event of a clock at `rate` events per second, from a
/// draw b in [-1, 1): -ln(0.5 + 0.49999 b) / rate, whose argument is never
/// below 5e-6, so the logarithm needs no guard.
template <typename T> T exponentialInterval(const T &b, const T &rate) noexcept
{
    return dsp::fastLog2(T(0.5f) + T(0.49999f) * b) * T(-0.6931472f) / rate;
}

} // namespace kelmara::blocks::pland::detail
