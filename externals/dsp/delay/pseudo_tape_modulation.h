#pragma once

// The tape-like read of the delay and echo devices: instead of jumping when
// the delay time changes, a read head follows the history of tape speeds, so
// a change of delay is heard as a pitch glide. Entries are tape movements per
// sample in 32.32 fixed point (2^32 is one sample of nominal delay).

#include <algorithm>
#include <array>
#include <cstdint>

#include "externals/dsp/delay/delay_line.h"

namespace kelmara::blocks {

/// B is a flag of the owning device; the read-index search is the same for both.
template <typename T, bool B> class PseudoTapeModulation {
  public:
    /// One read head's window over the history, kept by the caller between samples.
    struct ReadState {
        std::uint64_t count = 0; ///< entries spanned by the head
        std::int64_t sum = 0;    ///< their total, 32.32 fixed point
    };

    using History = dsp::DelayLine<long long, 0>;

    /// One per channel; the owner resizes them to the capacity it needs.
    std::array<History, 2> histories{History(2), History(2)};
    std::uint64_t historyCapacity = 2;
    /// Entries written so far, up to the capacity.
    std::uint64_t filledLength = 0;

    /// The fractional index (samples back from the newest element) at which
    /// an audio line of lineLength samples is read for the wanted delay.
    /// The window slides by one entry, then shrinks or grows to the target,
    /// so a steady delay costs a constant amount of work per sample and the
    /// head never spans an unwritten entry.
    double findReadIndex(const T &delay, const History &history, ReadState &state, std::uint64_t lineLength) const
    {
        const auto h = [&history](std::uint64_t k) { return static_cast<std::int64_t>(history.read(k)); };
        std::uint64_t i = state.count;
        std::int64_t s = state.sum + h(0) - h(i);
        const std::int64_t target = static_cast<std::int64_t>(delay * T(4294967296.0)) + h(0) / 2;
        while (i >= 2 && s > target) {
            --i;
            s -= h(i);
        }
        while (i + 1 < filledLength) {
            const std::int64_t next = s + h(i);
            if (next > target)
                break;
            s = next;
            ++i;
        }
        state.count = i;
        state.sum = s;
        const float r =
            static_cast<float>(i) - 1.5f + static_cast<float>(target - s) / static_cast<float>(h(i));
        if (r < 1.0f)
            return 1.0;
        return std::min(static_cast<double>(r), static_cast<double>(lineLength - 3));
    }
};

} // namespace kelmara::blocks
