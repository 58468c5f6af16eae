/*
 * Retriggers a kick oscillator at an audible or slower rate. tickAudio() runs at the internal
 * rate, restarts the sweep whenever the trigger phase wraps and returns the kick's next sample.
 */
#include "externals/devices/voice/blocks/devices/pland/plinkex.h"

#include <algorithm>

namespace kelmara::blocks::pland {

PlinkexOscillator::PlinkexOscillator(float hostRate) noexcept
    : internalRate(std::min(hostRate, 44100.0f)), kick(internalRate),
      resampleIncrement((internalRate - 1.0f) / hostRate)
{
    kick.noiseGain = 0.25f * kick.noiseScale;
}

void PlinkexOscillator::setTriggerFrequency(float f) noexcept
{
    triggerIncrement = std::min(f, 0.5f * internalRate) / internalRate;
}

void PlinkexOscillator::setEnvelopeAmount(float e) noexcept
{
    kick.damping = 1.0f / (1.35f * e + 2.0f);
    // Shape and decay time are read at the next ramp restart, whereas damping and depth act at
    // once.
    kick.rampShape = -0.5f * e - 0.5f;
    kick.decayTime = 0.1f - 0.08f * e * e;
    kick.rampDepth = 140.0f * e + 100.0f;
}

void PlinkexOscillator::reset() noexcept
{
    kick.trigger();
    triggerPhase = 0.0f;
    resamplePhase = 0.0f;
}

float PlinkexOscillator::tickAudio() noexcept
{
    const float p = triggerPhase;
    const float next = p + triggerIncrement;
    const float q = next >= 1.0f ? next - 1.0f : next;
    triggerPhase = q;
    // With increments of at most 0.5 a smaller phase can only mean a wrap. Restarting the ramp
    // leaves the sine's phase running, so the waveform does not jump.
    if (q < p)
        kick.restartRamp();
    return kick.tick();
}

} // namespace kelmara::blocks::pland
