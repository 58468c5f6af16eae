#pragma once

// The echo's two audio lines and where to read them. Every sample a tape
// speed is recorded and a head sits where the recorded speeds add up to one
// tape length. With repitch the length is 1 and the speed carries the
// gliding delay, so a new time bends the pitch; without it two heads at
// fixed delays take turns, crossfaded over 25 ms, and the speed carries only
// the modulation. The owner reads, then writes one sample per tick.

#include <array>
#include <cstdint>

#include "externals/dsp/delay/delay_line.h"
#include "externals/dsp/delay/pseudo_tape_modulation.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::echo {

template <typename T> class EchoDelayLine {
  public:
    using Pair = dsp::StereoPair<T>;
    using Line = dsp::DelayLine<T, 0>;
    using RepitchHead = PseudoTapeModulation<T, true>;
    using FadeHead = PseudoTapeModulation<T, false>;

    explicit EchoDelayLine(T fs) { setSampleRate(fs); }

    /// Sizes the lines to eight seconds and the histories with them, then
    /// clears and restarts the read model.
    void setSampleRate(T fs);
    /// Silence: four zeros written, nothing older readable.
    void clear() noexcept;
    /// Both read models restart at the current delay times.
    void resetModulation() noexcept;
    /// The sample pair read this tick; o is the base-2 logarithm of each
    /// channel's tape speed.
    Pair tickRead(const Pair &o) noexcept;
    /// Left into the left line, right into the right.
    void write(const Pair &u) noexcept
    {
        lines.left.write(u.left);
        lines.right.write(u.right);
        validCount = validCount + 1 < lineSize ? validCount + 1 : lineSize;
    }

    T sampleRate{};
    Pair delayTimes{T(0.5f), T(0.5f)};
    dsp::StereoPair<Line> lines;
    std::uint64_t lineSize = 0;
    std::uint64_t validCount = 4;
    bool repitch = true;
    RepitchHead repitchHead;
    Pair smoothed;
    T smoothingTime = T(0.4f);
    Pair smoothingCoefficient;
    /// Fixed delays in samples of crossfade slot 0 and slot 1.
    std::array<Pair, 2> headDelays{};
    std::array<FadeHead, 2> fadeHeads;
    float fadePosition = 0;
    float fadeTarget = 0;
    float fadeStep = 0;
    std::uint64_t fadeRemaining = 0;
    std::uint64_t fadeLength = 0;
    std::uint64_t activeSlot = 0;

  private:
    /// The delay of each channel in samples, at least 1.
    Pair delaySamples() const noexcept;
    Pair read(double left, double right) const noexcept;
    Pair tickRepitch(T a, T b) noexcept;
    Pair tickCrossfade(T a, T b) noexcept;
};

} // namespace kelmara::blocks::echo
