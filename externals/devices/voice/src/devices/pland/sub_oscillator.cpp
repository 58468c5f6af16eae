/*
 * Two sub-oscillators built on sines that are made by rotating a sine and cosine pair, without a
 * phase counter. ShapedSubOscillator drives its sine through a soft clipper and a DC blocker, then
 * blends the result with the plain sine. SubOscillator runs it one octave below the set frequency,
 * adds a plain sine two octaves below, and glides tone and level over 5 ms.
 */
#include "externals/devices/voice/blocks/devices/pland/sub_oscillator.h"

#include "externals/dsp/fast_math.h"

#include <algorithm>
#include <cmath>

#include <xmmintrin.h>

namespace kelmara::blocks {

ShapedSubOscillator::ShapedSubOscillator(float rate) noexcept : sampleRate(rate)
{
    // The DC blocker's 5 Hz cutoff, prewarped.
    const float k = dsp::prewarp(31.4159279f / rate);
    inputGain = 2.0f / (2.0f + k);
    feedbackCoefficient = (k - 2.0f) / (2.0f + k);
}

void ShapedSubOscillator::setFrequency(float f) noexcept
{
    coefficient = 2.0f * dsp::foldedSine(0.5f * f / sampleRate);
    // Scales the pair back to unit length, since changing the coefficient alters the amplitude and
    // rounding lets it drift. The pair must not be (0, 0).
    const float r = std::sqrt(cosine * cosine + sine * sine);
    cosine *= 1.0f / r;
    sine *= 1.0f / r;
}

void ShapedSubOscillator::resetPhase(float p) noexcept
{
    sine = dsp::foldedSine(p);
    const float q = std::sqrt(1.0f - sine * sine);
    cosine = p < 0.25f || p > 0.75f ? q : -q;
}

void ShapedSubOscillator::setTone(float v) noexcept
{
    // SubOscillator passes at most a third for tones up to 1: there mix reaches 1 and drive is
    // about 8.1.
    const float d = 8.0f * v;
    drive = d * d + 1.0f;
    mix = std::clamp(3.0f * v, 0.0f, 1.0f);
}

float ShapedSubOscillator::tick() noexcept
{
    const float s = sine;
    cosine = cosine - coefficient * s;
    // Needs the cosine just updated; using the old one would make the amplitude grow.
    sine = cosine * coefficient + s;
    // Offset before the clip: the square comes out asymmetric.
    const float h = (0.3f + s) * drive;
    // A quadratic soft clip: l = -0.5 gives 0, so the sign flip is continuous, and from |h| = 1.6
    // upwards the curve stays flat at about 0.92.
    const float l = std::clamp(0.625f * std::fabs(h) - 0.5f, -0.5f, 0.5f);
    const float shapedValue = std::copysign((0.75f - l * l + l) * 0.92166853f, h);
    const float y = (shapedValue - previousInput) * inputGain - previousOutput * feedbackCoefficient;
    previousInput = shapedValue;
    previousOutput = y;
    return (1.0f - mix) * s + mix * y;
}

namespace pland {

SubOscillator::SubOscillator(float rate) noexcept
    : sampleRate(rate), shaped(rate), rampLength(static_cast<std::uint64_t>(0.005f * rate))
{
}

void SubOscillator::setFrequency(float f) noexcept
{
    // Below the rate both coefficients stay within [-2, 2].
    f = std::min(f, sampleRate - 1.0f);
    shaped.setFrequency(0.5f * f);
    auxCoefficient = 2.0f * dsp::foldedSine(f / (8.0f * sampleRate));
    const float r2 = auxCosine * auxCosine + auxSine * auxSine;
    float g = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(r2)));
    // One Newton step sharpens the coarse reciprocal square root estimate.
    g = g * -0.5f * (r2 * g * g - 3.0f);
    auxCosine *= g;
    auxSine *= g;
}

void SubOscillator::setTone(float t) noexcept { toneRamp.setTarget(t * 0.33333334f, rampLength); }

void SubOscillator::setAux(float a) noexcept
{
    // The floor keeps the logarithm finite. The level is 2 a^2.5, so a = 0.5 gives about 0.35.
    a = std::max(a, 0.000001f);
    auxRamp.setTarget(2.0f * dsp::fastExp2(2.5f * dsp::fastLog2(a)), rampLength);
}

void SubOscillator::reset() noexcept
{
    shaped.resetPhase(0.0f);
    auxCosine = 1.0f;
    auxSine = 0.0f;
    auxRamp.finish();
    toneRamp.finish();
}

float SubOscillator::tick() noexcept
{
    shaped.setTone(toneRamp.current);
    toneRamp.advance();
    const float m = shaped.tick();
    const float a = auxRamp.current;
    auxRamp.advance();
    const float u = auxSine;
    auxCosine = auxCosine - auxCoefficient * u;
    auxSine = auxCosine * auxCoefficient + u;
    return a * u + m;
}

} // namespace pland

} // namespace kelmara::blocks
