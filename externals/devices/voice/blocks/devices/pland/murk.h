#pragma once

// The murk filter: a diode clipper in front of a resonant 12 dB low-pass,
// a 6757 Hz low-pass and the sine saturator behind it, whose offset a 5 Hz
// one-pole takes out again. Drive moves three gains, each gliding with a
// 5 ms one-pole.

#include "externals/devices/voice/blocks/filters/diode_clipper.h"
#include "externals/devices/voice/blocks/filters/morph_svf_filter.h"

namespace kelmara::blocks::pland {

class Murk {
  public:
    explicit Murk(float sampleRate) noexcept;

    void setFrequency(float hz) noexcept { filter.setFrequency(hz); }
    void setResonance(float r) noexcept { filter.setResonance(r); }
    /// Input and post-filter gains -15 to +3 dB, output +24 to +10 dB.
    void setDrive(float d) noexcept;
    float tick(const float &input) noexcept;
    /// Signal state to rest, the gains at their targets.
    void reset() noexcept;

    float smoothing;
    float inputGain = 1.0f, inputGainTarget = 1.0f;
    float postFilterGain = 1.0f, postFilterGainTarget = 1.0f;
    float outputGain = 1.0f, outputGainTarget = 1.0f;
    MorphSvfFilter<float> filter;
    DiodeClipper<float> clipper;
    float saturationMix = 1.0f;
    float lowpassGain;
    float dcBlockGain;
    float lowpassS1 = 0.0f, lowpassS2 = 0.0f;
    float dcBlockState;
};

} // namespace kelmara::blocks::pland
