#pragma once

// A straight glide of a block's own setting over a given number of
// samples. Blocks read current, then advance: the value used at a sample is
// the one before that sample's step, and the last step lands exactly on
// the target.

#include <cstdint>

namespace kelmara::blocks::pland {

struct LinearRamp {
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    std::uint64_t remaining = 0;

    /// Heads for t over length samples; under 2 samples, or when t is
    /// already the value, it jumps.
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

    /// One sample's step; nothing once the target is reached.
    void advance() noexcept
    {
        if (remaining > 0) {
            --remaining;
            current = target - static_cast<float>(remaining) * step;
        }
    }

    /// Ends the glide at its target.
    void jumpToTarget() noexcept
    {
        current = target;
        remaining = 0;
    }
};

} // namespace kelmara::blocks::pland
