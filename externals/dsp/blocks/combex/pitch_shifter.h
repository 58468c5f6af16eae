#pragma once

// The shimmer's pitch shifter: two all-pass taps sweep through a 100 ms
// window half a window apart, cross-faded by a triangle so that each tap is
// silent when its delay jumps; the sweep rate wobbles gently at 1 Hz.

#include <cstdint>

#include "externals/dsp/blocks/combex/numerics.h"

namespace kelmara::blocks::combex {

class CombexPitchShifter {
  public:
    explicit CombexPitchShifter(float sampleRate);

    void setProcessingSampleRate(float rate) noexcept;
    void setPitchShift(float semitones) noexcept;
    /// The phases restart; the tap memory stays.
    void reset() noexcept;
    Sample tick(const Sample &x) noexcept;

    // Read by the tests.
    float window() const noexcept { return W; }
    double sweepRate() const noexcept { return sweep; }
    double sweepPhase() const noexcept { return phase; }
    double lastIncrement() const noexcept { return lastInc; }
    std::uint64_t tapLineSize() const noexcept { return tapA.line.size(); }

  private:
    float constructionRate;
    float fs;
    float W = 0.0f;
    double sweep = 0.0;
    double phase = 0.0;
    double lastInc = 0.0;
    double wobble = 0.0;
    double wobbleInc = 0.0;
    dsp::SchroederAllpass<Sample> tapA, tapB;
};

} // namespace kelmara::blocks::combex
