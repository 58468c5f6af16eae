#pragma once

// The stereo shifter block: a classic pitch shifter, a frequency shifter or
// a ring modulator, mixed with the dry input; the mode's pitch or frequency
// is handed on every 32 samples.

#include <cstdint>

#include "externals/dsp/blocks/shifter/classic_pitch_shifter.h"
#include "externals/dsp/blocks/shifter/half_band_filter.h"
#include "externals/dsp/blocks/shifter/ring_modulator.h"
#include "externals/dsp/function.h"

namespace kelmara::blocks::shifter {

enum class ShifterModes : std::int32_t { ClassicPitchShifter = 0, FrequencyShifter = 1, RingModulator = 2 };

class Shifter {
  public:
    /// Passes the input through (dry 1, wet 0, a silent routine) until the
    /// first setShifterMode.
    explicit Shifter(float sampleRate);
    Shifter(const Shifter &) = delete;
    Shifter &operator=(const Shifter &) = delete;

    Pair tick(const Pair &x) noexcept;
    /// Phasors to 1, filters cleared, the update on the next sample; the
    /// pitch shifter keeps its state.
    void reset() noexcept;
    /// The resets, the mode's routine (another value keeps the routine) and
    /// the mode's dry/wet law.
    void setShifterMode(ShifterModes m) noexcept;
    void setDryWet(float ratio) noexcept;
    void setPitchCoarse(float semitones) noexcept { pitchCoarse = semitones; }
    void setPitchWindowSize(float seconds) noexcept { pitchShifter.setWindowSize(seconds); }
    void setWide(bool on) noexcept { wide = on; }
    void setRingModCoarse(float hz) noexcept { ringModCoarse = hz; }
    void setRingModDrive(bool on) noexcept;
    void setRingModDriveAmount(float db) noexcept { ringModulator.setDriveDb(db); }

    ShifterModes mode() const noexcept { return shifterMode; }
    float dryGain() const noexcept { return dry; }
    float wetGain() const noexcept { return wet; }
    const StereoClassicPitchShifter &pitch() const noexcept { return pitchShifter; }
    const RingModulator &ring() const noexcept { return ringModulator; }
    const QuadratureOscillator &carrier() const noexcept { return oscillator; }

  private:
    static constexpr std::uint64_t controlPeriod = 32;

    void selectRoutine() noexcept;
    void updateGains() noexcept;
    void controlUpdate() noexcept;
    // The spread on the left, and on the right negated when wide.
    Pair spread(float coarse, float s) const noexcept { return {coarse + s, coarse + (wide ? -s : s)}; }

    ShifterModes shifterMode = ShifterModes::FrequencyShifter;
    float dry = 1.0f, wet = 0.0f;
    float ratio = 1.0f;
    float sampleRate;
    float pitchCoarse = 0.0f;
    // Nothing sets the spreads or the frequency shifter's frequency: they
    // stay 0 and both sides get the same value.
    float pitchSpread = 0.0f;
    float frequencyCoarse = 0.0f;
    float frequencySpread = 0.0f;
    bool drive = false;
    float ringModCoarse = 0.0f;
    bool wide = false;
    StereoClassicPitchShifter pitchShifter;
    std::uint64_t counter = 1;
    ShifterHalfBandFilter filters[2];
    QuadratureOscillator oscillator;
    FrequencyShifter frequencyShifter;
    RingModulator ringModulator;
    dsp::Function<Pair(const Pair &), 8> routine;
};

} // namespace kelmara::blocks::shifter
