#pragma once

// The dual basic-shapes oscillator: two oscillators crossfading through the
// basic shape set together, the second detuned up to an octave, or at no
// detune pulled into phase with the first; each fades out between an eighth
// and a quarter of the rate. It runs at the host rate.

#include <cstdint>

#include "externals/devices/voice/blocks/devices/pland/basic_shape_set.h"
#include "externals/devices/voice/blocks/devices/pland/linear_ramp.h"

namespace kelmara::blocks::pland {

class DualBasicShapesOscillator {
  public:
    explicit DualBasicShapesOscillator(float rate) noexcept;

    void setFrequency(float f) noexcept;
    /// 0 to 1 for sine, triangle, saw and square, glided over N - 1 samples.
    void setShape(float s) noexcept { shape.setTarget(3.0f * s, shapeRampLength); }
    /// 0 to 1: oscillator 2 up to an octave above oscillator 1.
    void setDetune(float d) noexcept { detune = d; }
    float tick() noexcept;
    /// Oscillator 2's increment and level from the detune.
    void updateOsc2() noexcept;
    /// Phases to 0 and the shape at its target.
    void reset() noexcept;

    float sampleRate;
    std::uint64_t shapeRampLength;
    basic_shapes::Shape shapes[4];
    float phase1 = 0.0f, increment1 = 0.0f;
    float phase2 = 0.0f, increment2 = 0.0f;
    LinearRamp shape;
    basic_shapes::Crossfade crossfade;
    float detune = 0.0f;
    float phaseChase = 0.0f;
    float level1 = 0.0f, level2 = 0.0f;
    float frequency = 0.0f;
};

} // namespace kelmara::blocks::pland
