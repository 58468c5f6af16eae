/*
 * Makes a rough square wave from the bits of a running counter. step() clocks count at 32 times
 * the set frequency, lets noise slip in extra counts, and turns the parity of a window of its bits
 * into plus or minus 0.7. setDepth() and setMult() place that window.
 */
#include "externals/devices/voice/blocks/devices/pland/crunzel.h"

#include <algorithm>
#include <bit>

namespace kelmara::blocks::pland {

Crunzel::Crunzel(float hostRate) : rate(std::min(hostRate, 44100.0f)), limiter(hostRate, rate)
{
    noise.x = kNoiseX;
    noise.y = kNoiseY;
}

void Crunzel::setFrequency(float f) noexcept { increment = std::min(0.5f * rate, f) * 32.0f / rate; }

void Crunzel::updateWindow() noexcept
{
    // Depth 0 starts the window at bit 9, depth 1 at bit 0. Mult 1 makes it one bit wide, mult 0
    // stretches it up to bit 15.
    lowBit = static_cast<std::int32_t>(9.0f - 9.0f * depth);
    highBit = static_cast<std::int32_t>(static_cast<float>(lowBit + 1 - 16) * mult + 16.0f);
}

void Crunzel::setDepth(float d) noexcept
{
    depth = d;
    updateWindow();
}

void Crunzel::setMult(float m) noexcept
{
    mult = m;
    updateWindow();
    flipChance = 0.02f * std::clamp(m, 0.5f, 1.0f) - 0.01f;
}

float Crunzel::step() noexcept
{
    const float s = fraction + increment;
    const auto n = static_cast<std::uint32_t>(s);
    fraction = s - static_cast<float>(n);
    count += n;
    for (std::uint32_t i = 0; i < n; ++i) {
        const unsigned int y = dsp::detail::xorshiftStep(noise.x, noise.y);
        // The mantissa under this exponent spans 2 to 4, so u lies in [0, 1).
        const float u = 0.5f * std::bit_cast<float>((y >> 9) | 0x40000000u) - 1.0f;
        if (u <= flipChance)
            ++count;
    }
    // Bit 4 alone repeats every 32 counts, one cycle at the set frequency.
    if (n > 0) {
        std::uint32_t parity = 0;
        for (std::int32_t k = lowBit; k < highBit; ++k)
            parity ^= count >> (static_cast<std::uint32_t>(k) & 31u);
        polarity = (parity & 1u) != 0;
    }
    return polarity ? 0.7f : -0.7f;
}

void Crunzel::reset() noexcept
{
    noise.x = kNoiseX;
    noise.y = kNoiseY;
    fraction = 0.0f;
    count = 0;
    limiter.reset();
}

} // namespace kelmara::blocks::pland
