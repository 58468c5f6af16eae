#pragma once

// Two band-limited squares hard-synced to an unheard master phase: each
// runs faster than the master by its own offset and restarts when the
// master wraps. Increments are recomputed every sample from three stored
// settings, so a setter only writes its field.

namespace kelmara::blocks::pland {

class SquareSyncOscillator {
  public:
    explicit SquareSyncOscillator(float rate) noexcept;

    void setFrequency(float f) noexcept;
    /// Square 1's offset v^2 / 2000 Hz (square 2 has it too).
    void setFirst(double v) noexcept;
    /// Square 2's own offset, likewise.
    void setSecond(double v) noexcept;
    /// Phases and previous phases 0, sync phases 1.
    void reset() noexcept;
    float tick() noexcept;

    float sampleRate;
    // MIDI note 127, or half the rate when that is lower.
    float zezIncrement;
    float fundamentalIncrement = 0.0f;
    float extraIncrement1 = 0.0f;
    float extraIncrement2 = 0.0f;
    float masterPhase = 0.0f;
    float phase1 = 0.0f;
    float phase2 = 0.0f;
    float previousPhase1 = 0.0f;
    float previousPhase2 = 0.0f;
    float syncPhase1 = 1.0f;
    float syncPhase2 = 1.0f;
};

} // namespace kelmara::blocks::pland
