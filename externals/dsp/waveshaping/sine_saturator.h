#pragma once

// The warmth saturator of the chorus and the murk filter: a quarter-scale
// sine of the clamped, offset input. The offset makes the curve asymmetric
// (even harmonics); the DC blockers behind it start at its resting output.

#include "externals/dsp/fast_math.h"

namespace kelmara::dsp {

/// 0.25 sin(pi/2 * clamp(4x + 0.1, -1, 1)); NaN gives the top of the curve.
inline float sineSaturate(float x) noexcept
{
    const float z = 4.0f * x + 0.1f;
    const float q = z < -1.0f ? -1.0f : (z < 1.0f ? z : 1.0f);
    return 0.25f * sineApprox(q * 1.5707964f);
}

/// The saturator's output for silence, 0.25 sin(0.05 pi) as it computes it.
inline constexpr float kSineSaturatorRest = 0.039108567f;

} // namespace kelmara::dsp
