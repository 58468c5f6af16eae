/*
 * Makes a rain-and-wind texture from noise. Random triggers ping two groups of four band-pass
 * filters for the drops, while pink noise, swelling with a slow sway, runs through one more
 * band-pass for the wind. The setters store coefficients and trigger rates, and tick() advances
 * everything by one sample. reset() clears the filters and restarts the sway but does not touch
 * the noise or the triggers.
 */
#include "externals/devices/voice/blocks/devices/pland/rain.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::pland {

namespace {

// The damping of both band-passes from a resonance amount m: 2 at 0,
// towards 0 as m nears 1.
float dampingOf(float m) noexcept { return 2.0f - 8.0f * m / (3.0f * m + 1.0f); }

} // namespace

RainOscillator::RainOscillator(float rate) noexcept
    : sampleRate(rate), lowestCoefficient(dsp::prewarpedCoefficient(20.0f, rate)),
      highestCoefficient(dsp::prewarpedCoefficient(20480.0f, rate)), drops{DropGroup(rate), DropGroup(rate)},
      swayCoefficient(2.0f * std::sin(3.1415927f * 0.1f / rate))
{
}

void RainOscillator::setFrequency(float f) noexcept
{
    const V tuned(dsp::prewarpedCoefficient(f, sampleRate));
    // Every call draws new offsets.
    for (auto &g : drops)
        g.coefficient =
            dsp::min(dsp::max(tuned + V(0.05f) * detuneNoise.tick(), lowestCoefficient), highestCoefficient);
    windCoefficient = 2.0f * dsp::prewarpedTangent(3.1415927f * f / sampleRate);
}

void RainOscillator::setResonance(float r) noexcept
{
    // At r = 0 the damping is 0.4 for the wind but about 0.15 for the drops, so the drops ring
    // longer.
    windDamping = dampingOf(std::max(0.0f, 0.45f * r + 0.5f));
    const V k(dampingOf(std::max(0.0f, 0.23f * r + 0.75f)));
    for (auto &g : drops)
        g.damping = k;
}

void RainOscillator::setDensity(float d) noexcept
{
    const V rate(0.1f + 9.9f * d * d);
    for (auto &g : drops)
        g.trigger.setRate(rate);
}

float RainOscillator::tick() noexcept
{
    V sum(0.0f);
    for (auto &g : drops) {
        const V e = g.trigger.tick();
        sum += dsp::stateVariableTick(g.coefficient, g.damping, g.s1, g.s2, e).bp;
    }
    const float w = tickWind();
    return 1.7f * (w + (sum[0] + sum[1] + sum[2] + sum[3]));
}

float RainOscillator::tickWind() noexcept
{
    // Voss-McCartney pink noise over 16 rows.
    const std::uint16_t next = static_cast<std::uint16_t>(pinkCounter + 1);
    // Counts 1, 3, 5 redraw row 0 and counts 2, 6, 10 row 1, half as often. When the counter wraps
    // to 0 the zero count is 16, which min() holds to the last row.
    const int row = std::min(std::countr_zero(next), 15);
    pinkCounter = next;
    pinkSum -= pinkRows[row];
    pinkRows[row] = windNoise.tick();
    pinkSum += pinkRows[row];
    const float p = pinkSum + windNoise.tick();
    const float level = (swayY + 2.0f) / 34.0f;
    swayX -= swayCoefficient * swayY;
    // Takes the swayX just updated; with the old one the pair would spiral outwards.
    swayY += swayCoefficient * swayX;
    return dsp::stateVariableTick(windCoefficient, windDamping, windS1, windS2, p * level).bp;
}

void RainOscillator::reset() noexcept
{
    for (auto &g : drops)
        g.s1 = g.s2 = V(0.0f);
    windS1 = windS2 = 0.0f;
    // A pair of zeros would never move, so swayX starts at 1.
    swayX = 1.0f, swayY = 0.0f;
}

} // namespace kelmara::blocks::pland
