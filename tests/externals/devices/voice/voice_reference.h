#pragma once

// Independent computations for the voice oscillators' tests: the
// amplitude of a sine component, band-limited squares with the two halves
// of the polynomial step written out, and the energy a wave puts between
// the harmonics of its pitch.

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

#include "tests/externals/dsp/reference.h"

namespace voice_reference {

/// The amplitude of x's component at hz, by a double DFT.
inline double amplitudeAt(const std::vector<double> &x, double hz, double rate)
{
    return 2 * std::abs(dsp_reference::dft(x, 2 * std::numbers::pi * hz / rate)) / double(x.size());
}

/// A square of duty 0.5 at phase p (before the sample's step dt): +1 then
/// -1, with u^2 on the sample before a +2 jump at fraction u of the step and
/// -(u - 1)^2 on the sample after it, the signs flipped for the -2 jump.
/// The terms after an edge measure from `after` when the block places the
/// edge by the previous phase plus this sample's step.
inline double bandLimitedSquare(double p, double dt, double after)
{
    double y = p < 0.5 ? 1.0 : -1.0;
    if (dt <= 0)
        return y;
    if (p + dt > 1) {
        const double u = (p + dt - 1) / dt;
        y += u * u;
    }
    if (after < dt) {
        const double u = after / dt;
        y -= (u - 1) * (u - 1);
    }
    if (p < 0.5 && p + dt > 0.5) {
        const double u = (p + dt - 0.5) / dt;
        y -= u * u;
    }
    if (after >= 0.5 && after < 0.5 + dt) {
        const double u = (after - 0.5) / dt;
        y += (u - 1) * (u - 1);
    }
    return y;
}

inline double bandLimitedSquare(double p, double dt) { return bandLimitedSquare(p, dt, p); }

inline double naiveSquare(double p) { return p < 0.5 ? 1.0 : -1.0; }

/// The energy of x (a whole number of periods of bin k0) at the bins below
/// half the length that are not multiples of k0: aliases.
inline double nonHarmonicEnergy(const std::vector<double> &x, std::size_t k0)
{
    const std::size_t n = x.size();
    std::vector<std::complex<double>> turn(n);
    for (std::size_t k = 0; k < n; ++k)
        turn[k] = std::polar(1.0, -2 * std::numbers::pi * double(k) / double(n));
    double energy = 0;
    for (std::size_t b = 1; b < n / 2; ++b) {
        if (b % k0 == 0)
            continue;
        std::complex<double> sum = 0;
        for (std::size_t k = 0; k < n; ++k)
            sum += x[k] * turn[(b * k) % n];
        energy += std::norm(sum);
    }
    return energy;
}

} // namespace voice_reference
