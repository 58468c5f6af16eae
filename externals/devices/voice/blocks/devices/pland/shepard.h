#pragma once

// The Shepard-tone oscillator: eight parabolic-sine partials one octave
// apart glide together through eight octaves while a trapezoidal window in
// octave space fades them in at its bottom and out at its top. The partials
// are two four-lane groups; per-rotation offsets and multipliers are tables,
// so a tick does no modulo, power or search.

#include "externals/dsp/vec.h"

namespace kelmara::blocks::pland {

class ShepardsPiOscillator {
  public:
    using Lanes = dsp::Vec<float, 4>;

    explicit ShepardsPiOscillator(float rate) noexcept;

    /// Window centre from f (below 20 Hz acts as 20).
    void setFrequency(float f) noexcept;
    /// Glide speed (2r - 1)^3 spans a second: below 0.5 falls, above rises.
    void setRate(float r) noexcept;
    /// Window of 2 to 7.5 octaves.
    void setWidth(float w) noexcept;
    /// Glide and partial phases to 0; increments and window stay.
    void reset() noexcept;
    float tick() noexcept;

    struct PartialGroup {
        Lanes partialPhase{0.0f};
        Lanes partialIncrement{0.0f};
    };

    float sampleRate;
    float movementPhase = 0.0f;
    float movementIncrement = 0.0f;
    float centerOctave = 0.0f;
    PartialGroup groups[2];
    float widthOctaves = 2.0f;
    float lowerEdge = 0.5f;
    float upperEdge = 1.0f;
    // Row i is rotation i, partials 0-3 then 4-7.
    Lanes octaveOffset[8][2] = {};
    Lanes frequencyMultiplier[8][2] = {};

  private:
    // Worked out by the setters, so a tick divides nothing.
    float inverseRate;
    float lowestIncrement; // 20 Hz as a phase step
    float centerFraction = 0.0f;
    float outputGain = 1.1f;
    // Twice octaveOffset, for the window's doubled slopes.
    Lanes doubledOffset[8][2] = {};

    void initializeIndexOffsets() noexcept;
    void placeWindow() noexcept;
};

} // namespace kelmara::blocks::pland
