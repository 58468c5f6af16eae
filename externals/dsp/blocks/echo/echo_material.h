#pragma once

// The echo's looped material: five noise tables added to its input and four
// wobble curves added to its tape speed, each played as a loop with the
// four-point read, two neighbouring tables morphed at equal power.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "externals/dsp/delay/delay_line.h"

namespace kelmara::blocks::echo {

/// Entries of each noise table and of each wobble curve.
inline constexpr std::size_t noiseLength = 88200;
inline constexpr std::size_t wobbleLength = 384;

/// The tables, made once when the library is loaded, from fixed seeds.
const std::vector<float> &noiseTable(std::size_t i); ///< i 0 to 4
const std::vector<float> &wobbleTable(std::size_t i); ///< i 0 to 3

/// Sign changes of a curve read as a loop (a zero counts as positive).
std::size_t loopZeroCrossings(const std::vector<float> &x);

namespace EchoBufferPlayer {

/// One table as a loop, with a guard entry before and two after, so the
/// four-point read of any entry needs no wrap.
struct Buffer {
    std::vector<float> samples;
    std::uint64_t length;
    double sampleRate;

    Buffer(std::vector<float> x, float rate);
};

} // namespace EchoBufferPlayer

template <std::size_t N> class EchoMorphableBufferPlayer {
  public:
    struct Slot {
        const EchoBufferPlayer::Buffer *buffer = nullptr;
        double position = 0;
        double increment = 1;
        double sampleRate = 0;
    };

    explicit EchoMorphableBufferPlayer(double rate) noexcept
    {
        for (Slot &s : slots)
            s.sampleRate = rate;
    }

    /// The morph of slots index and index + 1, then slot index + 1 alone.
    /// Only those two advance; a slot with no buffer plays silence.
    std::array<float, 2> tick() noexcept
    {
        const float y0 = step(slots[index]);
        const float y1 = step(slots[index + 1]);
        return {weights[0] * y0 + weights[1] * y1, weights[1] * y1};
    }

    /// Every slot back to the loop's start.
    void rewind() noexcept
    {
        for (Slot &s : slots)
            s.position = 0;
    }

    std::array<Slot, N> slots{};
    std::uint64_t index = 0;
    std::array<float, 2> weights{1, 0};

  private:
    static float step(Slot &s) noexcept
    {
        if (!s.buffer)
            return 0;
        const auto i = static_cast<std::uint64_t>(s.position);
        const float *x = s.buffer->samples.data() + i;
        const auto fr = static_cast<float>(s.position - static_cast<double>(i));
        const float y = dsp::hermiteCubic(x[0], x[1], x[2], x[3], fr);
        s.position += s.increment;
        const auto n = static_cast<double>(s.buffer->length);
        if (s.position >= n)
            s.position -= n;
        return y;
    }
};

} // namespace kelmara::blocks::echo
