/*
 * Runs an FM oscillator through a biased tanh and uses the result to shift the phase of a second
 * sine at the same frequency, whose amplified output is folded back at plus and minus 1.
 * setModulation() and setShaping() both feed shaperGain, so each recomputes it from
 * modulationScale and drive.
 */
#include "externals/devices/voice/blocks/devices/pland/fold_fm.h"

#include <algorithm>
#include <cmath>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::pland {

FoldFmOscillator::FoldFmOscillator(float hostRate)
    : internalRate(std::min(hostRate, 44100.0f)),
      oscillator(internalRate, makeMultipliersFromSemitones({2, 3, 5, 7, 11, 12, 15, 19})),
      limiter(hostRate, internalRate)
{
}

void FoldFmOscillator::setFrequency(float f) noexcept
{
    const float held = std::min(f, internalRate * 0.5f);
    foldIncrement = held / internalRate;
    oscillator.setCarrierIncrement(held / internalRate);
}

void FoldFmOscillator::setModulation(float x) noexcept
{
    modulationScale = 0.08f * x;
    oscillator.setModulationAmount(4.0f * x);
    oscillator.setMultiplierPosition(x * x);
    // Dividing by drive keeps the phase shift from growing in step with the drive.
    shaperGain = modulationScale / drive;
}

void FoldFmOscillator::setShaping(float x) noexcept
{
    drive = 1.0f + 7.7f * x;
    foldGain = 1.0f + 2.0f * x;
    shaperGain = modulationScale / drive;
}

float FoldFmOscillator::generate() noexcept
{
    const float y = oscillator.tick();
    // tanh(a) - tanh(0.4): silence stays silent.
    const float a = drive * y + 0.4f;
    // Taking the magnitude keeps the exponent at or below zero, so e cannot overflow; copysign
    // restores the sign.
    const float e = dsp::fastExp(-2.0f * std::fabs(a));
    const float s = shaperGain * (std::copysign((1.0f - e) / (1.0f + e), a) - 0.37994897f);
    const float p = foldPhase;
    const float shifted = p + s;
    float v = dsp::parabolicSine(shifted - std::floor(shifted)) * foldGain;
    const float next = p + foldIncrement;
    foldPhase = next >= 1.0f ? next - 1.0f : next;
    // One fold is enough while foldGain stays within 3, its value at shaping 1: 2.5 becomes -0.5
    // and 3 becomes -1.
    if (v > 1.0f)
        v = 2.0f - v;
    else if (v < -1.0f)
        v = -2.0f - v;
    return v;
}

void FoldFmOscillator::reset(float p) noexcept
{
    foldPhase = p;
    oscillator.reset(0.0f);
    limiter.reset();
}

} // namespace kelmara::blocks::pland
