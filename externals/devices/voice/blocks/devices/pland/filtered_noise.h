#pragma once

// The filtered-noise oscillator: white noise through a low-pass at the
// band's upper edge and a high-pass at its lower edge, the band narrowing
// to one resonant peak at the centre as narrow goes to 1. It runs at the
// host rate.

#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::pland {

class FilteredNoiseOscillator {
  public:
    /// One trapezoidal state-variable section and the mix of its outputs.
    struct Stage {
        float s1 = 0.0f, s2 = 0.0f;
        float gain = 0.0f;
        float damping = 0.0f;
        float lowpassMix = 0.0f, bandpassMix = 0.0f, highpassMix = 0.0f;
        float tick(float x) noexcept;
    };

    explicit FilteredNoiseOscillator(float rate);

    void setFrequency(float f) noexcept
    {
        frequency = f;
        updateFilters();
    }
    /// 0 to 1: the centre two octaves below to two octaves above the frequency.
    void setOffset(float o) noexcept;
    void setNarrow(float n) noexcept
    {
        narrow = n;
        updateFilters();
    }
    /// Noise gain, edges and damping from the three settings.
    void updateFilters() noexcept;
    float tick() noexcept;
    /// Filters silent; the noise runs on.
    void reset() noexcept;

    float sampleRate;
    float level;
    dsp::UniformNoiseBase<unsigned int> noise;
    Stage lowpassStage;
    Stage highpassStage;
    float frequency = 0.0f;
    float frequencyMultiplier = 1.0f;
    float narrow = 0.0f;
    float noiseGain = 1.0f;
};

} // namespace kelmara::blocks::pland
