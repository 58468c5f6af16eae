#pragma once

// The tides: two cross-coupled four-line networks whose output is split into
// eight bands, each swayed in level by its own LFO; neighbouring bands sit a
// quarter cycle apart and the LFO shape morphs from noise through a sine to
// a near-square. Allocated for size 1 and +10 % modulation.

#include <array>
#include <cstdint>

#include "externals/dsp/blocks/combex/numerics.h"
#include "externals/dsp/reverb/crossover.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::combex {

class CombexTides {
  public:
    using Vec4 = dsp::Vec<float, 4>;

    explicit CombexTides(float sampleRate);

    void setDecayTime(float seconds) noexcept;
    void setSize(float size) noexcept;
    void setDamping(float damping) noexcept;
    void setFreezeEnabled(bool frozen) noexcept;
    void setTidesAmount(float amount) noexcept;
    void setRate(float hz) noexcept;
    void setWaveform(float waveform) noexcept;
    void setPhaseOffset(float degrees) noexcept;
    void reset() noexcept;
    /// The gain pair of each band for this sample.
    std::array<Sample, 8> computeModulationSignals() noexcept;
    Sample tick(const Sample &in) noexcept;
    unsigned long zezDelayTimeInSamples() const noexcept { return static_cast<unsigned long>(longestPath); }

    // Read by the tests.
    float feedbackGain() const noexcept { return g; }
    ShelfSetting dampingShelf() const noexcept { return {cutoff, shelfHigh[0]}; }
    float meanDelayInSamples() const noexcept { return meanDelay; }
    const std::array<float, 8> &baseLengths() const noexcept { return bases; }
    const dsp::StereoPair<FeedbackDelayNetwork<float, 4>> &networkPair() const noexcept { return networks; }
    const Vec4 &delayPhases() const noexcept { return phases; }

  private:
    void updateLengths() noexcept;
    void updateGain() noexcept;
    void updateShelves() noexcept;

    float fs;
    float decayTime = 1.0f;
    float sizeFactor = 1.0f;
    bool frozen = false;
    std::array<float, 8> bases{};
    float meanDelay = 0.0f;
    float g = 1.0f;
    dsp::StereoPair<FeedbackDelayNetwork<float, 4>> networks;
    Vec4 phases{0.0f};
    Vec4 delayIncrement;
    float damping = 0.5f;
    float cutoff = 0.0f;
    Vec4 shelfK, shelfHigh, stateL{0.0f}, stateR{0.0f};
    float amount = 0.0f;
    float rate = 1.0f;
    float waveform = 0.0f;
    float offset = 0.25f;
    float tidesPhase = 0.0f;
    float tidesIncrement;
    dsp::Crossover<Sample, 8> crossover;
    dsp::UniformNoise<float> noise;
    std::array<RandomRamp<Sample>, 8> ramps{};
    std::uint64_t longestPath = 0;
};

} // namespace kelmara::blocks::combex
