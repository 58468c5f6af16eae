#pragma once

// The FM bass oscillator: two triangle modulators (the first with feedback
// onto itself and onto the second, the second at 32 times the frequency)
// deviate a sine carrier by a ramped index. The operators run at no more
// than 44100 Hz through the sample-rate limiter.

#include "externals/devices/voice/blocks/devices/pland/linear_ramp.h"
#include "externals/devices/voice/blocks/devices/pland/sample_rate_limiter.h"

#include <cstdint>

namespace kelmara::blocks::pland {

class FmBassOscillator {
  public:
    explicit FmBassOscillator(float hostRate) noexcept;

    void setFrequency(float f) noexcept;
    /// Index 3.99v^3 + 0.01, ramped over the ramp length.
    void setIndex(float v) noexcept;
    /// Modulator 1's self-feedback 0.2v and its depth on modulator 2.
    void setFeedback(float v) noexcept;
    /// Phases and feedback memory to 0, the index to its target, the
    /// limiter's history cleared.
    void reset() noexcept;
    float tick() noexcept
    {
        return limiter.tick([this] { return generate(); });
    }

    float internalRate;
    detail::SampleRateLimiter<float> limiter;
    float baseIncrement = 0.0f;
    float selfModulation = 0.0f;
    // The index glide steps before its value is used.
    LinearRamp index;
    float carrierPhase = 0.0f;
    float carrierIncrement = 0.0f;
    float modulator1Phase = 0.0f;
    float modulator2Phase = 0.0f;
    float modulator1Output = 0.0f;
    float feedback = 0.0f;
    // Host samples, counted in internal ones.
    std::uint64_t rampLength;

  private:
    float generate() noexcept;
};

} // namespace kelmara::blocks::pland
