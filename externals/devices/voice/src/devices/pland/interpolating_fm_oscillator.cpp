/*
 * Plays two FM voices that share one carrier phase, each with its own modulator, and crossfades
 * between them. deriveModulators() maps a position in the multiplier table to two neighbouring
 * entries and their gains; tick() calls it while the position glides and computes both voices in
 * one vector.
 */
#include "externals/devices/voice/blocks/devices/pland/interpolating_fm_oscillator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::pland {

namespace {

float advancePhase(float p, float increment) noexcept
{
    const float next = p + increment;
    return next >= 1.0f ? next - 1.0f : next;
}

} // namespace

// Twelve semitones give 2, nineteen about 2.997.
std::vector<float> makeMultipliersFromSemitones(std::initializer_list<float> semitones)
{
    std::vector<float> m;
    m.reserve(semitones.size());
    for (float s : semitones)
        m.push_back(dsp::fastExp2(s * 0.083333336f));
    return m;
}

namespace detail {

InterpolatingFmOscillator::InterpolatingFmOscillator(float rate, std::vector<float> table)
    : sampleRate(rate), multipliers(std::move(table)), glideLength(static_cast<std::uint64_t>(rate * 0.005f))
{
}

// Modulator A takes even table slots and B odd ones, so a slot changes just where its own gain is
// zero and the sweep stays free of jumps. With 8 entries and v = 0.5, q is 3.5: A gets slot 4, B
// slot 3, each at gain 0.5. The table needs at least one entry, since last is size() - 1.
void InterpolatingFmOscillator::deriveModulators(float v) noexcept
{
    const std::size_t last = multipliers.size() - 1;
    const float top = static_cast<float>(last);
    const float q = std::clamp(v * top, 0.0f, top);
    const float h = q / 2.0f;
    // Halves go up: the integer part of h + 0.49999997.
    const auto nearest = static_cast<std::size_t>(h + 0.49999997f);
    // The limit matters at the top of a table of even size, where rounding up would run past the
    // last entry.
    const std::size_t iA = std::min(2 * nearest, last);
    const std::size_t iB = std::min(2 * static_cast<std::size_t>(std::floor(h)) + 1, last);
    modulatorIncrementA = std::min(multipliers[iA] * baseIncrement, 0.5f);
    modulatorIncrementB = std::min(multipliers[iB] * baseIncrement, 0.5f);
    float g = q - 2.0f * std::floor(q / 2.0f);
    // Folds the 0 to 2 ramp into a triangle, so B peaks at odd positions.
    if (g >= 1.0f)
        g = 2.0f - g;
    modulatorGainA = 1.0f - g;
    modulatorGainB = g;
}

float InterpolatingFmOscillator::tick() noexcept
{
    using Quad = dsp::Vec<float, 4>;
    modulationAmount.advance();
    // Comes before the phases advance, so they step by the new increments.
    if (multiplierPosition.advance())
        deriveModulators(multiplierPosition.current);
    const float pC = carrierPhase;
    const Quad p(modulatorPhaseA, modulatorPhaseB, 0.0f, 0.0f);
    const Quad increment(modulatorIncrementA, modulatorIncrementB, 0.0f, 0.0f);
    carrierPhase = advancePhase(pC, carrierIncrement);
    modulatorPhaseA = advancePhase(modulatorPhaseA, modulatorIncrementA);
    modulatorPhaseB = advancePhase(modulatorPhaseB, modulatorIncrementB);
    // Both voices side by side, lanes 0 and 1.
    const Quad r(baseIncrement);
    // Keeps index * r + r + increment within 0.4 of the rate to hold down aliasing. With r = 0.1
    // and a modulator increment of 0.2 the index may reach 1; where nothing is left the max()
    // below stops it at 0.
    const Quad limit = (Quad(0.4f) - r - increment) / r;
    const Quad index = dsp::min(Quad(modulationAmount.current), dsp::max(Quad(0.0f), limit));
    const Quad arg = Quad(pC) + index * dsp::fastSinCycles(p);
    const Quad voices = dsp::fastSinCycles(arg - dsp::floor(arg));
    return modulatorGainA * voices[0] + modulatorGainB * voices[1];
}

void InterpolatingFmOscillator::reset(float p) noexcept
{
    carrierPhase = p;
    modulatorPhaseA = modulatorPhaseB = 0.0f;
    // A position at rest needs no new modulators.
    if (multiplierPosition.running()) {
        multiplierPosition.finish();
        deriveModulators(multiplierPosition.current);
    }
    modulationAmount.finish();
}

} // namespace detail

} // namespace kelmara::blocks::pland
