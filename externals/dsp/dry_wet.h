#pragma once

// Gain laws that split a mix amount m (0 all dry, 1 all wet) into a dry and
// a wet gain.

#include <algorithm>
#include <cmath>

#include "externals/dsp/fast_math.h"

namespace kelmara::dsp {

template <typename T> struct DryWetGains {
    T dry;
    T wet;
};

/// Any value above SquareRoot behaves as Linear.
enum class DryWetGainMode : unsigned int { Linear = 0, RaisedCosine = 1, SinCos = 2, SquareRoot = 3 };

/// The gains of mix amount m under a law. RaisedCosine and SinCos clamp their
/// gains to [0, 1]; Linear and SquareRoot do not: callers keep m in [0, 1].
template <typename T> DryWetGains<T> computeDryWetGains(const T &m, DryWetGainMode mode) noexcept
{
    constexpr T pi = 3.1415927f;
    constexpr T halfPi = 1.5707964f;
    const auto unit = [](T v) { return std::clamp(v, T(0), T(1)); };
    switch (mode) {
    case DryWetGainMode::RaisedCosine: {
        // 0.5 + 0.5 cos(pi m), with the cosine as a shifted sine.
        const T q = unit(T(0.5f) - T(0.5f) * sineApprox(pi * m - halfPi));
        return {q, T(1) - q};
    }
    case DryWetGainMode::SinCos: {
        // The mix bent by the raised cosine, then split at equal power.
        const T a = halfPi * unit(T(0.5f) + T(0.5f) * sineApprox(pi * m - halfPi));
        return {unit(sineApprox(halfPi - a)), unit(sineApprox(a))};
    }
    case DryWetGainMode::SquareRoot:
        return {std::sqrt(T(1) - m), std::sqrt(m)};
    case DryWetGainMode::Linear:
    default:
        return {T(1) - m, m};
    }
}

} // namespace kelmara::dsp
