#pragma once

// The DFM filter core: two zero-delay-feedback one-pole stages whose
// cutoffs sit a capacitor ratio of 3.3 apart around the set frequency, a
// cubic soft clipper in the resonance feedback solved implicitly each
// sample (Cardano with one Newton step on the cube root), and a cubic
// output saturator. The output never leaves [-1, 1] times 0.99999994.

#include <type_traits>

namespace entity {

template <typename T, bool Oversampled> struct DFM1_ZD {
    static_assert(std::is_same_v<T, float> && !Oversampled, "the voice engine uses the float core alone");

    explicit DFM1_ZD(float rate) noexcept : sampleRate(rate) {}

    /// Coefficients for a cutoff in Hz and the scaled resonance.
    void setCoefficients(const float &cutoffHz, const float &resonance) noexcept;
    float tick(const float &in) noexcept;
    /// States and coefficients back to their starting values.
    void reset() noexcept;

    float drive = 0.0f;
    float stage1Coefficient = 0.0001f;
    float stage2Coefficient = 0.0001f;
    float feedbackGain = 0.0001f;
    float stage1State = 0.0001f;
    float stage2State = 0.0001f;
    float solverLinear = 0.0f;
    float solverScale = 0.0f;
    float sampleRate;
};

} // namespace entity
