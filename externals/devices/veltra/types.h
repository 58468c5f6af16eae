#pragma once

// The synthesizer's enumerations and its four-lane value: one lane per
// voice of a voice block.

#include <cstddef>
#include <cstdint>

#include "externals/dsp/dispatch/ticker_switcher.h"
#include "externals/dsp/vec.h"

#include <xmmintrin.h>

namespace kelmara::blocks::veltra {

using Vec4 = dsp::Vec<float, 4>;
using Mask4 = Vec4::Mask;

enum class OscillatorTypes : std::uint8_t { Saw, SharkTooth, Triangle, Rectangle, Pulse, QuadraticSine, Saturated };
enum class ModulationSources : std::uint8_t {
    Envelope1,
    Envelope2,
    Lfo,
    Key,
    Velocity,
    ModWheel,
    Pressure,
    Slide,
};
enum class ModMatrixModulationTarget : std::uint8_t {
    None,
    Oscillator1Gain,
    Oscillator1Shape,
    Oscillator2Gain,
    Oscillator2Detune,
    NoiseGain,
    LowPassFrequency,
    LowPassResonance,
    HighPassFrequency,
    LfoRate,
    CyclingEnvelopeRate,
    MainVolume,
};
enum class LfoShapes : std::uint8_t {
    Sine,
    Triangle,
    SawUp,
    SawDown,
    Square,
    SampleAndHold,
    Wander,
    LinearEnvelope,
    ExponentialEnvelope,
};
enum class Envelope2Modes : std::uint8_t { Envelope, Cycling };
enum class VoiceModes : std::uint8_t { Poly, Mono, Stereo, Unison };
enum class VoiceCounts : std::uint8_t { Four, Eight, Sixteen, TwentyFour, ThirtyTwo };
enum class SourceRouting : std::uint8_t { ThroughFilter, AroundFilter };
enum class FilterTypes : std::uint8_t { Ladder, SallenKey };

/// Per lane: a where the mask is set, b elsewhere (bitwise, so the side not
/// taken may hold anything, infinities and NaN included).
inline Vec4 pick(const Mask4 &mask, const Vec4 &a, const Vec4 &b) noexcept { return dsp::select<float, 4>(mask, a, b); }
inline Vec4 clamp4(const Vec4 &x, const Vec4 &lo, const Vec4 &hi) noexcept { return dsp::min(dsp::max(x, lo), hi); }
inline Vec4 abs4(const Vec4 &x) noexcept
{
    return dsp::bitCast<float>(dsp::bitCast<unsigned int>(x) & dsp::Vec<unsigned int, 4>(0x7FFFFFFFu));
}
/// |magnitude| with the sign of sign.
inline Vec4 withSign(const Vec4 &magnitude, const Vec4 &sign) noexcept
{
    const dsp::Vec<unsigned int, 4> signBit(0x80000000u);
    return dsp::bitCast<float>((dsp::bitCast<unsigned int>(abs4(magnitude))) |
                               (dsp::bitCast<unsigned int>(sign) & signBit));
}
inline Vec4 floor4(const Vec4 &x) noexcept
{
    // Truncation, then one down where it rounded up (negative fractions).
    const Vec4 t = dsp::convert<float>(dsp::convert<int>(x));
    return t - pick(t > x, Vec4(1.0f), Vec4(0.0f));
}
inline Vec4 frac4(const Vec4 &x) noexcept { return x - floor4(x); }
inline Vec4 sqrt4(const Vec4 &x) noexcept { return Vec4::Native(_mm_sqrt_ps(__m128(x.v))); }
inline bool anyLane(const Mask4 &m) noexcept { return (m[0] | m[1] | m[2] | m[3]) != 0; }

} // namespace kelmara::blocks::veltra

namespace kelmara::blocks {
template <> struct TickerSettingCount<veltra::OscillatorTypes> {
    static constexpr std::size_t value = 7;
};
template <> struct TickerSettingCount<veltra::FilterTypes> {
    static constexpr std::size_t value = 2;
};
} // namespace kelmara::blocks
