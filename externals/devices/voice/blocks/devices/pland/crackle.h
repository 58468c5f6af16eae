#pragma once

// Random crackle: noise bursts at Poisson times (20..2000 a second), each
// with an instant attack, a 1..15 ms exponential decay and a Pareto-drawn
// peak, through a band-pass whose centre and width are drawn per burst.
// Runs at the host rate; the per-burst work stays off the per-sample path.

#include "externals/devices/voice/blocks/devices/kelmara_bandpass.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::pland {

class Crackle {
  public:
    explicit Crackle(float rate) noexcept;

    void setFrequency(float f) noexcept { frequency = f; }
    void setDensity(float d) noexcept;
    void setIntensity(float i) noexcept
    {
        intensity = i;
        updateGain();
    }
    /// Clears the filter; the next tick starts an event.
    void reset() noexcept
    {
        bandpass.clear();
        timeSinceEvent = eventInterval;
    }
    float tick() noexcept;
    /// Starts one burst's envelope from a size probability in [0, 1).
    void updateAndTriggerEnvelope(float probability) noexcept;

    float paretoScale = 1.0f, paretoShape = 1.0f;
    dsp::UniformNoiseBase<unsigned int> filterNoise;
    KelmaraBandpass<float> bandpass;
    float sampleRate;
    float frequency = 0.0f, density = 0.0f, intensity = 0.0f;
    float outputGain = 1.0f;
    float rateCompensation;
    float decayCoefficient = 0.0f;
    float envelope = 0.0f;
    float envelopeTarget = 0.0f;
    dsp::UniformNoiseBase<unsigned int> eventNoise;
    float lastDraw = 0.0f;
    float eventRate = 1.0f;
    float probabilityFloor = 0.0f, probabilityCeiling = 0.99999994f;
    float timeSinceEvent = 0.0f;
    float eventInterval = 0.0f;
    float samplePeriod;

  private:
    void updateGain() noexcept;
    void event() noexcept;
};

} // namespace kelmara::blocks::pland
