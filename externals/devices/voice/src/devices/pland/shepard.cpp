#include "externals/devices/voice/blocks/devices/pland/shepard.h"

#include "externals/dsp/fast_math.h"

#include <algorithm>
#include <cmath>

namespace kelmara::blocks::pland {

ShepardsPiOscillator::ShepardsPiOscillator(float rate) noexcept : sampleRate(rate), inverseRate(1.0f / rate)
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
        }
}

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
    const float base = inverseRate * 20.0f * dsp::fastExp2(fr);

    const Lanes zero(0.0f), one(1.0f), two(2.0f), half(0.5f);
    const Lanes fraction(fr), baseIncrement(base), upper(upperEdge), lower(lowerEdge);
    Lanes sum(0.0f);
    for (int j = 0; j < 2; ++j) {
        PartialGroup &group = groups[j];
        const Lanes x = octaveOffset[i][j] + fraction;
        const Lanes inc = dsp::min(frequencyMultiplier[i][j] * baseIncrement, half);
        group.partialIncrement = inc;
        // The smaller of the two clamped slopes is the clamp of the smaller.
        const Lanes slope = dsp::min(two * (upper - x), two * (x - lower));
        sum += dsp::min(dsp::max(slope, zero), one) * dsp::parabolicSine(group.partialPhase);
        const Lanes advanced = group.partialPhase + inc;
        group.partialPhase = dsp::select<float, 4>(advanced >= one, advanced - one, advanced);
    }
    return (sum[0] + sum[1] + sum[2] + sum[3]) * outputGain;
}

} // namespace kelmara::blocks::pland
