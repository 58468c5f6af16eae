#pragma once

// The delay-line pitch shifter: two read taps half a window apart sweep
// through the recent input, each faded in and out by a parabola so that a
// tap is silent where its delay jumps; the stereo form keeps the right
// channel's sweep on the left's when both transpose alike.

#include <cstdint>

#include "externals/dsp/delay/delay_line.h"
#include "externals/dsp/linear_ramp.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::shifter {

using Pair = dsp::StereoPair<float>;

class ClassicPitchShifter {
  public:
    explicit ClassicPitchShifter(float sampleRate);

    /// Fades the shifted signal out at 0 semitones, in when it leaves 0.
    void setTransposition(float semitones) noexcept;
    /// W = 2 half; the increment follows the stored transposition.
    void setWindow(std::uint64_t half) noexcept;
    /// Writes first: the taps count from the sample just written.
    float tick(float x) noexcept;

    float window() const noexcept { return W; }
    std::uint64_t halfWindow() const noexcept { return half; }
    std::uint64_t crossfadeLength() const noexcept { return mix.length; }
    float transposition() const noexcept { return semitones; }
    float phaseLockCoefficient() const noexcept { return lockCoefficient; }
    float phaseIncrement() const noexcept { return increment; }
    float shiftMix() const noexcept { return mix.current; }
    std::uint64_t lineSize() const noexcept { return line.size(); }

    /// 0 <= phase < 1; the stereo lock moves the right channel's.
    float phase = 0.0f;

  private:
    float linearRead(float position) const noexcept;

    float sampleRate;
    float W = 100.0f;
    float semitones = 0.0f;
    float lockCoefficient;
    std::uint64_t half = 50;
    float increment = 0.0f;
    dsp::LinearRamp mix;
    dsp::DelayLine<float> line;
};

class StereoClassicPitchShifter {
  public:
    explicit StereoClassicPitchShifter(float sampleRate);

    /// Locks the phases when both sides transpose alike but sweep apart.
    void setTransposition(const Pair &semitones) noexcept;
    /// Half a window of round(rate * seconds / 2) samples, halves away from zero.
    void setWindowSize(float seconds) noexcept;
    Pair tick(const Pair &x) noexcept;

    bool phaseLocked() const noexcept { return phaseLock; }

    dsp::StereoPair<ClassicPitchShifter> shifters;

  private:
    float sampleRate;
    bool phaseLock = false;
};

} // namespace kelmara::blocks::shifter
