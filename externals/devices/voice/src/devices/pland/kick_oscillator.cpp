/*
 * Synthesises a kick: a sine whose pitch sweeps down to baseFrequency, joined by noise through a
 * lowpass that closes along the same curve, with a tanh stage mixed in. restartRamp() prepares the
 * sweep and tick() plays it one sample at a time, then holds the base pitch.
 */
#include "externals/devices/voice/blocks/devices/pland/kick_oscillator.h"

#include <algorithm>
#include <cmath>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::pland::detail {

KickOscillator::KickOscillator(float rate) noexcept
    : sampleRate(rate), zezFrequency(std::min(0.5f * rate, 22000.0f)), noiseScale(std::sqrt(2.2675737e-5f * rate)),
      noiseGain(0.5f * noiseScale)
{
    restartRamp();
}

void KickOscillator::restartRamp() noexcept
{
    auto length = static_cast<std::uint64_t>(decayTime * sampleRate);
    // The ramp has at least one step, which also keeps the division by length below valid.
    if (length == 0)
        length = 1;
    remaining = length;
    // Must not be zero, or the normaliser would divide by zero.
    const float kappa = rampShape * curveScale;
    rampNormaliser = 1.0f / (dsp::fastExp(kappa) - 1.0f);
    // Multiplying by this length times takes rampValue from 1 to exp(kappa), which the normaliser
    // maps to a progress from 0 to 1.
    rampFactor = dsp::fastExp(kappa / static_cast<float>(length));
    rampValue = 1.0f;
    rampProgress = 0.0f;
}

float KickOscillator::tick() noexcept
{
    float b = 0.0f;
    if (remaining > 0) {
        --remaining;
        rampValue *= rampFactor;
        // Read before the progress moves on, so the first sample after a restart gets the full
        // sweep, b = 1.
        b = 1.0f - rampProgress;
        rampProgress = (rampValue - 1.0f) * rampNormaliser;
    }
    // With a base of 50 Hz and a depth of 100 the pitch starts at 5000 Hz; zezFrequency caps the
    // start.
    const float fs = baseFrequency + (std::min(rampDepth * baseFrequency, zezFrequency) - baseFrequency) * b;
    const float p = phase;
    const float next = p + fs / sampleRate;
    phase = next >= 1.0f ? next - 1.0f : next;
    const float sine = dsp::sineFullPeriod(p);
    const float x = dsp::uniformBipolarStep(noise) * noiseGain;
    // Not prewarped: the trapezoidal step stays stable with g above 1.
    const float fc = baseFrequency + (zezFrequency - baseFrequency) * b;
    const float lp = dsp::stateVariableTick(6.2831855f * fc / sampleRate, damping, s1, s2, x).lp;
    const float th = dsp::fastTanh((lp + sine) * drive + 0.3f);
    // 0.29131258 is tanh(0.3): silence leaves no offset from the bias.
    return 0.5f * (sine + (th - 0.29131258f) * inverseDrive);
}

} // namespace kelmara::blocks::pland::detail
