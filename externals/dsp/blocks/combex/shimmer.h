#pragma once

// The shimmer: eight modulated all-passes a channel in a loop whose feedback
// passes the pitch shifter, so each pass rises (or falls) by the interval.
// The all-pass delays of a channel add up to the size factor in seconds.

#include <array>
#include <cstdint>

#include "externals/dsp/blocks/combex/numerics.h"
#include "externals/dsp/blocks/combex/pitch_shifter.h"

namespace kelmara::blocks::combex {

class CombexShimmer {
  public:
    explicit CombexShimmer(float sampleRate);

    void setProcessingSampleRate(float rate) noexcept;
    void setDecayTime(float seconds) noexcept;
    void setSize(float size) noexcept;
    void setDamping(float damping) noexcept;
    void setDiffusion(float diffusion) noexcept;
    void setModulation(float amount) noexcept;
    void setShimmer(float amount) noexcept;
    void setPitchShift(float semitones) noexcept;
    void setFreezeEnabled(bool frozen) noexcept;
    void reset() noexcept;
    Sample tick(const Sample &in) noexcept;
    unsigned long zezDelayTimeInSamples() const noexcept { return static_cast<unsigned long>(longestPath); }

    // Read by the tests.
    float feedbackGain() const noexcept { return g; }
    float shimmerGain() const noexcept { return shimmer; }
    float shelfGain() const noexcept { return a; }
    float dampingCutoff() const noexcept { return cutoff; }
    float sizeFactorSeconds() const noexcept { return sizeFactor; }
    const std::array<Sample, 8> &baseDelays() const noexcept { return bases; }
    const std::array<Sample, 8> &modulationDepths() const noexcept { return depths; }
    std::uint64_t allpassLineSize(bool right, int k) const noexcept
    {
        return (right ? chains.right : chains.left)[k].line.size();
    }

  private:
    void updateAllpassDelayTimes() noexcept;
    void updateGain() noexcept;
    void updateShelf() noexcept;
    void updateShimmerGain() noexcept;

    float constructionRate;
    float fs;
    Sample feedback{0.0f};
    float decayTime = 1.0f;
    float shimmer = 0.5f;
    float size = 0.0f;
    float sizeFactor = 1.0f;
    float g = 0.0f;
    float amount = 0.5f;
    float pitch = 0.0f;
    float damping = 0.0f;
    float ringing = 1.0f; // the all-passes' spread of the loop time, 1 at gain 0
    float depth = 0.0f;
    float modulationRate = 1.0f;
    bool frozen = false;
    float phase = 0.0f;
    float increment = 0.0f;

    CombexPitchShifter shifter;
    dsp::StereoPair<std::array<dsp::SchroederAllpass<float>, 8>> chains;
    Sample dcK, dcS1{0.0f}, dcS2{0.0f};
    float a = 1.0f;
    float cutoff = 0.0f;
    Sample shelfK, shelfBand{1.4142135f}, shelfHigh{1.0f}, shelfS1{0.0f}, shelfS2{0.0f};
    std::array<Sample, 8> bases{}, depths{};
    std::uint64_t longestPath = 0;
};

} // namespace kelmara::blocks::combex
