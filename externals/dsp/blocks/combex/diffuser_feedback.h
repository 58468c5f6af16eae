#pragma once

// The prism's feedback path: the tank's delayed signal through a modulated
// all-pass and the decay of one loop pass (split by a crossover when the low
// and high decays differ), plus 1 % of the tank's last output through a
// second, longer all-pass.

#include <cstdint>

#include "externals/dsp/blocks/combex/numerics.h"

namespace kelmara::blocks::combex::prism {

class DiffuserFeedback {
  public:
    explicit DiffuserFeedback(float sampleRate);

    void setProcessingSampleRate(float rate) noexcept;
    void setDecay(float seconds) noexcept;
    void setLowDecayMultiplier(float multiplier) noexcept;
    void setHighDecayMultiplier(float multiplier) noexcept;
    void setDiffuserSize(std::uint64_t n) noexcept;
    void setCrossoverFrequency(float hz) noexcept;
    void setFreeze(bool on) noexcept { frozen = on; }
    /// Clears the filter states and both lines; the LFO and the gains stay.
    void reset() noexcept;
    /// delayed: the tank's output of one pass ago; last: its latest output.
    Sample tick(const Sample &delayed, const Sample &last) noexcept;

    // Read by the tests.
    float lowBandGain() const noexcept { return lowGain; }
    float highBandGain() const noexcept { return highGain; }
    const Sample &crossoverCoefficient() const noexcept { return k; }
    float lfoPhase() const noexcept { return lfo; }

  private:
    void updateBandGains() noexcept;
    void updateCrossover() noexcept;

    float fs;
    float lfo = 0.0f;
    float lfoIncrement;
    dsp::SchroederAllpass<Sample> allpassA;
    dsp::SchroederAllpass<Sample> allpassB;
    bool frozen = false;
    Sample k;
    Sample stage1S1, stage1S2, stage2S1, stage2S2;
    Sample crossover{800.0f};
    Sample ratePair;
    std::uint64_t diffuserSize;
    float decay = 1.0f;
    float lowMultiplier = 1.0f;
    float highMultiplier = 1.0f;
    float lowGain = 1.0f;
    float highGain = 1.0f;
};

} // namespace kelmara::blocks::combex::prism
