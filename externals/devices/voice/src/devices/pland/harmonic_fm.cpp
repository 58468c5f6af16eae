/*
 * Sets up the shared FM oscillator with modulator ratios from a quarter of the carrier to ten
 * times it, in rising order, so the multiplier position sweeps upward through them.
 */
#include "externals/devices/voice/blocks/devices/pland/harmonic_fm.h"

#include <algorithm>

namespace kelmara::blocks::pland {

HarmonicFmOscillator::HarmonicFmOscillator(float hostRate)
    : internalRate(std::min(hostRate, 44100.0f)),
      oscillator(internalRate, {0.25f, 0.333333f, 0.5f, 0.666666f, 0.75f, 1.0f, 1.2f, 1.333333f, 1.5f, 2.0f, 3.0f,
                                4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f}),
      limiter(hostRate, internalRate)
{
}

void HarmonicFmOscillator::setFrequency(float f) noexcept
{
    // Held to half the internal rate, for an increment of at most 0.5.
    oscillator.setCarrierIncrement(std::min(0.5f * internalRate, f) / internalRate);
}

} // namespace kelmara::blocks::pland
