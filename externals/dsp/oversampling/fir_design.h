#pragma once

// The windowed-sinc design of the four-times FIR oversamplers: Kaiser's
// empirical formulas give the window's shape and length, and the L-th band
// filter is split into its L polyphase branches, each of unit gain at 0 Hz.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "externals/dsp/aligned_array.h"
#include "externals/dsp/lanes.h"
#include "externals/dsp/windows/window_function.h"

namespace kelmara::dsp {

/// The Kaiser shape parameter for a stop-band ripple.
double kaiserBeta(double ripple) noexcept;
/// The Kaiser window length (a real number) for a transition width in radians and a ripple.
double kaiserLength(double transitionWidth, double ripple) noexcept;

struct FirOversamplingFilterParameters {
    /// D: each branch has 2D taps and each direction delays by D host samples.
    std::uint64_t delay;
    double beta;

    static FirOversamplingFilterParameters designWithDelay(std::uint64_t delay, double ripple) noexcept;
    /// passbandEdge in radians per host sample (pi is the host's Nyquist frequency).
    static FirOversamplingFilterParameters designWithPassbandEdge(double passbandEdge, double ripple) noexcept;

    /// The L branches of a windowed sinc with cut-off pi / L centred on L·D:
    /// branch o holds taps o + k·L (k below 2D), divided by their sum.
    template <typename T> std::vector<AlignedVector<T>> makeLthBandPolyphaseCoeffs(std::uint64_t L) const
    {
        const std::uint64_t n = 2 * L * delay + 1;
        const auto window = detail::WindowFunctionGenerator<double>{n}(WindowPrototype::Kaiser{beta});
        std::vector<double> h(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            const double a = (static_cast<double>(i) / static_cast<double>(L) - static_cast<double>(delay)) *
                             std::numbers::pi;
            const double s = std::fabs(a) >= 0.00040283203125 ? std::sin(a) / a : 1.0 - a * a / 6.0;
            h[i] = window[i] * s;
        }
        std::vector<AlignedVector<T>> branches(L);
        for (std::uint64_t o = 0; o < L; ++o) {
            double sum = 0;
            for (std::uint64_t k = 0; k < 2 * delay; ++k)
                sum += h[o + k * L];
            branches[o].reserve(2 * delay);
            for (std::uint64_t k = 0; k < 2 * delay; ++k)
                branches[o].push_back(broadcast<T>(h[o + k * L] / sum));
        }
        return branches;
    }
};

} // namespace kelmara::dsp
