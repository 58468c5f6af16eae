#pragma once

// The small routines every combex reverb shares: the decay gain of a loop,
// the shelving filters, the LFO shapes, the random ramp and the all-pass
// step. The numbers here are part of the sound; the algorithms call these
// and keep no variants of their own.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "externals/dsp/delay/delay_line.h"
#include "externals/dsp/fast_math.h"
#include "externals/dsp/reverb/feedback_delay_network.h"
#include "externals/dsp/reverb/schroeder_allpass.h"
#include "externals/dsp/stereo_pair.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::combex {

using Sample = dsp::StereoPair<float>;

/// The gain per pass that makes a loop of `meanDelay` samples lose 60 dB in
/// `decaySeconds`: 0.001^(L / (T fs)). Exactly 1 while frozen.
inline float decayGain(float meanDelay, float decaySeconds, float rate, bool frozen) noexcept
{
    if (frozen)
        return 1.0f;
    return dsp::fastExp2(meanDelay * -6.9077554f / (decaySeconds * rate) * 1.442695f);
}

/// 2 tan(pi fc / fs), the angle held below Nyquist so the result stays finite.
inline float shelfCoefficient(float cutoff, float rate) noexcept { return dsp::prewarpedCoefficient(cutoff, rate); }

/// A shelf's corner and its gain beyond it (as the coefficients use it).
struct ShelfSetting {
    float cutoff, gain;
};

/// One step of the one-pole shelf: low-pass with coefficient k, then
/// low gLow + high gHigh. T is float, a four-lane Vec or a sample pair.
template <typename T>
T onePoleShelf(const T &k, const T &gLow, const T &gHigh, T &state, const T &x) noexcept
{
    const T low = dsp::onePoleTick(k, state, x);
    return low * gLow + (x - low) * gHigh;
}

/// The damping of the two-pole state-variable shelves: Butterworth.
inline constexpr float kSvfDamping = 1.4142135f;

/// The three outputs of one two-pole state-variable step.
template <typename T> struct SvfOutputs {
    T low, band, high;
};
template <typename T> SvfOutputs<T> svfTick(const T &k, T &s1, T &s2, const T &x) noexcept
{
    const auto o = dsp::stateVariableTick(k, T(kSvfDamping), s1, s2, x);
    return {o.lp, o.bp, x - T(kSvfDamping) * o.bp - o.lp};
}

/// The triangle 1 - |2 - |4 phi - 3||: 0, 1, 0, -1 at the quarter cycles.
template <typename T> T triangle(const T &phase) noexcept
{
    using std::abs;
    return T(1.0f) - abs(T(2.0f) - abs(phase * T(4.0f) - T(3.0f)));
}

/// A phase advanced by inc, wrapped once it reaches 1.
template <typename T> T advancePhase(T phase, T inc) noexcept
{
    phase += inc;
    return phase >= T(1) ? phase - T(1) : phase;
}
template <int N> dsp::Vec<float, N> advancePhase(dsp::Vec<float, N> phase, const dsp::Vec<float, N> &inc) noexcept
{
    phase = phase + inc;
    return phase - dsp::select<float, N>(phase >= dsp::Vec<float, N>(1.0f), dsp::Vec<float, N>(1.0f),
                                         dsp::Vec<float, N>(0.0f));
}

/// Smoothed noise: straight segments between random targets. V is a lane
/// value (a sample pair or a four-lane Vec).
template <typename V> struct RandomRamp {
    V current{};
    V target{};
    V increment{};
    std::uint64_t count = 0;
};

namespace detail {
inline bool allLanesEqual(const dsp::StereoPair<float> &a, const dsp::StereoPair<float> &b) noexcept { return a == b; }
inline bool allLanesEqual(const dsp::StereoPair<double> &a, const dsp::StereoPair<double> &b) noexcept
{
    return a.left == b.left && a.right == b.right;
}
inline bool allLanesEqual(const dsp::Vec<float, 4> &a, const dsp::Vec<float, 4> &b) noexcept
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}
} // namespace detail

/// One sample of the ramp: yields, then advances. With the count at 0 a
/// new target comes from draw(); a segment below 2 samples, or a target equal
/// to the current value, is taken at once.
template <typename V, typename Lane, typename Draw>
V randomRampTick(RandomRamp<V> &ramp, std::uint64_t segment, Draw &&draw) noexcept
{
    if (ramp.count == 0) {
        ramp.target = draw();
        if (segment < 2 || detail::allLanesEqual(ramp.target, ramp.current)) {
            ramp.current = ramp.target;
            return ramp.target;
        }
        ramp.increment = (ramp.target - ramp.current) / V(static_cast<Lane>(segment - 1));
        ramp.count = segment - 1;
    }
    const V out = ramp.current;
    const std::uint64_t c = ramp.count;
    ramp.count = c - 1;
    ramp.current = ramp.target - V(static_cast<Lane>(c - 1)) * ramp.increment;
    return out;
}

/// One Schroeder all-pass step with the line read at `position` (a delay of
/// position + 1 samples): w = x - c v is written, c w + v comes out.
template <typename T> T allpassStep(dsp::SchroederAllpass<T> &allpass, double position, const T &x) noexcept
{
    const T v = dsp::hermiteRead(allpass.line, allpass.line.size(), position);
    const T w = x - allpass.gain * v;
    allpass.line.write(w);
    return allpass.gain * w + v;
}

namespace detail {

/// The longest delay a pair of networks holds: the largest allocated line
/// length minus 1.
template <int N>
std::uint64_t computeZezFdnTime(const dsp::StereoPair<FeedbackDelayNetwork<float, N>> &networks) noexcept
{
    std::uint64_t longest = 0;
    for (const auto *net : {&networks.left, &networks.right})
        for (const auto &line : net->lines)
            longest = std::max(longest, line.size() - 1);
    return longest;
}

} // namespace detail

} // namespace kelmara::blocks::combex
