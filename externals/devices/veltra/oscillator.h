#pragma once

// The voice oscillators: seven band-limited shapes for four voices at once.
// Jumps and corners get two-sample polynomial corrections; every shape is
// branch-free lane arithmetic (both sides computed, blended by masks).

#include "externals/devices/veltra/types.h"
#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::veltra {

namespace wave {

inline constexpr float kHalfPi = 1.5707964f;

inline Vec4 clamp01(const Vec4 &s) noexcept { return clamp4(s, Vec4(0.0f), Vec4(1.0f)); }

/// A triangle through 0 at 0, +1 at 0.25, 0 at 0.5 and -1 at 0.75.
inline Vec4 tri(const Vec4 &p) noexcept { return 1.0f - abs4(2.0f - abs4(4.0f * p - 3.0f)); }

/// The correction of a unit jump at 0 for a position x in [0, 1) and width d.
inline Vec4 stepCorrection(const Vec4 &x, const Vec4 &d) noexcept
{
    const Vec4 a = x / d - 1.0f;
    const Vec4 b = (x - (1.0f - d)) / d;
    return pick(x < d, -(a * a), Vec4(0.0f)) + pick(x > 1.0f - d, b * b, Vec4(0.0f));
}

/// The correction of a change of slope at 0.
inline Vec4 cornerCorrection(const Vec4 &x, const Vec4 &d) noexcept
{
    const Vec4 a = x / d - 1.0f;
    const Vec4 b = (x - 1.0f) / d + 1.0f;
    return pick(x < d, -(a * a * a), Vec4(0.0f)) + pick(x > 1.0f - d, b * b * b, Vec4(0.0f));
}

/// 16 |x| (0.5 - |x|) with the sign of x: a parabolic arch per half.
inline Vec4 arch(const Vec4 &x) noexcept
{
    const Vec4 m = abs4(x);
    return withSign(abs4(16.0f * m * (0.5f - m)), x);
}

inline Vec4 saw(const Vec4 &d, const Vec4 &s, const Vec4 &effectiveIncrement) noexcept
{
    const Vec4 k = 1.0f + 10.0f * clamp01(s);
    const Vec4 t = frac4(d * k);
    return 2.0f * pick(t < 0.5f, t, t - 1.0f) - stepCorrection(frac4(t - 0.5f), abs4(effectiveIncrement * k));
}

inline Vec4 sharkTooth(const Vec4 &d, const Vec4 &dt, const Vec4 &s) noexcept
{
    const Vec4 f = 0.1f + 0.9f * clamp01(s);
    const Vec4 h = frac4(d + 0.25f - f / 2.0f);
    const Mask4 ramp = h >= 1.0f - f;
    const Vec4 l = frac4(h - (1.0f - f));
    const Vec4 corner = 8.0f * dt / 6.0f;
    Vec4 v = pick(ramp, 1.0f - 2.0f * h, tri(d));
    v += pick(ramp, Vec4(0.0f),
              corner * (cornerCorrection(frac4(d - 0.75f), dt) - cornerCorrection(frac4(d - 0.25f), dt)));
    v += f * stepCorrection(h, dt);
    const Vec4 ends = (2.0f * dt / 6.0f) * cornerCorrection(l, dt) - (6.0f * dt / 6.0f) * cornerCorrection(h, dt);
    v += pick((f != 0.0f) & (f != 1.0f), ends, Vec4(0.0f));
    return v;
}

inline Vec4 triangle(const Vec4 &d, const Vec4 &dt, const Vec4 &s) noexcept
{
    const Vec4 g = 1.0f + 7.0f * clamp01(s);
    const Vec4 corner = 8.0f * dt / 6.0f;
    const Vec4 a = tri(d) - corner * cornerCorrection(frac4(d - 0.25f), dt) +
                   corner * cornerCorrection(frac4(d - 0.75f), dt);
    Vec4 x = a * g;
    x = pick(x > 4.22f, 8.44f - x, x);
    x = pick(x < -5.75f, -11.5f - x, x);
    x = pick(x > 2.31f, 4.62f - x, x);
    x = pick(x < -2.73f, -5.46f - x, x);
    x = pick(x > 1.0f, 2.0f - x, x);
    x = pick(x < -1.0f, -2.0f - x, x);
    return x;
}

inline Vec4 rectangle(const Vec4 &d, const Vec4 &dt, const Vec4 &s) noexcept
{
    const Vec4 w = clamp01(0.5f + 0.49f * s);
    return pick(d < w, Vec4(1.0f), Vec4(-1.0f)) + stepCorrection(d, dt) - stepCorrection(frac4(d - w), dt);
}

inline Vec4 pulse(const Vec4 &d, const Vec4 &dt, const Vec4 &s) noexcept
{
    const Vec4 c = clamp01(s);
    const Vec4 k = 1.0f + 10.0f * c;
    const Vec4 a = d * k;
    const Vec4 fall = 1.0f - (a - 1.0f) / (k - 1.0f);
    const Vec4 e = pick(a > 1.0f, fall * fall, Vec4(1.0f));
    const Vec4 v = frac4(a);
    const Vec4 w = 0.2f + 0.79f * c;
    const Mask4 high = v < w;
    const Vec4 r = pick(high, Vec4(1.0f), Vec4(-1.0f)) + stepCorrection(v, dt) - stepCorrection(frac4(v - w), dt);
    const Vec4 tau = pick(high, 1.0f - abs4(2.0f - abs4(2.0f * v / w - 3.0f)), Vec4(0.0f));
    const Vec4 hump = dsp::sineApprox(kHalfPi * tau);
    const Vec4 y = (1.0f - c) * (r + 1.0f) / 2.0f + c * hump;
    return 2.0f * e * y - 1.0f;
}

inline Vec4 quadraticSine(const Vec4 &d, const Vec4 &s) noexcept
{
    const Vec4 q = 0.5f - d;
    const Vec4 m = abs4(q);
    const Vec4 base = abs4(16.0f * m * (0.5f - m));
    const Vec4 big = base * (1.0f + 4.0f * clamp01(s));
    Vec4 r = big - 2.0f * floor4(big / 2.0f);
    r = pick(r >= 1.0f, 2.0f - r, r);
    return withSign(r, q);
}

inline Vec4 saturated(const Vec4 &d, const Vec4 &s) noexcept
{
    const Vec4 x = clamp4(tri(d) * (s + 0.25f), Vec4(-0.25f), Vec4(0.25f));
    return (arch(0.5f - x) - 1.5f) * 0.65f;
}

} // namespace wave

/// The phase state of one oscillator of four voices.
struct VeltraOscillator {
    Vec4 phase{0.0f};
    Vec4 increment{0.0f};          // the clamped step of the last sample
    Vec4 phaseOffset{0.0f};        // the phase-modulation offset of the last sample
    Vec4 effectiveIncrement{0.0f}; // the step the waveform saw, for its corrections

    /// One sample, evaluated at the phase the previous sample reached plus
    /// the previous sample's offset.
    template <OscillatorTypes Type>
    Vec4 tick(const Vec4 &shape, const Vec4 &phaseIncrement, const Vec4 &phaseModulation) noexcept
    {
        const Vec4 inc = clamp4(phaseIncrement, Vec4(-0.49999988f), Vec4(0.49999988f));
        increment = inc;
        const Vec4 p0 = phase;
        const Vec4 o0 = phaseOffset;
        const Vec4 next = p0 + inc;
        phase = pick(next >= 1.0f, next - 1.0f, next);
        const Vec4 o = clamp4(phaseModulation, Vec4(-0.99999988f), Vec4(0.99999988f));
        effectiveIncrement = phaseIncrement + o - o0;
        phaseOffset = o;
        Vec4 d = p0 + o0;
        d = pick(d >= 1.0f, d - 1.0f, d);
        d = pick(d < 0.0f, d + 1.0f, d);
        d = pick(d == 1.0f, Vec4(0.99999988f), d);
        const Vec4 dt = abs4(effectiveIncrement);
        if constexpr (Type == OscillatorTypes::Saw)
            return wave::saw(d, shape, effectiveIncrement);
        else if constexpr (Type == OscillatorTypes::SharkTooth)
            return wave::sharkTooth(d, dt, shape);
        else if constexpr (Type == OscillatorTypes::Triangle)
            return wave::triangle(d, dt, shape);
        else if constexpr (Type == OscillatorTypes::Rectangle)
            return wave::rectangle(d, dt, shape);
        else if constexpr (Type == OscillatorTypes::Pulse)
            return wave::pulse(d, dt, shape);
        else if constexpr (Type == OscillatorTypes::QuadraticSine)
            return wave::quadraticSine(d, shape);
        else
            return wave::saturated(d, shape);
    }
};

} // namespace kelmara::blocks::veltra
