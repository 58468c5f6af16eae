#pragma once

// The square-fifth oscillator: a band-limited pulse into which two inner
// pulses cut a notch and raise a bump, morphing a square into a square at
// three times the frequency; above half the amount the phase runs three
// times faster and the morph starts again. Derived values are recomputed
// only on the sample after a change.

namespace kelmara::blocks::pland {

class Square5thOscillator {
  public:
    explicit Square5thOscillator(float rate) noexcept;

    void setFrequency(float f) noexcept;
    /// Crossing 0.5 rescales the phase by 3 or 1/3 so the wave stays put.
    void setAmount(float a) noexcept;
    void setWidth(float w) noexcept;
    /// Phase to 0; the range stays.
    void reset() noexcept;
    float tick() noexcept;

    float sampleRate;
    float nyquist;
    float amount = 0.0f;
    float width = 0.0f;
    float morph = 0.0f;
    float gain = 0.0f;
    float offset1 = 0.0f;
    float width1 = 0.0f;
    float offset2 = 0.0f;
    float width2 = 0.0f;
    float multiplier = 1.0f;
    float frequency = 1.0f;
    float mainWidth = 0.5f;
    bool upperRange = false;
    float phase = 0.0f;
    float increment = 0.0f;
    bool dirty = true;

  private:
    void update() noexcept;
};

} // namespace kelmara::blocks::pland
