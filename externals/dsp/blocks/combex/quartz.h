#pragma once

// The quartz: a figure-eight tank of two branches, each three modulated
// all-passes and a long delay, with loop lengths taken from musical pitches.
// The constructor allocates for size 1 and distance 1, the longest delays.

#include <array>
#include <cstdint>

#include "externals/dsp/blocks/combex/numerics.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::combex {

namespace quartz {
/// The three all-passes of a chain run at these fractions of its base delay.
inline constexpr std::array<double, 3> kDiffuserTimeFactors = {0.506, 0.804, 1.0};
/// The weights of the three stage outputs in the output tap sum.
inline constexpr std::array<float, 3> kDiffuserTapWeights = {0.5f, 0.8f, 1.0f};
} // namespace quartz

namespace detail {

/// The frequency of a MIDI pitch number: 440 * 2^((n - 69) / 12).
inline double pitchToFrequency(double n) noexcept { return 440.0 * dsp::fastExp2((n - 69.0) / 12.0); }

/// The all-pass base delays D and loop delays E, in samples.
struct QuartzSizeParams {
    double DL, DR, EL, ER;
};

/// The delays for size value a (the setting squared) and distance b at rate fs.
QuartzSizeParams buildSizeParams(double a, double b, double fs) noexcept;

} // namespace detail

class CombexQuartz {
  public:
    explicit CombexQuartz(float sampleRate);

    void setProcessingSampleRate(float rate) noexcept;
    void setDecayTime(float seconds) noexcept;
    void setSize(float size) noexcept;
    void setDistance(float distance) noexcept;
    void setDiffusion(float diffusion) noexcept;
    void setHighDamping(float damping) noexcept;
    void setLowDamping(float damping) noexcept;
    void setModulation(float amount) noexcept;
    void setFreezeEnabled(bool frozen) noexcept;
    void reset() noexcept;
    Sample tick(const Sample &in) noexcept;
    unsigned long zezDelayTimeInSamples() const noexcept { return static_cast<unsigned long>(longestPath); }

    // Read by the tests.
    const detail::QuartzSizeParams &sizeParams() const noexcept { return size; }
    float feedbackGain() const noexcept { return g; }
    ShelfSetting highShelf() const noexcept { return {highCutoff, frozen ? 1.0f : highGain}; }
    ShelfSetting lowShelf() const noexcept { return {lowCutoff, frozen ? 1.0f : lowGain}; }
    double modulationRate() const noexcept { return rate; }
    std::array<double, 2> modulationDepth() const noexcept { return {depthL, depthR}; }
    std::uint64_t allpassLineSize(bool right, int k) const noexcept
    {
        return (right ? chains.right : chains.left)[k].line.size();
    }
    std::uint64_t mainLineSize(bool right) const noexcept { return (right ? mains.right : mains.left).size(); }

  private:
    void updateSize() noexcept;
    void updateShelves() noexcept;
    std::array<dsp::StereoPair<double>, 3> tickLfos() noexcept;

    std::uint64_t longestPath = 0;
    float constructionRate;
    float fs;
    Sample cross{0.0f, 0.0f};
    float sizeValue = 0.0f;
    float dc = 0.0f;
    float g = 1.0f;
    float distance = 0.5f;
    float q = 0.0f;
    float decayTime = 1.0f;
    float highDamping = 0.5f;
    float lowDamping = 1.0f;
    double rate = 1.0;
    bool frozen = false;

    float highCutoff = 1000.0f, highGain = 1.0f;
    float lowCutoff = 1000.0f, lowGain = 1.0f;
    Sample highK, highHigh{1.0f}, highState{0.0f};
    Sample lowK, lowLow{1.0f}, lowState{0.0f};

    dsp::StereoPair<std::array<dsp::SchroederAllpass<float>, 3>> chains;
    detail::QuartzSizeParams size{};
    double depthL = 0.0, depthR = 0.0;
    dsp::StereoPair<dsp::DelayLine<float>> mains;
    double phase = 0.0, increment = 0.0;
    double amount = 0.0;
    dsp::UniformNoise<double> noise;
    RandomRamp<dsp::StereoPair<double>> ramp;
};

} // namespace kelmara::blocks::combex
