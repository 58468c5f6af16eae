/*
 * A sine modulator shifts the phase at which a sine carrier is read. generate() makes one sample
 * at internalRate, the host rate held to 44.1 kHz, so the increments are in cycles per internal
 * sample. The modulation depth glides over 5 ms of host samples, and reset() ends the glide at
 * once.
 */
#include "externals/devices/voice/blocks/devices/pland/simple_fm.h"

#include "externals/dsp/fast_math.h"

#include <algorithm>
#include <cmath>

namespace kelmara::blocks::pland {

SimpleFmOscillator::SimpleFmOscillator(float hostRate) noexcept
    : internalRate(std::min(44100.0f, hostRate)), limiter(hostRate, internalRate),
      rampLength(static_cast<std::uint64_t>(0.005f * hostRate))
{
}

void SimpleFmOscillator::setFrequency(float f) noexcept
{
    const float inc = std::min(f / internalRate, 0.5f);
    baseIncrement = inc;
    carrierIncrement = inc;
}

void SimpleFmOscillator::setAmount(float x) noexcept { amountRamp.setTarget(x * x * 3.99f * x + 0.01f, rampLength); }

void SimpleFmOscillator::setRatio(float r) noexcept { modulatorRatio = r * r * 8.0f; }

void SimpleFmOscillator::reset() noexcept
{
    carrierPhase = 0.0f;
    modulatorPhase = 0.0f;
    limiter.reset();
    amountRamp.finish();
}

float SimpleFmOscillator::generate() noexcept
{
    // Worked out per sample, so setFrequency() and setRatio() may come in either order. The cap of
    // 0.5 lets a single subtraction wrap the phase.
    modulatorIncrement = std::min(modulatorRatio * baseIncrement, 0.5f);
    const float mp = modulatorPhase;
    const float nextModulator = mp + modulatorIncrement;
    modulatorPhase = nextModulator >= 1.0f ? nextModulator - 1.0f : nextModulator;
    const float depth = amountRamp.current;
    amountRamp.advance();
    const float m = depth * dsp::foldedSine(mp);
    const float cp = carrierPhase;
    const float nextCarrier = cp + carrierIncrement;
    carrierPhase = nextCarrier >= 1.0f ? nextCarrier - 1.0f : nextCarrier;
    // fmod keeps the sign of its input: m = -1.3 with cp = 0.2 gives -0.1, which the next step
    // lifts to 0.9.
    float q = std::fmod(m + cp, 1.0f);
    if (q < 0.0f)
        q += 1.0f;
    return dsp::foldedSine(q);
}

} // namespace kelmara::blocks::pland
