/*
 * Builds a bubbling sound from many short decaying sines, each with a rising pitch. A random clock
 * decides when a bubble starts, a noise pair picks its radius, and the radius sets its pitch,
 * level and damping. Voices are held four to a SIMD group, in 64 slots that are filled in
 * rotation. tick() starts new bubbles first, then sums the active groups and applies a gain that
 * is ramped when the rate changes.
 */
#include "externals/devices/voice/blocks/devices/pland/bubble.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::pland {

namespace {

using V = dsp::Vec<float, 4>;

template <std::size_t... I>
std::array<BubbleProcess<V>, sizeof...(I)> makeGroups(float rate, std::index_sequence<I...>) noexcept
{
    // The comma expression discards each index and builds one process for it, so the array size
    // follows the sequence.
    return {((void)I, BubbleProcess<V>(rate))...};
}

} // namespace

template <> V BubbleProcess<V>::tick() noexcept
{
    amplitude *= decay;
    const V p = phase;
    increment = frequency * dsp::fastReciprocal(sampleRate);
    // Holding the frequency at half the rate keeps the increment near 0.5 at most, so the single
    // conditional subtraction below wraps the phase.
    frequency = dsp::min(sampleRate * V(0.5f), frequency + slope);
    const V out = amplitude * dsp::parabolicSine(p);
    const V next = p + increment;
    phase = next - dsp::select<float, 4>(next >= V(1.0f), V(1.0f), V(0.0f));
    return out;
}

// Fills one lane and leaves its three neighbours running. If the lane is still above 0.01 the new
// bubble is dropped, not queued. The radius must be positive, which createNewBubble() ensures.
template <> void BubbleProcess<V>::startBubble(float radius, float rise, unsigned long lane) noexcept
{
    const int l = static_cast<int>(lane);
    // A NaN amplitude counts as sounding too.
    if (!(amplitude[l] <= 0.01f))
        return;
    const float rate = sampleRate[l];
    const float damping =
        0.13f / radius + (radius == 0.0f ? 0.0f : 0.0072f * dsp::fastExp2(-1.5f * dsp::fastLog2(radius)));
    // A radius of 0.003 gives 1000 Hz, a damping of about 87 per second and a starting amplitude
    // near 0.11. The amplitude cap of 0.4 is reached at a radius of 0.04.
    const float f0 = 3.0f / radius;
    amplitude.loadAtIndex(std::min(2.0f * std::sqrt(radius), 0.4f), l);
    decay.loadAtIndex(1.0f - damping / rate, l);
    frequency.loadAtIndex(f0, l);
    // The rise per sample scales with damping, so short bubbles sweep faster.
    slope.loadAtIndex(rise * f0 * damping / rate, l);
    phase.loadAtIndex(0.0f, l);
}

BubbleOscillator::BubbleOscillator(float rate) noexcept
    : sampleRate(rate), clock(rate), gainRampLength(static_cast<std::uint64_t>(rate * 0.005f)),
      groups(makeGroups(rate, std::make_index_sequence<kGroups>()))
{
    clock.setLow(0.01f);
    clock.setHigh(1.0f);
}

void BubbleOscillator::setFrequency(float f) noexcept
{
    // Below 20 Hz, and for NaN, the largest bubble.
    centreRadius = f >= 20.0f ? 3.0f / std::min(f, sampleRate * 0.5f) : 0.15f;
}

void BubbleOscillator::setMacro1(float x) noexcept
{
    // Cubing gives fine control at the low end: x = 0.5 gives about 64, between 1.5 at 0 and 500
    // at 1. Sparse settings get up to 12 dB more gain.
    clock.setRate(1.5f + 498.5f * detail::fastCube(x));
    gainTarget = dsp::fastDbToAmp(12.0f * (1.0f - x));
    // Restarts from the present gain on every call, so a moving rate
    // leaves the gain trailing by up to one ramp.
    if (gainRampLength < 2 || gainTarget == gainCurrent) {
        // A ramp length of 1 would divide by zero below, and 0 would wrap round, so both jump
        // straight to the target.
        gainCurrent = gainTarget;
        gainStepsLeft = 0;
    } else {
        gainStepsLeft = gainRampLength - 1;
        gainStep = (gainTarget - gainCurrent) / static_cast<float>(gainRampLength - 1);
    }
}

float BubbleOscillator::tick() noexcept
{
    // Zero means no event in this sample; any other value also sets how strongly the new bubble
    // rises.
    const float l = clock.tick();
    if (l != 0.0f)
        createNewBubble(l);
    V sum(0.0f);
    for (auto &g : groups)
        if (g.active())
            sum += g.tick();
    const float total = sum[0] + sum[1] + sum[2] + sum[3];
    const float g = gainCurrent;
    if (gainStepsLeft > 0) {
        --gainStepsLeft;
        // Counted back from the target, so the last step lands on it exactly and rounding does not
        // build up.
        gainCurrent = gainTarget - static_cast<float>(gainStepsLeft) * gainStep;
    }
    return total * g;
}

void BubbleOscillator::reset() noexcept
{
    // Zero amplitude both silences a lane and marks it as free for startBubble().
    for (auto &g : groups)
        g.amplitude = V(0.0f);
    clock.time = clock.nextTime;
    gainCurrent = gainTarget;
    gainStepsLeft = 0;
}

void BubbleOscillator::createNewBubble(float rise) noexcept
{
    const float b1 = sizeNoise.tick(), b2 = sizeNoise.tick();
    // Box-Muller; (1 - b1) / 2 lies in (0, 1], so the logarithm is finite.
    const float n = std::clamp(std::sqrt(-2.0f * detail::fastLn((1.0f - b1) * 0.5f)) *
                                   dsp::sineApprox(b2 * 1.5707964f),
                               -10.0f, 10.0f);
    const float r = centreRadius * (1.0f + spread * n);
    // Keeps pitches between 20 and 10000 Hz and also rejects NaN. A rejected draw uses up no slot.
    if (!(r > 0.0003f && r < 0.15f))
        return;
    slotIndex = slotIndex == 63 ? 0 : slotIndex + 1;
    // Slot 13, for example, is lane 1 of group 3.
    groups[slotIndex / 4].startBubble(r, 0.3f * rise, slotIndex % 4);
}

} // namespace kelmara::blocks::pland
