#pragma once

// The shifter family's four-lane pieces: lanes 0 and 1 carry left and right
// of a first phase, lanes 2 and 3 of a second. The half-band filter is two
// branches of four all-pass sections, one branch in each half of the lanes,
// run at the base rate or as a two-times up- or down-sampler; the
// quadrature oscillator turns four phasors by a step each sample.

#include <array>

#include "externals/dsp/vec.h"

namespace kelmara::blocks::shifter {

using V = dsp::Vec<float, 4>;

namespace lanes {

/// Lanes 0 and 1 into both halves.
inline V firstTwice(const V &x) noexcept { return V(__builtin_shufflevector(x.v, x.v, 0, 1, 0, 1)); }
/// Lanes 2 and 3 into both halves.
inline V secondTwice(const V &x) noexcept { return V(__builtin_shufflevector(x.v, x.v, 2, 3, 2, 3)); }
/// Lanes 0 and 1 of a, lanes 2 and 3 of b.
inline V firstOfSecondOf(const V &a, const V &b) noexcept
{
    return V(__builtin_shufflevector(a.v, b.v, 0, 1, 6, 7));
}

} // namespace lanes

class ShifterHalfBandFilter {
  public:
    ShifterHalfBandFilter() noexcept;

    /// The base-rate half-band low-pass of lanes 0 and 1, in both halves.
    V tick(const V &x) noexcept;
    /// The two up-sampled phases of lanes 0 and 1: first branch in lanes 0
    /// and 1, second in lanes 2 and 3.
    V tickUpSample(const V &x) noexcept;
    /// One value per channel from the two phases, in both halves.
    V tickDownSample(const V &x) noexcept;
    void reset() noexcept;

  private:
    // y = (x - y') a + x'; the base rate takes x', y' two samples back.
    struct Section {
        V a;
        V x1{}, x2{}, y1{}, y2{};
    };
    std::array<Section, 4> sections;
    V previous{};
};

struct QuadratureOscillator {
    V re{1.0f}, im{0.0f};
    V cosStep{1.0f}, sinStep{0.0f};

    /// Turns every phasor by its step; no renormalising.
    void rotate() noexcept
    {
        const V r = re * cosStep - im * sinStep;
        im = re * sinStep + cosStep * im;
        re = r;
    }
    /// Lanes index and index + 2 step by 2w; the phasor of lane index + 2
    /// becomes lane index's turned by w.
    void setFrequencyRadiansOf2XOversampledPair(int index, float w) noexcept;
    /// The step of lane `to` becomes `from`'s, turned by angle more.
    void setStepTurned(int to, int from, float angle) noexcept;
    /// Lane `to` steps by angle.
    void setStep(int to, float angle) noexcept;
    /// Whether lane a's phasor leads lane b's (the imaginary part of a
    /// times b's conjugate is above 0).
    bool leads(int a, int b) const noexcept { return im[a] * re[b] - re[a] * im[b] > 0.0f; }
    /// Real 1 and imaginary 0 in every lane; the steps stay.
    void resetPhases() noexcept
    {
        re = V(1.0f);
        im = V(0.0f);
    }
};

} // namespace kelmara::blocks::shifter
