#pragma once

// A block's own straight glide towards a setting: a new target restarts it
// from where it stands, and its last step lands exactly on the target.
// Blocks read `current` before advancing, so a sample uses the value from
// before its step.

#include <cstdint>

namespace kelmara::blocks::pland {

struct LinearRamp {
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    std::uint64_t remaining = 0;

    /// Heads for t in length - 1 steps; a length below 2, or a target equal
    /// to the present value, jumps there at once.
    void setTarget(float t, std::uint64_t length) noexcept
    {
        target = t;
        if (length < 2 || t == current) {
            current = t;
            remaining = 0;
            return;
        }
        remaining = length - 1;
        step = (t - current) / static_cast<float>(remaining);
    }

    /// One step; returns whether one was taken.
    bool advance() noexcept
    {
        if (remaining == 0)
            return false;
        --remaining;
        current = target - static_cast<float>(remaining) * step;
        return true;
    }

    /// Ends the glide at its target.
    void finish() noexcept
    {
        current = target;
        remaining = 0;
    }

    bool running() const noexcept { return remaining > 0; }
};

} // namespace kelmara::blocks::pland
