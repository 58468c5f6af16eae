#pragma once

// A sine carrier phase-modulated by two sine voices whose ratios come from
// a table of multipliers: a position walks the table, voice A sounding the
// even entries and voice B the odd ones, crossfaded so that each changes
// its entry only where its gain is 0. Each voice's index is held down so
// that carrier plus modulation stays below 0.4 of the rate. The fold-FM
// and harmonic-FM devices share it, each with its own table.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "externals/devices/voice/blocks/devices/pland/linear_ramp.h"

namespace kelmara::blocks::pland {

/// 2^(s/12) for each semitone value s, in order.
std::vector<float> makeMultipliersFromSemitones(std::initializer_list<float> semitones);

namespace detail {

class InterpolatingFmOscillator {
  public:
    /// multipliers holds at least one entry; it is the only allocation.
    InterpolatingFmOscillator(float rate, std::vector<float> table);

    /// The carrier's increment r, which the modulators follow at once.
    void setCarrierIncrement(float r) noexcept
    {
        baseIncrement = carrierIncrement = r;
        deriveModulators(multiplierPosition.current);
    }
    /// The largest index, in cycles, reached over glideLength samples.
    void setModulationAmount(float d) noexcept { modulationAmount.setTarget(d, glideLength); }
    /// 0 to 1 through the table, reached over glideLength samples.
    void setMultiplierPosition(float v) noexcept { multiplierPosition.setTarget(v, glideLength); }
    /// One sample in [-1, 1].
    float tick() noexcept;
    /// Carrier to phase p, modulators to 0, both glides at their targets.
    void reset(float p) noexcept;
    /// Entries, increments and gains of the two voices at position v.
    void deriveModulators(float v) noexcept;

    float sampleRate;
    float modulatorGainA = 1.0f, modulatorGainB = 1.0f;
    float baseIncrement = 0.0f;
    LinearRamp multiplierPosition{1.0f, 1.0f};
    LinearRamp modulationAmount;
    float carrierPhase = 0.0f, carrierIncrement = 0.0f;
    float modulatorPhaseA = 0.0f, modulatorIncrementA = 0.0f;
    float modulatorPhaseB = 0.0f, modulatorIncrementB = 0.0f;
    std::vector<float> multipliers;
    std::uint64_t glideLength;
};

} // namespace detail

} // namespace kelmara::blocks::pland
