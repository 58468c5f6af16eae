#pragma once

// The tarp oscillator: one kick voice at the host rate, its tone setting
// resonance, drive, noise, sweep depth and curve together, and a trigger
// that restarts the sweep, the phase and the noise filter.

#include "externals/devices/voice/blocks/devices/pland/kick_oscillator.h"

namespace kelmara::blocks::pland {

class TarpOscillator {
  public:
    explicit TarpOscillator(float rate) noexcept : kick(rate), sampleRate(rate) {}

    void setFrequency(float f) noexcept;
    void setTone(float t) noexcept;
    /// 0 a one-sample sweep, 1 one of 0.75 s; used from the next trigger.
    void setDecay(int index) noexcept;
    /// The trigger.
    void reset() noexcept { kick.trigger(); }
    float tick() noexcept { return 1.4f * kick.tick(); }

    detail::KickOscillator kick;
    float sampleRate;
};

} // namespace kelmara::blocks::pland
