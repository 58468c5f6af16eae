#pragma once

// What every part of the multi-stage distortion shares: the four-lane
// frame, the enumerations, and the small conversions of its setters.

#include <cmath>
#include <cstdint>
#include <limits>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::grull {

using Vec4 = dsp::Vec<float, 4>;

enum class Routing : int { Single, Serial, Parallel, Multiband, MidSide, Feedback };
enum class ShaperType : int {
    SoftSine,
    HardClip,
    BitCrusher,
    DiodeClipper,
    TubePreamp,
    HalfWaveRectifier,
    FullWaveRectifier,
    Polynomial,
    Fractal,
    FoldTri,
    NoiseInject,
    Shards
};
enum class FilterType : int { Lowpass, Bandpass, Highpass, Notch, Peak, Morph, Comb, Resampling };
enum class LfoWaveform : int { Sine, Triangle, Square, RampUp, RampDown };
enum class NoiseType : int { Simplex, Wander, SampleAndHold, Brown };
enum class RateMode : int { Free };
enum class FeedbackTimeMode : int { Time };
enum class ModulationSources : int { Lfo1, Lfo2, Envelope, Noise };
inline constexpr int kModulationTargets = 36;

/// The count of a detector that has not yet seen signal: above any count.
inline constexpr std::uint64_t kNoSignal = std::numeric_limits<std::uint64_t>::max();

/// Reports an enumerated value outside its list and stops the process.
[[noreturn]] void failUnknownValue(const char *file, int line) noexcept;

/// The pre-warped coefficient 2 tan(pi f / fs).
inline float warped(float frequency, float sampleRate) noexcept
{
    return dsp::prewarpedCoefficient(frequency, sampleRate);
}

/// The coefficients of the high-pass and low-pass edges of a band of the
/// given width (octaves) around the centre, the edges held in 10..18000 Hz.
/// Both edges run Butterworth sections; their halved coefficients and gains
/// are worked out here, so a sample divides nothing.
struct BandEdges {
    Vec4 low{0.0f};
    Vec4 high{0.0f};
    Vec4 lowHalf{0.0f}, lowGain{0.0f};
    Vec4 highHalf{0.0f}, highGain{0.0f};
    void set(float centre, float width, float sampleRate) noexcept
    {
        const float r = dsp::fastExp2(width * 0.5f);
        const Vec4 k(1.4142135f);
        low = Vec4(warped(std::fmax(centre / r, 10.0f), sampleRate));
        high = Vec4(warped(std::fmin(centre * r, 18000.0f), sampleRate));
        lowHalf = low * Vec4(0.5f);
        lowGain = dsp::stateVariableGain(lowHalf, k);
        highHalf = high * Vec4(0.5f);
        highGain = dsp::stateVariableGain(highHalf, k);
    }
    /// One step of the section at each edge.
    dsp::StateVariableOutputs<Vec4> lowStep(Vec4 &s1, Vec4 &s2, const Vec4 &x) const noexcept
    {
        return dsp::stateVariableStep(lowHalf, Vec4(1.4142135f), lowGain, s1, s2, x);
    }
    dsp::StateVariableOutputs<Vec4> highStep(Vec4 &s1, Vec4 &s2, const Vec4 &x) const noexcept
    {
        return dsp::stateVariableStep(highHalf, Vec4(1.4142135f), highGain, s1, s2, x);
    }
};

/// Upper bound first, then the lower one.
inline float clampUpperFirst(float v, float lo, float hi) noexcept
{
    v = v > hi ? hi : v;
    return v < lo ? lo : v;
}
inline Vec4 clampLanes(const Vec4 &v, float lo, float hi) noexcept
{
    return dsp::max(dsp::min(v, Vec4(hi)), Vec4(lo));
}

/// The nearest whole number, halves away from zero, per lane.
inline Vec4 roundHalfAway(const Vec4 &v) noexcept
{
    return dsp::convert<float>(dsp::convert<int>(v + dsp::copySign(Vec4(0.49999997f), v)));
}

inline float laneMax(const Vec4 &v) noexcept
{
    const float a = v[0] > v[1] ? v[0] : v[1], b = v[2] > v[3] ? v[2] : v[3];
    return a > b ? a : b;
}
inline float laneMin(const Vec4 &v) noexcept
{
    const float a = v[0] < v[1] ? v[0] : v[1], b = v[2] < v[3] ? v[2] : v[3];
    return a < b ? a : b;
}
inline float laneSum(const Vec4 &v) noexcept { return (v[0] + v[1]) + (v[2] + v[3]); }
inline bool anyLane(const Vec4::Mask &m) noexcept { return (m[0] | m[1] | m[2] | m[3]) != 0; }

/// Smoothing of a modulation source: settles to a thousandth within the
/// fraction `amount` of one period of `rate`; 1 (none) at amount 0.
inline float smoothingCoefficient(float amount, float rate, float sampleRate) noexcept
{
    if (amount <= 0.0f)
        return 1.0f;
    return 1.0f - dsp::fastExp(-6.9077554f / (amount / rate * sampleRate));
}

} // namespace kelmara::blocks::grull
