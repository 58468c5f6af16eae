#pragma once

// Hop counters of the spectral stages: a periodic one that runs its
// callback every period-th tick, and a one-shot that runs it once.

#include <cstddef>

#include "externals/dsp/function.h"

namespace kelmara::blocks {

class CountdownTrigger {
  public:
    static void SNoOp() noexcept {}

    /// The first callback runs on the period-th tick.
    explicit CountdownTrigger(std::size_t period) noexcept : period(period), remaining(period) {}

    void tick()
    {
        if (remaining-- == 1) {
            callback();
            remaining = period;
        }
    }

    dsp::Function<void(), 8> callback = &SNoOp;
    std::size_t period;
    std::size_t remaining;
};

class OneShotCountdownTrigger {
  public:
    static void SNoOp() noexcept {}

    /// The callback runs on the count-th tick from now; 0 disarms.
    void arm(std::size_t count) noexcept { remaining = count; }

    void tick()
    {
        if (remaining > 1) {
            --remaining;
        } else if (remaining == 1) {
            remaining = 0;
            callback();
        }
    }

    dsp::Function<void(), 8> callback = &SNoOp;
    std::size_t remaining = 0;
};

} // namespace kelmara::blocks
