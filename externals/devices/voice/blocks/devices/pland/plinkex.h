#pragma once

// The plinkex oscillator: a kick voice whose sweep restarts at a trigger
// rate up to half its internal rate (min(host, 44100) Hz), so fast
// restarts buzz; a linear resampler brings it to the host rate.

#include "externals/devices/voice/blocks/devices/pland/kick_oscillator.h"

namespace kelmara::blocks::pland {

class PlinkexOscillator {
  public:
    explicit PlinkexOscillator(float hostRate) noexcept;

    void setTriggerFrequency(float f) noexcept;
    /// 0..1 to a resting frequency of 20..100 Hz.
    void setBasePitch(float v) noexcept { kick.baseFrequency = 20.0f + 80.0f * v; }
    void setEnvelopeAmount(float e) noexcept;
    /// Restarts the sweep and zeroes the kick's phase and filter and both
    /// clocks; the resampler keeps its two samples, so nothing jumps.
    void reset() noexcept;
    /// One internal-rate sample.
    float tickAudio() noexcept;
    /// One host-rate sample: tickAudio zero or one time.
    float tick() noexcept
    {
        const float a = resamplePhase;
        const float next = a + resampleIncrement;
        const float b = next >= 1.0f ? next - 1.0f : next;
        resamplePhase = b;
        if (!(b > a)) {
            previousSample = currentSample;
            currentSample = tickAudio();
        }
        return previousSample + (currentSample - previousSample) * b;
    }

    float internalRate;
    detail::KickOscillator kick;
    float triggerPhase = 0.0f;
    float triggerIncrement = 0.0f;
    float resamplePhase = 0.0f;
    float resampleIncrement;
    float previousSample = 0.0f, currentSample = 0.0f;
};

} // namespace kelmara::blocks::pland
