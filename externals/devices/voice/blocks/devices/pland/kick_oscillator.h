#pragma once

// A kick voice: a sine whose frequency falls along a normalised exponential
// ramp from a start to a resting frequency after each restart, and noise
// through a trapezoidal low-pass whose cutoff falls with it, both into a
// biased tanh saturator mixed with the clean sine. No amplitude envelope.

#include <cstdint>

#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::pland::detail {

class KickOscillator {
  public:
    /// Starts with a one-second ramp of curve +7.5 (slow, then steep).
    explicit KickOscillator(float rate) noexcept;

    /// Restarts the ramp with the present decay time and shape; the sine
    /// phase and the filter run on.
    void restartRamp() noexcept;
    /// Restarts the ramp and returns the phase and the filter to 0.
    void trigger() noexcept
    {
        restartRamp();
        phase = 0.0f;
        s1 = s2 = 0.0f;
    }
    float tick() noexcept;

    float curveScale = 7.5f;
    float sampleRate;
    float zezFrequency;
    float phase = 0.0f;
    dsp::UniformNoiseBase<unsigned int> noise;
    float noiseScale;
    float noiseGain;
    float rampValue = 1.0f;
    float rampProgress = 0.0f;
    float rampNormaliser = 0.0f;
    float rampFactor = 1.0f;
    float s1 = 0.0f, s2 = 0.0f;
    float damping = 0.0f;
    float drive = 1.0f;
    float inverseDrive = 1.0f;
    float decayTime = 1.0f;
    float rampShape = 1.0f;
    float baseFrequency = 0.0f;
    float rampDepth = 1.0f;
    std::uint64_t remaining = 0;
};

} // namespace kelmara::blocks::pland::detail
