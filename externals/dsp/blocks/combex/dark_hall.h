/*
 * Declares the state and the per-sample interface of a stereo reverb: one sample pair goes in and
 * one comes out per tick. The filter state is held in four-lane vectors, so the eight lines of a
 * network are handled as two groups of four. The accessors give tests the derived values without
 * letting them change anything.
 */
#pragma once

// The dark hall: two cross-coupled eight-line feedback networks behind short
// all-pass diffusers, with a separate decay for the low band. Everything is
// allocated in the constructor for size 2, shape 1 and +20 % modulation.

#include <array>
#include <cstdint>

#include "externals/dsp/blocks/combex/numerics.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::combex {

class CombexDarkHall {
  public:
    using Vec4 = dsp::Vec<float, 4>;

    explicit CombexDarkHall(float sampleRate);

    void setProcessingSampleRate(float rate) noexcept;
    void setDecayTime(float seconds) noexcept;
    void setSize(float size) noexcept;
    void setShape(float shape) noexcept;
    void setDamping(float damping) noexcept;
    void setModulation(float amount) noexcept;
    void setBassMultiplier(float multiplier) noexcept;
    void setBassCrossover(float hz) noexcept;
    void setFreezeEnabled(bool frozen) noexcept;
    void reset() noexcept;
    Sample tick(const Sample &in) noexcept;
    // The cast narrows to 32 bits where unsigned long is that wide, as on Windows.
    unsigned long zezDelayTimeInSamples() const noexcept { return static_cast<unsigned long>(longestPath); }

    // Read by the tests.
    float feedbackGain() const noexcept { return g; }
    float bassGain() const noexcept { return bassA; }
    float meanDelayInSamples() const noexcept { return meanDelay; }
    // Freezing only masks the gain reported here; dampingGain keeps its set value for when the
    // freeze ends.
    ShelfSetting dampingShelf() const noexcept { return {dampingCutoff, frozen ? 1.0f : dampingGain}; }
    const std::array<float, 8> &baseLengths(bool right) const noexcept { return right ? baseR : baseL; }
    const dsp::StereoPair<FeedbackDelayNetwork<float, 8>> &networkPair() const noexcept { return networks; }
    const std::array<double, 4> &diffuserDelays(bool right) const noexcept { return right ? diffR : diffL; }
    // k is not range-checked and must be 0 to 3.
    std::uint64_t diffuserLineSize(bool right, int k) const noexcept
    {
        return (right ? diffusers.right : diffusers.left)[k].line.size();
    }

  private:
    void updateDelayTimes() noexcept;
    void updateBassMultiplier() noexcept;
    void updateDampingShelves() noexcept;

    std::uint64_t longestLine = 0;
    std::uint64_t longestPath = 0;
    // There is no default here or on fs, so the constructor has to set both before they are read.
    float constructionRate;
    float fs;
    float decayTime = 1.0f;
    float sizeFactor = 1.0f;
    float g = 1.0f;
    float meanDelay = 0.0f;
    float damping = 0.5f;
    float bassReciprocal = 1.0f;
    float shape = 1.0f;
    float modulationRate = 0.05f;
    bool frozen = false;

    dsp::StereoPair<std::array<dsp::SchroederAllpass<float>, 4>> diffusers;
    std::array<double, 4> diffL{}, diffR{};
    dsp::StereoPair<FeedbackDelayNetwork<float, 8>> networks;
    std::array<float, 8> baseL{}, baseR{};

    // The damping high shelves and bass low shelves, lanes 0-3 and 4-7 of each network.
    float dampingCutoff = 1000.0f;
    float dampingGain = 1.0f;
    // Unit gains make a shelf return its input unchanged, low * 1 + (x - low) * 1 = x, whatever
    // the coefficient.
    Vec4 dampingK, dampingHigh{1.0f};
    float bassCrossover = 440.0f;
    float bassA = 1.0f;
    Vec4 bassK, bassLow{1.0f};
    std::array<Vec4, 2> dampStateL{}, dampStateR{}, bassStateL{}, bassStateR{};

    // One phase per lane, an eighth of a cycle apart, so the four start spread over the first half
    // of a cycle.
    Vec4 phases{0.0f, 0.125f, 0.25f, 0.375f};
    Vec4 increment;
    Vec4 depth{0.0f};
    dsp::UniformNoise<Vec4> noise;
    RandomRamp<Vec4> ramp;
};

} // namespace kelmara::blocks::combex
