#pragma once

// The tape-like read of the delay and echo devices: instead of jumping when
// the delay time changes, a read head follows the history of tape speeds, so
// a change of delay is heard as a pitch glide. Entries are tape movements per
// sample in 32.32 fixed point (2^32 is one sample of nominal delay).

#include <algorithm>
#include <array>
#include <cstddef>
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
    /// The left and right read heads of a device that keeps them here.
    std::array<ReadState, 2> readStates{};

    /// Sizes both histories to n entries; the capacity follows.
    void setCapacity(std::uint64_t n)
    {
        for (History &h : histories)
            h.resize(n);
        historyCapacity = n;
    }

    /// The speed of a smoothed delay of d samples at a modulation rate, 32.32.
    static std::int64_t speedOf(const T &rate, const T &d) noexcept
    {
        return static_cast<std::int64_t>(rate / d * T(4294967296.0));
    }

    /// Starts over at steady delays: two entries of each channel's speed and
    /// a head spanning the newest one.
    void reset(const T &left, const T &right)
    {
        filledLength = 2;
        const T targets[2] = {left, right};
        for (std::size_t c = 0; c < 2; ++c) {
            const std::int64_t s = speedOf(T(1), targets[c]);
            readStates[c] = {1, s};
            histories[c].write(s);
            histories[c].write(s);
        }
    }

    /// Records one sample's speeds and returns both read offsets; d is each
    /// channel's smoothed delay, limit the highest offset the audio may use.
    std::array<double, 2> advance(const T (&d)[2], const T (&rate)[2], std::uint64_t limit)
    {
        filledLength = std::min(filledLength + 1, historyCapacity);
        std::array<double, 2> offsets{};
        for (std::size_t c = 0; c < 2; ++c) {
            histories[c].write(speedOf(rate[c], d[c]));
            offsets[c] = findReadIndex(T(1), histories[c], readStates[c], limit) + 1.0;
        }
        return offsets;
    }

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
