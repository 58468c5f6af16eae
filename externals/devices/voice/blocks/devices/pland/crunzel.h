#pragma once

// The crunzel oscillator: a square wave whose polarity is the parity of a
// window of bits of a count that advances 32 steps a cycle, now and then
// one step more by chance. Each bit is a sub-octave of the one below it.
// It runs at a working rate of at most 44100 Hz through the sample-rate
// limiter.

#include <cstdint>

#include "externals/devices/voice/blocks/devices/pland/sample_rate_limiter.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::pland {

class Crunzel {
  public:
    explicit Crunzel(float hostRate);

    /// 32 count steps a cycle, held at half the working rate.
    void setFrequency(float f) noexcept;
    /// 0 to 1: the window's lowest bit from 9 down to 0.
    void setDepth(float d) noexcept;
    /// 0 to 1: the window from up to bit 15 down to its lowest bit alone,
    /// the chance of an extra step from 0 (up to 0.5) to 0.01.
    void setMult(float m) noexcept;
    float tick() noexcept
    {
        return limiter.tick([this] { return step(); });
    }
    /// Count, fraction and noise words back to their start, limiter silent.
    void reset() noexcept;

    static constexpr unsigned int kNoiseX = 0xFFFFFFFFu, kNoiseY = 0x00D643A7u;

    bool polarity = false;
    float rate;
    float depth = 0.0f;
    float mult = 0.0f;
    std::uint32_t count = 0;
    std::int32_t lowBit = 0;
    std::int32_t highBit = 0;
    float flipChance = 0.0f;
    float increment = 0.0f;
    float fraction = 0.0f;
    detail::SampleRateLimiter<float> limiter;
    dsp::UniformNoiseBase<unsigned int> noise;

  private:
    void updateWindow() noexcept;
    float step() noexcept;
};

} // namespace kelmara::blocks::pland
