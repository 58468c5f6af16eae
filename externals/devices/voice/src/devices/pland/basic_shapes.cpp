/*
 * Generates one of four basic waves, or a crossfade of two neighbours, with an effect that works
 * differently on each: folding for sine and triangle, a second saw, or a narrower pulse. The
 * setters store targets, and tick() glides towards them while it advances one shared phase. Both
 * faded waves read that same phase and the same effect values, so they stay aligned.
 */
#include "externals/devices/voice/blocks/devices/pland/basic_shapes.h"

#include <algorithm>

namespace kelmara::blocks::pland {

namespace {

using namespace basic_shapes;

// The fold offset for x = 4e - 2: 0.9689537 at e = 0, -0.22022 at 0.5.
float foldOffsetFor(float x) noexcept
{
    // At e = 1, x is 2 and the result is about 0.22022, the value at 0.5 with its sign turned.
    return (((0.0114344f * x + 0.0249856f) * x + 0.157964f) * x - 0.287126f) * x - 0.22022f;
}

// Takes its argument in cycles. Folding drives it well outside 0 to 1, up to about 1.5 at full
// gain, hence the frac.
float sineCycle(float z) noexcept { return dsp::fastSinCycles(frac(z)); }

} // namespace

BasicShapesOscillator::BasicShapesOscillator(float rate) noexcept
    : sampleRate(rate), shapeRampLength(static_cast<std::uint64_t>(rate * 0.005f))
{
}

void BasicShapesOscillator::setFrequency(float f) noexcept
{
    // The cap of a quarter of the rate keeps the increment at or below 0.25, so one subtraction in
    // tick() is enough to wrap the phase.
    increment = std::min(0.25f * sampleRate, f) / sampleRate;
}

void BasicShapesOscillator::setEffect(float e) noexcept
{
    foldGain.setTarget(1.0f + 4.0f * e, shapeRampLength);
    effectAmount.setTarget(e, shapeRampLength);
    // Not glided, unlike the other three: it goes from 0.5 at e = 0 to 0.0005 at e = 1 at once.
    pulseWidth = 0.5f - 0.4995f * e;
    foldOffset.setTarget(foldOffsetFor(4.0f * e - 2.0f), shapeRampLength);
}

float BasicShapesOscillator::selectFadingOscillator(std::size_t k, const float &p, const float &dt) const noexcept
{
    const float e = effectAmount.current, g = foldGain.current;
    switch (k) {
    case 0: {
        const float s = sine(p, dt);
        const float y = sineCycle(0.25f * g * s + 0.2525f);
        return (y - (foldOffset.current + s)) * e + s;
    }
    case 1: {
        const float t = triangle(p, dt);
        const float y = sineCycle(0.25f * g * t);
        return (y - t) * e + t;
    }
    case 2:
        // The second saw is silent at e = 0 and reaches full level half a cycle away at e = 1.
        return saw(p, dt) + e * saw(frac(p + 0.5f * e), dt);
    case 3: {
        // With w = 0.25 the levels become 1.5 and -0.5, which average to zero over the cycle.
        const float w = pulseWidth, a = std::fabs(dt);
        // 1 - 2w takes out the pulse's mean.
        return (p < w ? 1.0f : -1.0f) + (1.0f - 2.0f * w) + blep(p, a) - blep(wrap(p, w), a);
    }
    default:
        return 0.0f;
    }
}

float BasicShapesOscillator::tick() noexcept
{
    const float p = phase, dt = increment;
    const float next = p + dt;
    phase = next >= 1.0f ? next - 1.0f : next;
    // Must come before the two waves are computed, as it sets which shapes are read and their
    // weights.
    advanceShapeGlide(shape, crossfade);
    const float sA = selectFadingOscillator(crossfade.indexA, p, dt);
    const float sB = selectFadingOscillator(crossfade.indexB, p, dt);
    foldGain.advance();
    foldOffset.advance();
    effectAmount.advance();
    return sA * crossfade.weightA + sB * crossfade.weightB;
}

// Ends all glides at their targets, so the next tick starts at phase 0 with no fade left over.
void BasicShapesOscillator::reset() noexcept
{
    phase = 0.0f;
    foldGain.finish();
    foldOffset.finish();
    effectAmount.finish();
    shape.finish();
    crossfade.set(shape.target);
}

} // namespace kelmara::blocks::pland
