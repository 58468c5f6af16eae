/*
 * Computes one stereo sample of the delay from state the Delay object keeps between calls. A tick
 * reads both lines at offsets set by the chosen smoothing mode, then writes input plus feedback,
 * then mixes input and echo. Because the read comes before the write, the current input reaches
 * the output only through the dry path. The interpolators, the mask and the band-pass hold nothing
 * themselves; the tick passes their state in. Both lines must have the same size, since the limits
 * are taken from the left one.
 */
#pragma once

// The per-sample routines of the delay block: oscillator, filter modulation,
// the read of the transition mode, freeze, the write through the band-pass,
// and the dry/wet output. Included by the block's source only, where the
// table instantiates every combination.

#include <algorithm>
#include <cmath>

#include "externals/dsp/blocks/delay/delay.h"
#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::delay::detail {

// Offsets count back from the newest sample and must not be negative, as the index is unsigned. An
// offset of 479.25 mixes three quarters of sample 479 with one quarter of sample 480.
inline float linearRead(const Delay::Line &line, double p) noexcept
{
    const auto i = static_cast<std::uint64_t>(p);
    const auto f = static_cast<float>(p - static_cast<double>(i));
    const float a = line.read(i);
    const float b = line.read(i + 1);
    return a + f * (b - a);
}

template <InterpolationQuality q> float readAt(const Delay::Line &line, double p) noexcept
{
    if constexpr (q == InterpolationQuality::cubic)
        return dsp::hermiteRead(line, line.size(), p);
    else
        return linearRead(line, p);
}

/// Reads at or beyond the written samples are silent.
inline float masked(float v, double p, std::uint64_t valid) noexcept
{
    return p >= static_cast<double>(valid) ? 0.0f : v;
}

/// Trapezoidal low-pass at the upper edge, then high-pass at the lower edge,
/// both with Butterworth damping; s holds [stage][state] of one channel.
inline float bandPass(float x, float gl, float gh, float &s1, float &s2, float &t1, float &t2) noexcept
{
    constexpr float k = 1.41421354f;
    // The implicit filter loop is solved in closed form from the old states: u and v are half the
    // steps of s1 and s2, which is why each is added twice.
    const float a = gh / (1.0f + gh * (gh + k));
    const float u = a * (x - s2 - (gh + k) * s1);
    const float v = a * (gh * (x - s2) + s1);
    const float lp = s2 + v;
    s1 += 2.0f * u;
    s2 += 2.0f * v;
    const float a2 = gl / (1.0f + gl * (gl + k));
    const float u2 = a2 * (lp - t2 - (gl + k) * t1);
    const float v2 = a2 * (gl * (lp - t2) + t1);
    // The high-pass is lp minus its damped band part and its low part. It needs t1 and t2 as they
    // were, so their updates come after it.
    const float y = lp - k * (u2 + t1) - (v2 + t2);
    t1 += 2.0f * u2;
    t2 += 2.0f * v2;
    return y;
}

} // namespace kelmara::blocks::delay::detail

namespace kelmara::blocks::delay {

template <InterpolationQuality q, bool filterModulation, bool timeModulation, SmoothingMode mode, bool eco,
          bool pingPong, bool filter>
Pair Delay::tickInternal(const Pair &in) noexcept
{
    const float p = oscillatorPhase;
    // One subtraction wraps the phase into 0 to 1 as long as the increment does not exceed 1.
    const float advanced = p + oscillatorIncrement;
    oscillatorPhase = advanced >= 1.0f ? advanced - 1.0f : advanced;
    // Triangle from the phase before the step: 0 at p = 0, 1 at 0.25, 0 at 0.5 and -1 at 0.75.
    const float tri = 1.0f - std::fabs(2.0f - std::fabs(4.0f * p - 3.0f));

    if constexpr (filterModulation)
        computeEdgeCoefficients(dsp::fastExp2(2.0f * tri * filterModulationAmount));

    // Largest offset allowed: the linear read also touches hi + 1, which is still inside the line.
    const float hi = static_cast<float>(lines.left.size() - 3);
    Pair d;
    if constexpr (mode == SmoothingMode::repitch) {
        const float m = timeModulation ? dsp::fastExp2(tri * timeModulationAmount) : 1.0f;
        const Pair targets{targetOffset(delayTimes.left), targetOffset(delayTimes.right)};
        if constexpr (eco) {
            // Two one-pole stages in series, the second fed by the first one's new value. From
            // rest with a = 0.5 and m * t = 100, s1 becomes 50 and s2 25. Modulation scales the
            // target, so it is smoothed too.
            const auto follow = [m](float &s1, float &s2, float a, float t) {
                s1 = s1 * (1.0f - a) + a * (m * t);
                s2 = s2 * (1.0f - a) + a * s1;
            };
            follow(followerStage1.left, followerStage2.left, followerCoefficient.left, targets.left);
            follow(followerStage1.right, followerStage2.right, followerCoefficient.right, targets.right);
            const double pl = std::min(hi, followerStage2.left), pr = std::min(hi, followerStage2.right);
            d = {detail::masked(detail::readAt<q>(lines.left, pl), pl, validSamples),
                 detail::masked(detail::readAt<q>(lines.right, pr), pr, validSamples)};
        } else {
            const dsp::StereoPair<double> at = computeDelayIndexesRepitchMode(targets, Pair{m, m});
            d = {detail::masked(detail::readAt<q>(lines.left, at.left), at.left, validSamples),
                 detail::masked(detail::readAt<q>(lines.right, at.right), at.right, validSamples)};
        }
    } else if constexpr (mode == SmoothingMode::fade) {
        float x;
        // Both taps stay where they are while a fade runs; new delay times wait for its end.
        if (fadeRamp.remaining > 0) {
            x = fadeRamp.current;
        } else {
            const float m = timeModulation ? dsp::fastExp2(tri * timeModulationAmount) : 1.0f;
            // The finished ramp rests on the old tap, so the other one carries no weight and can
            // be moved without a click.
            activeTap ^= 1u;
            const auto offset = [&](float t) {
                // The line has not yet taken this tick's sample, so a delay of 480 samples is
                // found at offset 479.
                return static_cast<double>(std::clamp(sampleRate * (m * t) - 1.0f, 1.0f, hi));
            };
            dsp::StereoPair<double> &tap = activeTap == 0 ? fadeTapA : fadeTapB;
            tap = {offset(delayTimes.left), offset(delayTimes.right)};
            x = fadeRamp.current;
            linearRampSetTarget(fadeRamp, static_cast<float>(activeTap), sampleRate);
            // A ramp without length is already over, so the new tap takes effect in this very
            // sample.
            if (fadeRamp.remaining == 0)
                x = fadeRamp.target;
        }
        linearRampAdvance(fadeRamp);
        const auto blend = [&](const Line &line, double a, double b) {
            const float va = detail::readAt<q>(line, a), vb = detail::readAt<q>(line, b);
            // The farther tap decides for both: the blend stays silent until that one has samples
            // to read.
            return detail::masked((1.0f - x) * va + x * vb, std::max(a, b), validSamples);
        };
        d = {blend(lines.left, fadeTapA.left, fadeTapB.left), blend(lines.right, fadeTapA.right, fadeTapB.right)};
    } else {
        float m = 1.0f;
        // A square wave here, not the triangle: an amount of 1 doubles the delay in the first half
        // cycle and halves it in the second.
        if constexpr (timeModulation)
            m = dsp::fastExp2(p < 0.5f ? timeModulationAmount : -timeModulationAmount);
        const auto offset = [&](float t) {
            return static_cast<double>(std::clamp(sampleRate * (t * m) - 1.0f, 1.0f, hi));
        };
        const double pl = offset(delayTimes.left), pr = offset(delayTimes.right);
        // New offsets apply at once in this mode, and the read is linear whatever q says.
        d = {detail::masked(detail::linearRead(lines.left, pl), pl, validSamples),
             detail::masked(detail::linearRead(lines.right, pr), pr, validSamples)};
    }

    const float z = freezeRamp.current;
    linearRampAdvance(freezeRamp);

    const auto bp = [this](float x, int c) {
        // The lower edges sit at indexes 0 and 1, the upper ones at 2 and 3, left channel first.
        return detail::bandPass(x, edgeCoefficients[c] * 0.5f, edgeCoefficients[2 + c] * 0.5f, filterState[0][0][c],
                                filterState[0][1][c], filterState[1][0][c], filterState[1][1][c]);
    };
    Pair w;
    if constexpr (pingPong) {
        const float mono = (in.left + in.right) * 0.70710677f;
        // Input enters on the left only and the right line takes the left echo, so the feedback
        // gain acts once per round trip.
        float xl = mono + feedbackGain * d.right;
        if constexpr (filter) {
            xl = bp(xl, 0);
            bp(d.left, 1); // keeps the right filter running; its output is not used
        }
        // With z at 1 the lines take back just what was read, crossed over, without input,
        // feedback gain or filter.
        w = {(1.0f - z) * xl + z * d.right, d.left};
    } else {
        float xl = in.left + feedbackGain * d.left, xr = in.right + feedbackGain * d.right;
        if constexpr (filter) {
            xl = bp(xl, 0);
            xr = bp(xr, 1);
        }
        w = {(1.0f - z) * xl + z * d.left, (1.0f - z) * xr + z * d.right};
    }
    lines.left.write(w.left);
    lines.right.write(w.right);
    // Must follow the writes it counts; it stops at the line size, when the whole line holds
    // written samples.
    validSamples = std::min(validSamples + 1, lines.left.size());

    return {gains.dry * in.left + gains.wet * d.left, gains.dry * in.right + gains.wet * d.right};
}

} // namespace kelmara::blocks::delay
