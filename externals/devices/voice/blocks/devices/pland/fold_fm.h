#pragma once

// The fold-FM oscillator: the interpolating FM source over a table of eight
// musical intervals, bent by an offset tanh, phase-modulating a parabolic
// carrier at the same frequency, folded back once into [-1, 1]. It runs at
// an internal rate of at most 44100 Hz through the sample-rate limiter.

#include "externals/devices/voice/blocks/devices/pland/interpolating_fm_oscillator.h"
#include "externals/devices/voice/blocks/devices/pland/sample_rate_limiter.h"

namespace kelmara::blocks::pland {

class FoldFmOscillator {
  public:
    explicit FoldFmOscillator(float hostRate);

    /// Held at half the internal rate.
    void setFrequency(float f) noexcept;
    /// 0 to 1: FM index up to 4 cycles, the interval table walked as x^2.
    void setModulation(float x) noexcept;
    /// 0 to 1: shaper drive 1 to 8.7, fold gain 1 to 3.
    void setShaping(float x) noexcept;
    float tick() noexcept
    {
        return 1.4f * limiter.tick([this] { return generate(); });
    }
    /// Carrier phases from p, glides at their targets, limiter history silent.
    void reset(float p = 0.0f) noexcept;

    float internalRate;
    float foldPhase = 0.0f;
    float foldIncrement = 0.0f;
    detail::InterpolatingFmOscillator oscillator;
    detail::SampleRateLimiter<float> limiter;
    float modulationScale = 0.0f;
    float drive = 0.0f;
    float shaperGain = 0.0f;
    float foldGain = 0.0f;

  private:
    float generate() noexcept;
};

} // namespace kelmara::blocks::pland
