#pragma once

// The harmonic-FM oscillator: the interpolating FM source over 18 modulator
// ratios from 1/4 to 10, the ratio walked linearly, the amount unscaled, at
// an internal rate of at most 44100 Hz through the sample-rate limiter.

#include "externals/devices/voice/blocks/devices/pland/interpolating_fm_oscillator.h"
#include "externals/devices/voice/blocks/devices/pland/sample_rate_limiter.h"

namespace kelmara::blocks::pland {

class HarmonicFmOscillator {
  public:
    explicit HarmonicFmOscillator(float hostRate);

    /// Held at half the internal rate; the modulators follow at once.
    void setFrequency(float f) noexcept;
    void setAmount(float x) noexcept { oscillator.setModulationAmount(x); }
    void setRatio(float r) noexcept { oscillator.setMultiplierPosition(r); }
    float tick() noexcept
    {
        return limiter.tick([this] { return oscillator.tick(); });
    }
    /// Carrier from p, glides at their targets, limiter history silent.
    void reset(float p = 0.0f) noexcept
    {
        oscillator.reset(p);
        limiter.reset();
    }

    float internalRate;
    detail::InterpolatingFmOscillator oscillator;
    detail::SampleRateLimiter<float> limiter;
};

} // namespace kelmara::blocks::pland
