/*
 * Bends the phase of a sine carrier with two triangle modulators, one at the carrier's frequency
 * and one at 32 times it. Modulator 1 feeds back into itself and into modulator 2 through
 * modulator1Output, so the order of the steps in generate() matters. The smoothed index sets how
 * far both push the carrier.
 */
#include "externals/devices/voice/blocks/devices/pland/fm_bass.h"

#include "externals/dsp/fast_math.h"

#include <algorithm>
#include <cmath>

namespace kelmara::blocks::pland {

namespace {

// 0 at 0, +1 at 0.25, 0 at 0.5, -1 at 0.75.
float triangle(float x) noexcept { return 1.0f - std::fabs(2.0f - std::fabs(4.0f * x - 3.0f)); }
// Handles phases pushed below zero or over several cycles, where wrap() copes with a single step
// past 1.
float frac(float x) noexcept { return x - std::floor(x); }
float wrap(float x) noexcept { return x >= 1.0f ? x - 1.0f : x; }

} // namespace

FmBassOscillator::FmBassOscillator(float hostRate) noexcept
    : internalRate(std::min(44100.0f, hostRate)), limiter(hostRate, internalRate),
      rampLength(static_cast<std::uint64_t>(hostRate * 0.005f))
{
}

void FmBassOscillator::setFrequency(float f) noexcept
{
    const float x = std::min(f / internalRate, 0.5f);
    baseIncrement = x;
    carrierIncrement = x;
}

// A cubic law for fine control at the low end: 0 gives 0.01, 0.5 about 0.51 and 1 gives 4.
void FmBassOscillator::setIndex(float v) noexcept { index.setTarget(v * v * 3.99f * v + 0.01f, rampLength); }

void FmBassOscillator::setFeedback(float v) noexcept
{
    selfModulation = 0.2f * v;
    feedback = v;
}

void FmBassOscillator::reset() noexcept
{
    carrierPhase = 0.0f;
    modulator1Phase = 0.0f;
    modulator2Phase = 0.0f;
    modulator1Output = 0.0f;
    index.finish();
    limiter.reset();
}

float FmBassOscillator::generate() noexcept
{
    index.advance();
    const float i1 = std::min(baseIncrement, 0.5f);
    // The cap takes hold once the base increment passes 1/64.
    const float i2 = std::min(32.0f * baseIncrement, 0.5f);
    const float m1 = triangle(frac(modulator1Phase + selfModulation * modulator1Output));
    modulator1Phase = wrap(modulator1Phase + i1);
    // Still the previous sample's modulator 1.
    const float m2 = triangle(frac(modulator2Phase - 0.9f * modulator1Output * feedback));
    modulator2Phase = wrap(modulator2Phase + i2);
    // Stored after m2 is computed; storing it earlier would remove the one-sample delay.
    modulator1Output = m1;
    const float z = frac(carrierPhase + index.current * (-0.9f * m1 - 0.1f * m2));
    carrierPhase = wrap(carrierPhase + carrierIncrement);
    // Unclamped: the carrier never feeds a rotation.
    return dsp::fastSinCycles(z);
}

} // namespace kelmara::blocks::pland
