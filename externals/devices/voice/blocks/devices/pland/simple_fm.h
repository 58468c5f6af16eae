#pragma once

// The two-operator FM oscillator: a folded-sine carrier whose phase a
// folded-sine modulator at a set ratio deviates by a depth in cycles. The
// operators run at no more than 44100 Hz through the sample-rate limiter.

#include "externals/devices/voice/blocks/devices/pland/linear_ramp.h"
#include "externals/devices/voice/blocks/devices/pland/sample_rate_limiter.h"

#include <cstdint>

namespace kelmara::blocks::pland {

class SimpleFmOscillator {
  public:
    explicit SimpleFmOscillator(float hostRate) noexcept;

    /// Carrier increment f / internal rate, at most 0.5.
    void setFrequency(float f) noexcept;
    /// Depth 3.99x^3 + 0.01 cycles, glided over the ramp length.
    void setAmount(float x) noexcept;
    /// Modulator ratio 8r^2.
    void setRatio(float r) noexcept;
    /// Phases to 0, the depth to its target, the limiter's history cleared.
    void reset() noexcept;
    float tick() noexcept
    {
        return limiter.tick([this] { return generate(); });
    }

    float internalRate;
    detail::SampleRateLimiter<float> limiter;
    float baseIncrement = 0.0f;
    float modulatorRatio = 0.0f;
    LinearRamp amountRamp;
    float carrierPhase = 0.0f;
    float carrierIncrement = 0.0f;
    float modulatorPhase = 0.0f;
    float modulatorIncrement = 0.0f;
    // Host samples, stepped once per internal sample.
    std::uint64_t rampLength;

  private:
    float generate() noexcept;
};

} // namespace kelmara::blocks::pland
