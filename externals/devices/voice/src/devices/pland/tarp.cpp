/*
 * Translates pitch, tone and decay controls into the parameters of a kick voice.
 */
#include "externals/devices/voice/blocks/devices/pland/tarp.h"

#include <algorithm>

namespace kelmara::blocks::pland {

// Tuned an octave below f and held to half the sample rate.
void TarpOscillator::setFrequency(float f) noexcept { kick.baseFrequency = std::min(0.5f * f, 0.5f * sampleRate); }

void TarpOscillator::setTone(float t) noexcept
{
    kick.damping = 1.0f / (0.90000004f * t + 2.0f);
    kick.drive = 3.6999998f * t + 1.0f;
    kick.inverseDrive = 1.0f / kick.drive;
    const float t2 = t * t;
    kick.rampDepth = 28.0f * t2 * t2 + 2.0f;
    kick.rampShape = -0.5f * t - 0.5f;
    // Noise enters only above t = 0.5 and reaches 0.1 of noiseScale at t = 1.
    kick.noiseGain = std::max(0.0f, 0.2f * t - 0.1f) * kick.noiseScale;
}

void TarpOscillator::setDecay(int index) noexcept
{
    // Other indices leave the decay time as it was.
    if (index == 0)
        kick.decayTime = 0.0f;
    else if (index == 1)
        kick.decayTime = 0.75f;
}

} // namespace kelmara::blocks::pland
