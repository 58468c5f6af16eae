#pragma once

// A low-frequency oscillator of ten shapes with a left and a right value per
// sample: the right channel leads by a stereo offset or runs at its own rate
// (spin), the phase can be skewed, and two shapes are random (sample and
// hold, and linear steps between random values) drawn once per cycle.
// The float instance draws 32-bit noise and its owner writes the fields;
// the double one draws 64-bit noise and is driven through its setters.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <type_traits>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/stereo_pair.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks {

namespace detail {

/// A triangle over one cycle: 0 at 0, 1 at 0.25, 0 at 0.5, -1 at 0.75.
template <typename T> T lfoTriangle(T x) noexcept { return T(1) - std::fabs(T(2) - std::fabs(T(4) * x - T(3))); }

/// The samples between two random values: sample rate over rate, with NaN,
/// values below 2 (a rate of 0 or below included) and values from 2^63 on
/// counted as fewer than 2, so the value jumps.
inline std::size_t smoothRandomSamples(float sampleRate, float rate) noexcept
{
    const float n = sampleRate / rate;
    return n >= 2.0f && n < 0x1p63f ? static_cast<std::size_t>(n) : 0;
}

/// The double form: the whole samples of a cycle, 2^63 at most (a rate of
/// 0 included); NaN and negative quotients jump.
inline std::size_t smoothRandomSamples(double sampleRate, double rate) noexcept
{
    const double n = sampleRate / rate;
    if (!(n >= 0.0))
        return 0;
    return n < 0x1p63 ? static_cast<std::size_t>(n) : std::size_t{1} << 63;
}

} // namespace detail

/// The shapes, in the order of `StereoLfo::shape`.
enum class StereoLfoWaveform : std::int32_t {
    sine,
    triangle,
    analogTriangle,
    triangle8Steps,
    triangle16Steps,
    sawUp,
    sawDown,
    square,
    random,
    randomSampleAndHold
};

template <typename T> class StereoLfo {
  public:
    using Pair = dsp::StereoPair<T>;

    StereoLfo() requires std::is_same_v<T, float> = default;

    /// The double LFO at a rate: 1 Hz, the right channel half a cycle
    /// ahead, the analog triangle's coefficient for a time constant of
    /// 1/(2 pi 0.1) s, reset.
    explicit StereoLfo(float rate) noexcept requires std::is_same_v<T, double>
        : sampleRate(rate), stereoOffset(T(0.5)),
          squareCoefficient(dsp::onePoleCoefficient(1.5915494309189535, T(rate)))
    {
        updateRate();
        reset();
    }

    /// Restarts both phases (the right one at the stereo offset, unless
    /// spinning) and draws new random values. The first tick counts as a wrap.
    void reset() noexcept
    {
        phase = Pair(T(0));
        updateRate();
        previousShapedPhase = Pair(T(1));
        squareState = Pair(T(0));
        sampleAndHold.left = noise.tick();
        sampleAndHold.right = noise.tick();
        smoothCurrent = Pair(noise.tick());
        smoothTarget = smoothCurrent;
        smoothStep = Pair(T(0));
        smoothRemaining = 0;
        smoothLength = 0;
    }

    /// The increments from the rate and spin. Unless spinning at a positive
    /// factor the right phase is the left one shifted by the stereo offset
    /// (0 with spin on), both wrapped once.
    void updateRate() noexcept
    {
        const T base = rate / sampleRate;
        if (spinEnabled && spinAmount > T(0)) {
            increment = Pair(rate, rate * (T(1) + spinAmount)) / Pair(sampleRate);
            return;
        }
        increment = Pair(base);
        phase.left = wrap(phase.left);
        phase.right = wrap(phase.left + (spinEnabled ? T(0) : stereoOffset));
    }

    // The settings; those that move the rate or the phases update the rate.
    void setFrequency(T hz) noexcept
    {
        rate = hz;
        updateRate();
    }
    void setPhase(T cycles) noexcept
    {
        phase = Pair(cycles);
        updateRate();
    }
    void setStereoPhase(T degrees) noexcept
    {
        stereoOffset = degrees * T(0.002777777777777778);
        updateRate();
    }
    void setShape(long index) noexcept { shape = static_cast<std::int32_t>(index); }
    void setWarp(T amount) noexcept { skew = amount; }
    void setSpinEnabled(bool on) noexcept
    {
        spinEnabled = on;
        updateRate();
    }
    void setSpin(T factor) noexcept
    {
        spinAmount = factor;
        updateRate();
    }

    /// One sample: left and right in [-1, 1].
    Pair tick() noexcept
    {
        const Pair p = phase;
        phase += increment;
        phase.left = wrap(phase.left);
        phase.right = wrap(phase.right);
        const Pair f = {frac(p.left + phaseOffset), frac(p.right + phaseOffset)};
        const bool wrapped = f.left < previousShapedPhase.left;
        previousShapedPhase = f;

        switch (shape) {
        case 8:
            return smoothRandom(wrapped);
        case 9:
            if (wrapped) {
                sampleAndHold.left = noise.tick();
                sampleAndHold.right = noise.tick();
            }
            return blend(sampleAndHold);
        default:
            return {shaped(skewed(f.left), squareState.left), shaped(skewed(f.right), squareState.right)};
        }
    }

    T sampleRate = T(44100);
    Pair phase = Pair(T(0));     // cycles, 0 to 1
    Pair increment = Pair(T(0)); // cycles per sample
    T rate = T(1);               // Hz
    Pair previousShapedPhase = Pair(T(1));
    T stereoOffset = T(0); // cycles the right channel leads; the random shapes' correlation
    T phaseOffset = T(0);  // cycles, both channels
    bool spinEnabled = false;
    T spinAmount = T(0);
    std::int32_t shape = 0;
    T skew = T(0); // -1 to 1
    Pair squareState = Pair(T(0));
    T squareCoefficient = T(1);
    dsp::UniformNoise<T> noise;
    Pair sampleAndHold = Pair(T(0));
    Pair smoothCurrent = Pair(T(0));
    Pair smoothTarget = Pair(T(0));
    Pair smoothStep = Pair(T(0));
    std::size_t smoothRemaining = 0;
    std::size_t smoothLength = 0;

  private:
    static T frac(T x) noexcept { return x - std::floor(x); }
    static T wrap(T x) noexcept { return x >= T(1) ? x - T(1) : x; }

    T skewed(T f) const noexcept
    {
        if (skew > T(0)) {
            const T a = f - T(1), a2 = a * a, a4 = a2 * a2;
            return ((T(1) - skew) * f - skew * (a4 * a4 - T(1))) * T(0.999);
        }
        if (skew < T(0)) {
            const T s = -skew, f2 = f * f, f4 = f2 * f2;
            return (T(1) - s) * f + s * (f4 * f4);
        }
        return f;
    }

    T shaped(T l, T &square) const noexcept
    {
        using detail::lfoTriangle;
        switch (shape) {
        case 0:
            return dsp::sineApprox(std::numbers::pi_v<T> / T(2) * lfoTriangle(l));
        case 1:
            return lfoTriangle(l);
        case 2:
            square = (T(1) - squareCoefficient) * square + (l < T(0.5) ? squareCoefficient : -squareCoefficient);
            return square;
        case 3:
            return lfoTriangle(T(0.999) * std::floor(T(8) * l + T(0.5)) / T(8));
        case 4:
            return lfoTriangle(T(0.999) * std::floor(T(16) * l + T(0.5)) / T(16));
        case 5:
            return T(2) * (l < T(0.5) ? l : l - T(1));
        case 6:
            return T(-2) * (l < T(0.5) ? l : l - T(1));
        case 7:
            return l < T(0.5) ? T(1) : T(-1);
        default:
            return T(0);
        }
    }

    // Right = tri(0.25 + offset) left + tri(offset) right: offset 0 gives
    // equal channels, 0.25 independent ones, 0.5 inverted ones.
    Pair blend(const Pair &v) const noexcept
    {
        using detail::lfoTriangle;
        return {v.left, lfoTriangle(T(0.25) + stereoOffset) * v.left + lfoTriangle(stereoOffset) * v.right};
    }

    // The value before this sample's update: a draw shows one tick later.
    Pair smoothRandom(bool wrapped) noexcept
    {
        const Pair out = blend(smoothCurrent);
        if (wrapped) {
            const Pair drawn{noise.tick(), noise.tick()};
            const std::size_t n = detail::smoothRandomSamples(sampleRate, rate);
            smoothLength = n;
            if (n < 2 || drawn == smoothCurrent) {
                smoothCurrent = smoothTarget = drawn;
                smoothRemaining = 0;
                // The double shows a jump at once, the float a tick later.
                if constexpr (std::is_same_v<T, double>)
                    return blend(drawn);
            } else {
                smoothTarget = drawn;
                smoothStep = (drawn - smoothCurrent) / Pair(static_cast<T>(n - 1));
                smoothRemaining = n - 2;
                smoothCurrent = smoothTarget - Pair(static_cast<T>(smoothRemaining)) * smoothStep;
            }
        } else if (smoothRemaining > 0) {
            --smoothRemaining;
            smoothCurrent = smoothTarget - Pair(static_cast<T>(smoothRemaining)) * smoothStep;
        }
        return out;
    }
};

} // namespace kelmara::blocks
