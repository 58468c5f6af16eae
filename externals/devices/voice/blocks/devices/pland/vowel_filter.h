#pragma once

// The vowel filter: five band-pass resonators in parallel on the formants
// of a sung vowel. Morph walks A, E, I, O, U; frequency shifts every
// formant by one factor; resonance sets the Q of all five. Formants 1 to 4
// share one four-lane vector, formant 5 runs alone.

#include <array>

#include "externals/dsp/vec.h"

namespace kelmara::blocks::pland {

namespace vowel_detail {

// One value per vowel in morph order A, E, I, O, U; levels in dB.
inline constexpr float kFormantFrequency1[5] = {800, 400, 350, 450, 325};
inline constexpr float kFormantFrequency2[5] = {1150, 1600, 1700, 800, 700};
inline constexpr float kFormantFrequency3[5] = {2800, 2700, 2700, 2830, 2530};
inline constexpr float kFormantFrequency4[5] = {3500, 3300, 3700, 3500, 3500};
inline constexpr float kFormantGain2[5] = {-4, -24, -20, -9, -12};
inline constexpr float kFormantGain3[5] = {-20, -30, -30, -16, -30};
inline constexpr float kFormantGain4[5] = {-36, -35, -36, -28, -40};
inline constexpr float kFormantGain5[5] = {-60, -60, -60, -55, -64};

/// 0.25 (f / 20)^0.4 for f in [20, 20480] (NaN counts as 20): ten octaves
/// of the parameter shift the formants by four.
float calculateScaleForFrequency(float f) noexcept;

} // namespace vowel_detail

class PlandVowelFilter {
  public:
    using Quad = dsp::Vec<float, 4>;

    explicit PlandVowelFilter(float rate) noexcept;

    void setFrequency(float f) noexcept;
    /// Q from 5 to 20, at the next sample; nothing is recomputed.
    void setResonance(float r) noexcept { dampingCoefficient = 1.0f / (5.0f + 15.0f * r); }
    void setMorph(float m) noexcept
    {
        morph = m;
        formantsDirty = true;
    }
    /// Tunings and gain targets from the morph and the scale.
    void updateFormants() noexcept;
    float tick(float x) noexcept;
    /// States to 0 and the gains at their targets.
    void reset() noexcept;

    float sampleRate;
    float gainSmoothing;
    float formantScale = 1.0f;
    float dampingCoefficient = 0.0f;
    float morph = 0.0f;
    // Formants 1 to 4 lane by lane, then formant 5.
    Quad state1{0.0f}, state2{0.0f};
    float state1Fifth = 0.0f, state2Fifth = 0.0f;
    Quad tuning{0.0f};
    float tuningFifth = 0.0f;
    // 10^(-10/20): formant 1 sits 10 dB down like the others, fixed.
    float formantGain1 = 0.31622776f;
    // Formants 2 to 5.
    std::array<float, 4> gainCurrent{};
    std::array<float, 4> gainTarget{};
    bool formantsDirty = false;
};

} // namespace kelmara::blocks::pland
