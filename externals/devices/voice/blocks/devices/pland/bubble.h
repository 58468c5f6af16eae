#pragma once

// Bubbles in a liquid: a Poisson clock starts bubbles of random radius
// around a centre; each rings as a decaying sine of 3/r Hz whose pitch
// rises while it sounds. 64 slots in 16 four-lane groups; a silent group
// costs one comparison a sample.

#include <array>
#include <cstddef>
#include <cstdint>

#include "externals/devices/voice/blocks/devices/pland/random_trigger.h"
#include "externals/dsp/uniform_noise.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::pland {

template <typename T> struct BubbleProcess {
    explicit BubbleProcess(float rate) noexcept : sampleRate(rate), samplePeriod(1.0f / rate) {}

    /// Whether any lane still sounds above 0.001.
    bool active() const noexcept { return dsp::anyLane(amplitude > T(0.001f)); }
    T tick() noexcept;
    /// Starts a bubble on one lane unless that lane still sounds above 0.01.
    void startBubble(float radius, float rise, unsigned long lane) noexcept;

    T sampleRate;
    T phase = T(0.0f);
    T increment = T(0.0f);
    T amplitude = T(0.0f);
    T decay = T(0.5f);
    T samplePeriod;
    T frequency = T(100.0f);
    T slope = T(0.0f);
};

class BubbleOscillator {
  public:
    static constexpr std::size_t kGroups = 16;

    explicit BubbleOscillator(float rate) noexcept;

    void setFrequency(float f) noexcept;
    void setRandomness(float x) noexcept { spread = 0.15f + 1.85f * x; }
    /// The rate of bubbles, 0..1: 1.5 to 500 a second, louder when sparse.
    void setMacro1(float x) noexcept;
    float tick() noexcept;
    /// Silences every lane, fires the clock on the next sample and sets the
    /// gain to its target.
    void reset() noexcept;
    void createNewBubble(float rise) noexcept;

    float sampleRate;
    dsp::UniformNoise<float> sizeNoise;
    RandomTrigger<float> clock;
    float centreRadius = 1.0f;
    float spread = 0.0f;
    float gainCurrent = 0.0f, gainTarget = 0.0f, gainStep = 0.0f;
    std::uint64_t gainStepsLeft = 0;
    std::uint64_t gainRampLength;
    std::uint64_t slotIndex = 0;
    std::array<BubbleProcess<dsp::Vec<float, 4>>, kGroups> groups;
};

} // namespace kelmara::blocks::pland
