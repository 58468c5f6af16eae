#pragma once

// The basic shape set of the basic-shapes oscillators: sine, triangle, saw
// and square of a phase p in [0, 1) and its increment, all in phase, the
// edges and corners smoothed over one sample on each side by polynomial
// steps and ramps; and the crossfade of a shape position 0 to 3 between two
// neighbouring shapes, ping-ponging between an even and an odd slot.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "externals/devices/voice/blocks/devices/pland/linear_ramp.h"
#include "externals/dsp/fast_math.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::pland::basic_shapes {

inline float frac(float x) noexcept { return x - std::floor(x); }

/// How far x lies past the point o on the unit circle, for 0 <= x < 1.
inline float wrap(float x, float o) noexcept
{
    const float d = x - o;
    return d >= 0.0f ? d : d + 1.0f;
}

/// The polynomial band-limited step at distance t from the edge, for an
/// increment of magnitude a; a false condition adds nothing, so a = 0 gives 0.
inline float blep(float t, float a) noexcept
{
    float r = 0.0f;
    if (t < a) {
        const float u = t / a - 1.0f;
        r = -(u * u);
    }
    if (t > 1.0f - a) {
        const float u = (t + a - 1.0f) / a;
        r += u * u;
    }
    return r;
}

/// The polynomial band-limited ramp, as blep.
inline float blamp(float t, float a) noexcept
{
    float r = 0.0f;
    if (t > 1.0f - a) {
        const float u = (t + a - 1.0f) / a;
        r = u * u * u;
    }
    if (t < a) {
        const float u = t / a - 1.0f;
        r -= u * u * u;
    }
    return r;
}

inline float sine(const float &p, const float &) noexcept { return dsp::fastSinCycles(p); }

inline float triangle(const float &p, const float &dt) noexcept
{
    const float a = std::fabs(dt);
    const float naive = 1.0f - std::fabs(2.0f - std::fabs(4.0f * p - 3.0f));
    return naive + 1.3333334f * a * (blamp(wrap(p, 0.75f), a) - blamp(wrap(p, 0.25f), a));
}

inline float saw(const float &p, const float &dt) noexcept
{
    const float a = std::fabs(dt);
    return 2.0f * (p < 0.5f ? p : p - 1.0f) - blep(wrap(p, 0.5f), a);
}

inline float square(const float &p, const float &dt) noexcept
{
    const float a = std::fabs(dt);
    return (p < 0.5f ? 1.0f : -1.0f) + blep(p, a) - blep(wrap(p, 0.5f), a);
}

// The four-lane forms, lane by lane the same as the ones above: a term
// whose condition fails is masked to exactly 0, also where a = 0.
using Lanes = dsp::Vec<float, 4>;

inline Lanes wrap(const Lanes &x, float o) noexcept
{
    const Lanes d = x - o;
    return dsp::select<float, 4>(d >= Lanes(0.0f), d, d + 1.0f);
}

inline Lanes blep(const Lanes &t, const Lanes &a) noexcept
{
    const Lanes zero(0.0f), low = t / a - 1.0f, high = (t + a - 1.0f) / a;
    return dsp::select<float, 4>(t < a, -(low * low), zero) +
           dsp::select<float, 4>(t > Lanes(1.0f) - a, high * high, zero);
}

inline Lanes blamp(const Lanes &t, const Lanes &a) noexcept
{
    const Lanes zero(0.0f), low = t / a - 1.0f, high = (t + a - 1.0f) / a;
    return dsp::select<float, 4>(t > Lanes(1.0f) - a, high * high * high, zero) -
           dsp::select<float, 4>(t < a, low * low * low, zero);
}

/// a is the increment's magnitude.
inline Lanes triangle(const Lanes &p, const Lanes &a) noexcept
{
    const Lanes naive = Lanes(1.0f) - dsp::abs(Lanes(2.0f) - dsp::abs(Lanes(4.0f) * p - 3.0f));
    return naive + Lanes(1.3333334f) * a * (blamp(wrap(p, 0.75f), a) - blamp(wrap(p, 0.25f), a));
}

inline Lanes saw(const Lanes &p, const Lanes &a) noexcept
{
    return Lanes(2.0f) * dsp::select<float, 4>(p < Lanes(0.5f), p, p - 1.0f) - blep(wrap(p, 0.5f), a);
}

inline Lanes square(const Lanes &p, const Lanes &a) noexcept
{
    return dsp::select<float, 4>(p < Lanes(0.5f), Lanes(1.0f), Lanes(-1.0f)) + blep(p, a) - blep(wrap(p, 0.5f), a);
}

using Shape = float (*)(const float &, const float &);

/// Index 0 sine, 1 triangle, 2 saw, 3 square.
inline constexpr Shape kShapes[4] = {&sine, &triangle, &saw, &square};

/// Two neighbouring shapes and their weights, which sum to 1.
struct Crossfade {
    std::size_t indexA = 0;
    float weightA = 1.0f;
    std::size_t indexB = 1;
    float weightB = 0.0f;

    /// From a position 0 to 3: whole positions sound one shape alone.
    void set(float v) noexcept
    {
        const float h = 0.5f * v;
        indexA = std::min<std::size_t>(2 * static_cast<std::size_t>(std::round(h)), 3);
        indexB = std::min<std::size_t>(2 * static_cast<std::size_t>(std::floor(h)) + 1, 3);
        float g = v - 2.0f * std::floor(0.5f * v);
        if (g >= 1.0f)
            g = 2.0f - g;
        weightA = 1.0f - g;
        weightB = g;
    }
};

/// One sample of the shape glide: the crossfade follows the value before
/// the step, and once more the target when the glide lands.
inline void advanceShapeGlide(LinearRamp &shape, Crossfade &fade) noexcept
{
    if (!shape.running())
        return;
    fade.set(shape.current);
    shape.advance();
    if (!shape.running())
        fade.set(shape.current);
}

} // namespace kelmara::blocks::pland::basic_shapes
