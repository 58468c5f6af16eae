#include "externals/devices/voice/blocks/devices/pland/shepard.h"

#include "externals/dsp/fast_math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kelmara::blocks::pland {

ShepardsPiOscillator::ShepardsPiOscillator(float rate) noexcept
    : sampleRate(rate), inverseRate(1.0f / rate), lowestIncrement(inverseRate * 20.0f)
{
    initializeIndexOffsets();
}

void ShepardsPiOscillator::initializeIndexOffsets() noexcept
{
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 8; ++k) {
            const int offset = k < i ? k - i + 8 : k - i;
            octaveOffset[i][k / 4].loadAtIndex(static_cast<float>(offset), k % 4);
            frequencyMultiplier[i][k / 4].loadAtIndex(static_cast<float>(1u << offset), k % 4);
            doubledOffset[i][k / 4].loadAtIndex(static_cast<float>(2 * offset), k % 4);
        }
}

namespace {

using Lanes = ShepardsPiOscillator::Lanes;

// Every lane the scalar itself (the one-value constructor adds it to +0).
Lanes splat(float x) noexcept { return Lanes(x, x, x, x); }

// 2^f for f in [0, 1): fastExp2 with its clamps left out, since neither
// can act on that range; the same operations otherwise.
float exp2OfFraction(float f) noexcept
{
    const float a = f + 127.0f;
    const auto e = static_cast<std::uint32_t>(a);
    return dsp::detail::exp2Fraction(a - static_cast<float>(e)) * std::bit_cast<float>(e << 23);
}

} // namespace

void ShepardsPiOscillator::placeWindow() noexcept
{
    const float h = 0.5f * widthOctaves;
    lowerEdge = std::max(centerOctave - h, 0.5f);
    upperEdge = std::min(centerOctave + h, 7.0f);
}

void ShepardsPiOscillator::setFrequency(float f) noexcept
{
    centerOctave = dsp::fastLog2(std::max(f, 20.0f) * 0.05f);
    centerFraction = centerOctave - std::floor(centerOctave);
    placeWindow();
}

void ShepardsPiOscillator::setRate(float r) noexcept
{
    const float d = 2.0f * r - 1.0f;
    movementIncrement = d * d * d / sampleRate;
}

void ShepardsPiOscillator::setWidth(float w) noexcept
{
    widthOctaves = 5.5f * w + 2.0f;
    outputGain = 2.2f / widthOctaves;
    placeWindow();
}

void ShepardsPiOscillator::reset() noexcept
{
    movementPhase = 0.0f;
    for (PartialGroup &g : groups)
        g.partialPhase = Lanes(0.0f);
}

float ShepardsPiOscillator::tick() noexcept
{
    const float g = movementPhase;
    float next = g + movementIncrement;
    if (next >= 1.0f)
        next -= 1.0f;
    if (next < 0.0f)
        next += 1.0f;
    // A tiny negative step rounds up to exactly 1: keep the phase below it.
    movementPhase = next == 1.0f ? 0.99999988f : next;

    float p = centerFraction + g;
    if (p >= 1.0f)
        p -= 1.0f;
    const float pos = 8.0f * p;
    const int o = std::min(static_cast<int>(pos), 7);
    const float fr = pos - static_cast<float>(o);
    const int i = 7 - o;
    const float base = lowestIncrement * exp2OfFraction(fr);

    // The window works on doubled octaves: doubling is exact, so
    // min(2(u - x), 2(x - l)) is u2 - x2 against x2 - l2 bit for bit.
    const Lanes zero(0.0f), one(1.0f), half(0.5f);
    const Lanes fraction2 = splat(2.0f * fr), baseIncrement = splat(base);
    const Lanes upper2 = splat(2.0f * upperEdge), lower2 = splat(2.0f * lowerEdge);
    Lanes sum(0.0f);
#pragma GCC unroll 2
    for (int j = 0; j < 2; ++j) {
        PartialGroup &group = groups[j];
        const Lanes x2 = doubledOffset[i][j] + fraction2;
        const Lanes inc = dsp::min(frequencyMultiplier[i][j] * baseIncrement, half);
        group.partialIncrement = inc;
        // The smaller of the two clamped slopes is the clamp of the smaller.
        const Lanes slope = dsp::min(upper2 - x2, x2 - lower2);
        sum += dsp::min(dsp::max(slope, zero), one) * dsp::parabolicSine(group.partialPhase);
        // Less 1 where the phase passed it, less +0 (no change) elsewhere.
        const Lanes advanced = group.partialPhase + inc;
        const auto passed = advanced >= one;
        group.partialPhase = advanced - dsp::bitCast<float>(passed & dsp::bitCast<unsigned int>(one));
    }
    return (sum[0] + sum[1] + sum[2] + sum[3]) * outputGain;
}

} // namespace kelmara::blocks::pland
