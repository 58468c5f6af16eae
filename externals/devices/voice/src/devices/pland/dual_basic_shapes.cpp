/*
 * Sums two oscillators that play the same blend of shapes, the second detuned by detune octaves.
 * Each tick() moves the shape glide, rederives the second oscillator, advances both phases and
 * then mixes two shapes per oscillator with the crossfade weights. While the two increments
 * practically match, the first phase is drawn slowly onto the second.
 */
#include "externals/devices/voice/blocks/devices/pland/dual_basic_shapes.h"

#include <algorithm>
#include <cmath>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::pland {

namespace {

// 0.5 up to an eighth of the rate, 0 from a quarter on.
float levelTaper(float increment) noexcept
{
    const float t = 2.0f - 8.0f * std::clamp(increment, 0.125f, 0.25f);
    const float t2 = t * t;
    return 0.5f * (t2 * t2);
}

// One subtraction is enough because both increments are capped at 0.5.
float advancePhase(float p, float increment) noexcept
{
    const float next = p + increment;
    return next >= 1.0f ? next - 1.0f : next;
}

} // namespace

DualBasicShapesOscillator::DualBasicShapesOscillator(float rate) noexcept
    : sampleRate(rate), shapeRampLength(static_cast<std::uint64_t>(rate * 0.005f)),
      shapes{basic_shapes::kShapes[0], basic_shapes::kShapes[1], basic_shapes::kShapes[2], basic_shapes::kShapes[3]}
{
}

void DualBasicShapesOscillator::setFrequency(float f) noexcept
{
    frequency = f;
    increment1 = std::min(0.5f * sampleRate, f) / sampleRate;
    level1 = levelTaper(increment1);
}

// Runs on every tick, so changes to detune or to increment1 need no call of their own. The taper
// sees the increment before the cap.
void DualBasicShapesOscillator::updateOsc2() noexcept
{
    const float i = increment1 * dsp::fastExp2(detune);
    level2 = levelTaper(i);
    increment2 = std::min(i, 0.5f);
}

float DualBasicShapesOscillator::tick() noexcept
{
    basic_shapes::advanceShapeGlide(shape, crossfade);
    updateOsc2();
    phaseChase = std::fabs(increment1 - increment2) >= 1e-6f ? 0.0f : 10.0f / sampleRate;
    const float p1 = phase1, p2 = phase2;
    phase1 = advancePhase(p1, increment1);
    phase2 = advancePhase(p2, increment2);
    if (phaseChase > 0.0f) {
        // Across the wrap the pull takes -d, not the wrapped distance.
        float d = phase2 - phase1;
        // Phases 0.1 and 0.9 give d = 0.8, which becomes -0.8: phase1 moves down through zero, and
        // frac() brings it back into the cycle.
        if (std::fabs(d) > 0.5f)
            d = -d;
        phase1 = basic_shapes::frac(phase1 + d * phaseChase);
    }
    const auto &f = crossfade;
    const float s1 = f.weightA * shapes[f.indexA](p1, increment1) + f.weightB * shapes[f.indexB](p1, increment1);
    const float s2 = f.weightA * shapes[f.indexA](p2, increment2) + f.weightB * shapes[f.indexB](p2, increment2);
    return level1 * s1 + level2 * s2;
}

void DualBasicShapesOscillator::reset() noexcept
{
    phase1 = phase2 = 0.0f;
    shape.finish();
    crossfade.set(shape.target);
}

} // namespace kelmara::blocks::pland
