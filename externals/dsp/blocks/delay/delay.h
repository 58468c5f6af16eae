#pragma once

// The stereo delay: two lines read by one of three transition modes (a
// tape-like repitch, a crossfade between two taps, a jump), a band-pass in
// the feedback write, a triangle oscillator for time and filter modulation,
// freeze and a dry/wet stage. Every combination of the discrete settings is
// its own routine.

#include <cstddef>
#include <cstdint>

#include "externals/dsp/delay/delay_line.h"
#include "externals/dsp/delay/pseudo_tape_modulation.h"
#include "externals/dsp/dispatch/ticker_switcher.h"
#include "externals/dsp/dry_wet.h"
#include "externals/dsp/linear_ramp.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::delay {

enum class SmoothingMode : std::int32_t { repitch, fade, jump };
enum class InterpolationQuality : std::int32_t { linear, cubic };

} // namespace kelmara::blocks::delay

namespace kelmara::blocks {
// Three modes in two bits: the entries of the fourth value stay empty.
template <> struct TickerSettingCount<delay::SmoothingMode> {
    static constexpr std::size_t value = 3;
};
template <> struct TickerSettingCount<delay::InterpolationQuality> {
    static constexpr std::size_t value = 2;
};
} // namespace kelmara::blocks

namespace kelmara::blocks::delay {

using Pair = dsp::StereoPair<float>;

/// The fades' ramps: 25 ms each.
using dsp::LinearRamp;
using dsp::linearRampAdvance;

void linearRampSetTarget(LinearRamp &r, float t, float sampleRate) noexcept;

class Delay {
  public:
    explicit Delay(float sampleRate);
    Delay(const Delay &) = delete;
    Delay &operator=(const Delay &) = delete;

    Pair tick(const Pair &x) noexcept { return ticker(x); }

    void setDelayTimes(const Pair &seconds) noexcept { delayTimes = seconds; }
    void setFeedbackGain(float g) noexcept { feedbackGain = g; }
    void setDryWetRatio(float r) noexcept;
    void setFreezeEnabled(bool on) noexcept { linearRampSetTarget(freezeRamp, on ? 1.0f : 0.0f, sampleRate); }
    void setFilterEnabled(bool on) noexcept;
    void setFilterFrequency(float hz) noexcept;
    void setFilterBandwidth(float octaves) noexcept;
    void setModulationFrequency(float hz) noexcept { oscillatorIncrement = hz / sampleRate; }
    void setModulationAmountTime(float amount) noexcept;
    void setModulationAmountFilter(float amount) noexcept;
    void setPingPongEnabled(bool on) noexcept;
    void setEcoProcessing(bool on) noexcept;
    /// Modes past jump are ignored.
    void setSmoothingMode(SmoothingMode m) noexcept;
    /// Constant time: rewinds the valid count instead of zeroing the lines.
    void clearDelayLines() noexcept;
    void resetSmoothingState() noexcept;
    void reset() noexcept;

    /// The table index of the current settings.
    std::size_t routineIndex() const noexcept;

    /// One routine per combination of the settings.
    template <InterpolationQuality q, bool filterModulation, bool timeModulation, SmoothingMode mode, bool eco,
              bool pingPong, bool filter>
    Pair tickInternal(const Pair &in) noexcept;

    using Tape = PseudoTapeModulation<float, true>;
    using Line = dsp::DelayLine<float>;
    using Switcher =
        TickerSwitcher<Pair(const Pair &), InterpolationQuality, bool, bool, SmoothingMode, bool, bool, bool>;

    float sampleRate;
    dsp::StereoPair<Line> lines;
    std::uint64_t validSamples = 0;
    bool pingPong = false;
    SmoothingMode mode = SmoothingMode::repitch;
    Pair delayTimes{0.125f, 0.125f};
    float feedbackGain = 0;
    float dryWetRatio = 0.5f;
    bool eco = false;
    dsp::DryWetGains<float> gains{0.5f, 0.5f};
    LinearRamp freezeRamp;
    bool filterOn = false;
    float filterFrequency = 1000;
    float bandwidthFactor = 4;
    /// [stage][state][channel]: low-pass s1, s2, then high-pass t1, t2.
    float filterState[2][2][2] = {};
    /// Twice the prewarped tangent: lower left, lower right, upper left, upper right.
    float edgeCoefficients[4] = {};
    Pair followerStage1;
    Pair followerStage2;
    Pair followerCoefficient;
    Tape tape;
    dsp::StereoPair<double> fadeTapA;
    dsp::StereoPair<double> fadeTapB;
    LinearRamp fadeRamp;
    std::uint64_t activeTap = 0;
    float oscillatorPhase = 0;
    float oscillatorIncrement;
    bool filterModulationOn = false;
    bool timeModulationOn = false;
    float timeModulationAmount = 0;
    float filterModulationAmount = 0;
    Switcher ticker;

    /// The edge coefficients of edges frequency / k and frequency * k, both scaled.
    void computeEdgeCoefficients(float factor) noexcept;
    /// The target read offset of a delay time: clamped to 1 .. size - 3.
    float targetOffset(float seconds) const noexcept;
    /// Feeds the tape model one sample and returns both read offsets.
    dsp::StereoPair<double> computeDelayIndexesRepitchMode(const Pair &targets, const Pair &rates) noexcept;

  private:
    void select() noexcept { ticker.select(routineIndex()); }
    void clearFilterState() noexcept;
};

} // namespace kelmara::blocks::delay
