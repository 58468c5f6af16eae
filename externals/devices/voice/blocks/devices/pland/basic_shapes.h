#pragma once

// The basic-shapes oscillator: one oscillator crossfading through the basic
// shape set, each shape bent by one effect amount: sine and triangle
// wavefolded, a second saw mixed in half a cycle on at full effect, the
// square narrowed to a pulse with its mean removed. It runs at the host
// rate, its pitch held at a quarter of it.

#include <cstddef>
#include <cstdint>

#include "externals/devices/voice/blocks/devices/pland/basic_shape_set.h"
#include "externals/devices/voice/blocks/devices/pland/linear_ramp.h"

namespace kelmara::blocks::pland {

class BasicShapesOscillator {
  public:
    explicit BasicShapesOscillator(float rate) noexcept;

    void setFrequency(float f) noexcept;
    void setShape(float s) noexcept { shape.setTarget(3.0f * s, shapeRampLength); }
    /// Fold gain, offset and effect glide; the pulse width follows at once.
    void setEffect(float e) noexcept;
    float tick() noexcept;
    /// One sample of shape k bent by the present effect.
    float selectFadingOscillator(std::size_t k, const float &p, const float &dt) const noexcept;
    /// Phase to 0 and every glide at its target.
    void reset() noexcept;

    float sampleRate;
    std::uint64_t shapeRampLength;
    float phase = 0.0f, increment = 0.0f;
    LinearRamp shape;
    basic_shapes::Crossfade crossfade;
    LinearRamp effectAmount;
    LinearRamp foldGain{1.0f, 1.0f};
    LinearRamp foldOffset{0.9689537f, 0.9689537f};
    float pulseWidth = 0.5f;
};

} // namespace kelmara::blocks::pland
