#pragma once

// The sub-oscillator: a rotation sine at half the frequency that an offset
// parabolic soft clip and a 5 Hz DC blocker turn towards a square, plus a
// pure rotation sine at a quarter of the frequency mixed in at a level.
// Tone and level glide over 5 ms of samples.

#include "externals/devices/voice/blocks/devices/pland/linear_ramp.h"

#include <cstdint>

namespace kelmara::blocks {

class ShapedSubOscillator {
  public:
    explicit ShapedSubOscillator(float rate) noexcept;

    /// The rotation for f Hz; the state is brought back to unit length.
    void setFrequency(float f) noexcept;
    /// The state (cos 2 pi p, sin 2 pi p) for a phase p in cycles.
    void resetPhase(float p) noexcept;
    /// Drive (8v)^2 + 1 and a dry/shaped mix of 3v within [0, 1].
    void setTone(float v) noexcept;
    float tick() noexcept;

    float cosine = 1.0f;
    float sine = 0.0f;
    float coefficient = 0.0f;
    float previousInput = 0.0f;
    float previousOutput = 0.0f;
    float inputGain;
    float feedbackCoefficient;
    float sampleRate;
    float drive = 1.0f;
    float mix = 1.0f;
};

namespace pland {

class SubOscillator {
  public:
    explicit SubOscillator(float rate) noexcept;

    /// Limited to the rate less 1 Hz, then halved for the shaped sine and
    /// quartered for the auxiliary one.
    void setFrequency(float f) noexcept;
    void setTone(float t) noexcept;
    /// Level about 2 a^2.5, a at least 1e-6.
    void setAux(float a) noexcept;
    /// Both oscillators to phase 0, both glides to their targets.
    void reset() noexcept;
    float tick() noexcept;

    float sampleRate;
    ShapedSubOscillator shaped;
    float auxCosine = 1.0f;
    float auxSine = 0.0f;
    float auxCoefficient = 0.0f;
    LinearRamp auxRamp;
    LinearRamp toneRamp;
    std::uint64_t rampLength;
};

} // namespace pland

} // namespace kelmara::blocks
