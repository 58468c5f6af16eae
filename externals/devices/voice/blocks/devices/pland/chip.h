#pragma once

// The chip oscillator: a band-limited pulse alternating between two notes,
// clocked by a slow modulator with a gap in the last fifth of each step,
// quantised to 8-bit levels with a little dither. It runs at an internal
// rate of at most 10050 Hz through the sample-rate limiter.

#include <cstdint>

#include "externals/devices/voice/blocks/devices/pland/sample_rate_limiter.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::pland {

/// A frequency in Hz as the device's frequency setter passes it.
struct AnnotatedFrequency {
    float hz = 0.0f;
};

class ChipOscillator {
  public:
    explicit ChipOscillator(float hostRate);

    /// The first note's increment, held below 1.
    void setAnnotatedFrequency(AnnotatedFrequency f) noexcept;
    /// Pulse width 0.5 down to 0.125; the second note up to two octaves up.
    void setPulseWidth(float w) noexcept;
    /// The arpeggio clock at m^2 50 Hz; 0 stops it on the first note.
    void setModulationFrequency(float m) noexcept;
    /// The second note from the first and the pitch offset.
    void updateTransposedFrequency() noexcept;
    float tick() noexcept
    {
        return limiter.tick([this] { return generate(); });
    }
    /// Pulse and clock phases to 0, the limiter's history silent; the
    /// notes, increments and noise run on.
    void reset() noexcept;

    float internalRate;
    float pulsePhase = 0.0f;
    float modulatorPhase = 0.0f;
    float modulatorIncrement = 0.0f;
    dsp::UniformNoiseBase<unsigned int> noise;
    float pulseWidth = 0.0f;
    float pitchOffset = 0.0f;
    float modulatorIncrementTarget = 0.0f;
    float noteIncrements[2] = {0.0f, 0.0f};
    std::uint64_t noteIndex = 0;
    detail::SampleRateLimiter<float> limiter;

  private:
    float generate() noexcept;
};

} // namespace kelmara::blocks::pland
