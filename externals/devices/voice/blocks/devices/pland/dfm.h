#pragma once

// The DFM filter device's block: frequency, resonance and pregain as set,
// the coefficients recomputed at the next sample after any change.

#include "externals/devices/voice/blocks/filters/dfm1_zd.h"

namespace kelmara::blocks::pland {

class PlandDfm {
  public:
    explicit PlandDfm(float sampleRate) noexcept : filter(sampleRate) {}

    void setFrequency(float hz) noexcept
    {
        frequency = hz;
        coefficientsDirty = true;
    }
    void setResonance(float r) noexcept
    {
        resonance = r * 0.99f;
        coefficientsDirty = true;
    }
    /// 0 to 1 for 0 to 24 dB of input gain.
    void setPregain(float v) noexcept;
    void reset() noexcept
    {
        filter.reset();
        coefficientsDirty = true;
    }
    float tick(float in) noexcept
    {
        if (coefficientsDirty) {
            filter.setCoefficients(frequency, resonance);
            filter.drive = pregainGain * 0.6666667f;
            coefficientsDirty = false;
        }
        return filter.tick(in);
    }

    float frequency = 0.0f;
    float resonance = 0.0f;
    float pregainGain = 0.0f;
    bool coefficientsDirty = true;
    entity::DFM1_ZD<float, false> filter;
};

} // namespace kelmara::blocks::pland
