#pragma once

// Lets a voice oscillator run at an internal rate below the host's: the
// generator is called only when a new internal sample is due, the last five
// are kept, and each host sample is read between them by Catmull-Rom
// interpolation, 1 to 2 internal samples behind the newest. At or below the
// internal rate it is a plain pass-through. No latency is reported.

#include <cstddef>

namespace kelmara::blocks::pland::detail {

template <typename T> struct SampleRateLimiter {
    /// internalRate is the owning block's own (at most the host rate).
    SampleRateLimiter(float hostRate, float internalRate) noexcept
    {
        if (hostRate > internalRate) {
            active = true;
            ratio = internalRate / hostRate;
        }
    }

    /// One host sample; generator() advances the block by one internal step.
    template <typename Generator> T tick(Generator &&generator) noexcept
    {
        if (!active)
            return generator();
        const T a = phase;
        const T next = a + ratio;
        phase = next >= T(1.0) ? next - T(1.0) : next;
        // A wrap since the last tick (or the first tick) makes a sample due.
        if (!(a > lastPhase)) {
            if (writeIndex == 0)
                writeIndex = historySize;
            --writeIndex;
            history[writeIndex] = generator();
        }
        lastPhase = a;
        const double d = 2.0 - static_cast<double>(a);
        // d is in (1, 2]: its whole part without a general conversion.
        const std::size_t n = d >= 2.0 ? 2 : 1;
        const auto t = static_cast<T>(d - static_cast<double>(n));
        const T ym1 = at(writeIndex + n - 1);
        const T y0 = at(writeIndex + n);
        const T y1 = at(writeIndex + n + 1);
        const T y2 = at(writeIndex + n + 2);
        const T c1 = T(0.5) * (y1 - ym1);
        const T c3 = T(1.5) * (y0 - y1) + T(0.5) * (y2 - ym1);
        const T c2 = (ym1 + c1) - (y0 + c3);
        return y0 + ((c3 * t + c2) * t + c1) * t;
    }

    /// Back to the state after construction, except the write position.
    void reset() noexcept
    {
        phase = T(0);
        lastPhase = T(1.0);
        for (T &h : history)
            h = T(0);
    }

    T phase = T(0);
    T ratio = T(0);
    T lastPhase = T(1.0);
    T history[5] = {};
    std::size_t historySize = 5;
    std::size_t writeIndex = 0;
    bool active = false;

  private:
    // Slot indices stay below 2 * 5: one subtraction reduces them.
    T at(std::size_t slot) const noexcept { return history[slot >= historySize ? slot - historySize : slot]; }
};

} // namespace kelmara::blocks::pland::detail
