#pragma once

// Per-lane values that move to a target in even steps (pressure, slide,
// velocity).

#include <cmath>

#include "externals/devices/veltra/types.h"

namespace kelmara::blocks::veltra {

struct VeltraRampedVector {
    Vec4 value{0.0f}; // what readers use
    Vec4 target{0.0f};
    Vec4 increment{0.0f};
    Vec4 remaining{0.0f}; // steps left
    dsp::Vec<unsigned int, 4> length{0u};

    /// A ramp of steps values ending at target: there after steps - 1 advances.
    void rampToAtIndex(unsigned long lane, float to, unsigned int steps) noexcept
    {
        const int l = static_cast<int>(lane);
        target.loadAtIndex(to, l);
        length.loadAtIndex(steps, l);
        const float from = value[l];
        if (steps != 0 && (from != to || std::isnan(from) || std::isnan(to))) {
            const float n = static_cast<float>(steps - 1);
            remaining.loadAtIndex(n, l);
            increment.loadAtIndex((to - from) / n, l);
        } else {
            value.loadAtIndex(to, l);
            remaining.loadAtIndex(0.0f, l);
        }
    }

    void setValueAtIndex(unsigned long lane, float v) noexcept
    {
        const int l = static_cast<int>(lane);
        value.loadAtIndex(v, l);
        target.loadAtIndex(v, l);
        remaining.loadAtIndex(0.0f, l);
        length.loadAtIndex(0u, l);
    }

    /// One step of every lane.
    void advance() noexcept
    {
        const Mask4 done = remaining == 0.0f;
        remaining = pick(done, Vec4(0.0f), remaining - 1.0f);
        value = pick(done, target, target - remaining * increment);
    }
};

} // namespace kelmara::blocks::veltra
