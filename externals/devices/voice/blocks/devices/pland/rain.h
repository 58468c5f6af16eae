#pragma once

// Rain and wind: eight Poisson drop clocks (two four-lane groups) each
// striking its own resonant band-pass, tuned around the frequency with a
// random offset of the coefficient, and pink noise swayed at 0.1 Hz
// through a band-pass at half the frequency.

#include <array>
#include <cstdint>

#include "externals/devices/voice/blocks/devices/pland/random_trigger.h"
#include "externals/dsp/uniform_noise.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::pland {

class RainOscillator {
  public:
    using V = dsp::Vec<float, 4>;

    struct DropGroup {
        explicit DropGroup(float rate) noexcept : trigger(rate)
        {
            trigger.setLow(V(4.0f));
            trigger.setHigh(V(12.0f));
        }
        RandomTrigger<V> trigger;
        V s1 = V(0.0f), s2 = V(0.0f);
        V damping = V(1.0f);
        V coefficient = V(1.0f);
    };

    explicit RainOscillator(float rate) noexcept;

    void setFrequency(float f) noexcept;
    void setResonance(float r) noexcept;
    /// 0.1 + 9.9 d^2 drops a second in each of the eight lanes.
    void setDensity(float d) noexcept;
    float tick() noexcept;
    float tickWind() noexcept;
    /// Clears every filter and returns the sway to its start.
    void reset() noexcept;

    float sampleRate;
    V lowestCoefficient;
    V highestCoefficient;
    std::array<DropGroup, 2> drops;
    float pinkRows[16] = {};
    dsp::UniformNoise<float> windNoise;
    std::uint16_t pinkCounter = 0;
    float pinkSum = 0.0f;
    float windS1 = 0.0f, windS2 = 0.0f;
    float swayX = 1.0f, swayY = 0.0f;
    float swayCoefficient;
    float windDamping = 1.0f;
    float windCoefficient = 0.0f;
    dsp::UniformNoise<V> detuneNoise;
};

} // namespace kelmara::blocks::pland
