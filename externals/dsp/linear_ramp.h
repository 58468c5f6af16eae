#pragma once

// A straight ramp of a set number of samples whose last step lands exactly
// on its target.

#include <cstdint>

namespace kelmara::dsp {

struct LinearRamp {
    float current = 0;
    float target = 0;
    float step = 0;
    std::uint64_t remaining = 0;
    std::uint64_t length = 0;
};

/// Aims at t over the ramp's length; a length below 2, or t already there, jumps.
inline void linearRampStart(LinearRamp &r, float t) noexcept
{
    r.target = t;
    if (r.length < 2 || t == r.current) {
        r.current = t;
        r.remaining = 0;
        return;
    }
    r.remaining = r.length - 1;
    r.step = (t - r.current) / static_cast<float>(r.remaining);
}

/// Steps once towards the target.
inline void linearRampAdvance(LinearRamp &r) noexcept
{
    if (r.remaining > 0) {
        --r.remaining;
        r.current = r.target - static_cast<float>(r.remaining) * r.step;
    }
}

} // namespace kelmara::dsp
