#pragma once

// Ring modulation at twice the sample rate (up-sample, multiply by the
// carrier, down-sample), with an optional drive into two saturating
// stages; and single-sideband frequency shifting by two quadrature mixings
// around a quarter of the sample rate. Both borrow their owner's filters
// and oscillator.

#include "externals/dsp/blocks/shifter/half_band_filter.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::shifter {

using Pair = dsp::StereoPair<float>;

class RingModulator {
  public:
    RingModulator(float sampleRate, ShifterHalfBandFilter &up, ShifterHalfBandFilter &down,
                  QuadratureOscillator &oscillator) noexcept;

    /// Both 0: each carrier turns towards phase 0 at 1 rad/s; the same on
    /// both sides: the right carrier chases the left's phase at 1 rad/s.
    void setFrequency(const Pair &hz) noexcept;
    /// Drive gain 10^(dB / 20).
    void setDriveDb(float db) noexcept;
    Pair tick(const Pair &x) noexcept;
    /// Drive, clamp to +-1.5 and shape before and after the carrier.
    Pair tickSaturated(const Pair &x) noexcept;

    float driveGain() const noexcept { return drive[0]; }

  private:
    float inverseRate;
    V drive{1.0f};
    ShifterHalfBandFilter &up;
    ShifterHalfBandFilter &down;
    QuadratureOscillator &oscillator;
};

class FrequencyShifter {
  public:
    FrequencyShifter(float sampleRate, ShifterHalfBandFilter &first, ShifterHalfBandFilter &second,
                     QuadratureOscillator &oscillator) noexcept;

    /// Shifts by hz per side; the output loses 1 dB per 1,000 Hz upwards.
    void setFrequency(const Pair &hz) noexcept;
    Pair tick(const Pair &x) noexcept;

    const V &outputGain() const noexcept { return gain; }

  private:
    float sampleRate;
    float inverseRate;
    V gain{1.0f};
    ShifterHalfBandFilter &first;
    ShifterHalfBandFilter &second;
    QuadratureOscillator &oscillator;
};

} // namespace kelmara::blocks::shifter
