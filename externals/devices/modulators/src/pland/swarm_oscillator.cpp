/*
 * Adds up two layers of twelve voices tuned to chord ratios, with the pitches drifting on random
 * ramps. The twelve lie in three vectors of four. At each control step updateFrequencies moves the
 * ramps and sets the phase increments; each sample then runs all voices and crossfades the layers
 * by the chord position. One noise source serves the starting phases and the ramps, so the order
 * of draws matters.
 */
#include "externals/devices/modulators/blocks/pland/swarm_oscillator.h"

#include "externals/devices/voice/blocks/devices/pland/basic_shape_set.h"
#include "externals/dsp/fast_math.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kelmara::blocks::pland {

namespace {

using Noise = dsp::UniformNoiseBase<dsp::Vec<unsigned int, 4>>;

// One step of every lane as n in [2, 4).
SwarmVec draw(Noise &n) noexcept
{
    // 23 random bits fill the mantissa under the exponent of 2.0, which gives even steps from 2 up
    // to just below 4; the two helpers below map that to 0..1 and -1..1.
    return dsp::bitCast<float>(dsp::Vec<unsigned int, 4>(0x40000000u) | (dsp::detail::xorshiftStep(n.x, n.y) >> 9));
}
SwarmVec drawUnipolar(Noise &n) noexcept { return draw(n) * 0.5f - 1.0f; }
SwarmVec drawBipolar(Noise &n) noexcept { return draw(n) - 3.0f; }

// Four voices at once; a is the increments' magnitude.
template <SwarmOscType Kind> SwarmVec wave(const SwarmVec &p, const SwarmVec &a) noexcept
{
    if constexpr (Kind == SwarmOscType::Sine)
        return dsp::sineFullPeriod(p);
    else if constexpr (Kind == SwarmOscType::Triangle)
        return basic_shapes::triangle(p, a);
    else if constexpr (Kind == SwarmOscType::Saw)
        return basic_shapes::saw(p, a);
    else
        return basic_shapes::square(p, a);
}

// The sum of a bank's four voices, lane 0 first, each then stepped on.
template <SwarmOscType Kind> float runBank(SwarmVec &phase, const SwarmVec &increment) noexcept
{
    const SwarmVec values = wave<Kind>(phase, dsp::abs(increment));
    const SwarmVec next = phase + increment;
    // Increments are at most half a cycle, by the cap in updateFrequencies, so taking off 1 once
    // is enough.
    phase = dsp::select<float, 4>(next >= SwarmVec(1.0f), next - 1.0f, next);
    return values[0] + values[1] + values[2] + values[3];
}

} // namespace

// Periods are counted in control steps of 32 samples, and are at least 1 because the slope is
// divided by them: at 48000 Hz they run from 484 to 968 steps. The ramp keeps only the address of
// n, which must outlive it.
RandomRamp::RandomRamp(float rate, Noise &n) noexcept
    : controlRate(rate * 0.03125f), minPeriod(dsp::max(SwarmVec(1.0f), SwarmVec(0.32289314f) * controlRate)),
      zezPeriod(dsp::max(SwarmVec(1.0f), SwarmVec(0.6457863f) * controlRate)), value(0.0f), target(0.0f),
      slope(0.0f), direction(1.0f), noise(&n)
{
}

SwarmVec RandomRamp::step() noexcept
{
    value = value + slope;
    bool any = false;
    std::array<bool, 4> reached{};
    for (int lane = 0; lane < 4; ++lane) {
        // Multiplying by direction lets one comparison serve both ways: falling to -0.5, a value
        // of -0.6 gives 0.5 <= 0.6. All zeros also count as reached, so the first step picks a
        // target in every lane.
        reached[static_cast<std::size_t>(lane)] = direction[lane] * target[lane] <= direction[lane] * value[lane];
        any = any || reached[static_cast<std::size_t>(lane)];
    }
    if (any) {
        const SwarmVec u = drawUnipolar(*noise);
        const SwarmVec period = dsp::floor(minPeriod + (zezPeriod - minPeriod) * u);
        const SwarmVec t = drawBipolar(*noise);
        const SwarmVec newSlope = (t - value) / period;
        for (int lane = 0; lane < 4; ++lane) {
            if (!reached[static_cast<std::size_t>(lane)])
                continue;
            // The value is set on the old target, which must be read before the new one replaces
            // it; this keeps overshoot from adding up.
            value.v[lane] = target[lane];
            slope.v[lane] = newSlope[lane];
            target.v[lane] = t[lane];
        }
    }
    for (int lane = 0; lane < 4; ++lane)
        direction.v[lane] = slope[lane] >= 0.0f ? 1.0f : -1.0f;
    return value;
}

const std::array<std::array<SwarmVec, 3>, 9> &getChords() noexcept
{
    constexpr float t2 = 2.0f / 3.0f, t4 = 4.0f / 3.0f, t5 = 5.0f / 3.0f;
    // Ratios to the base frequency, twelve to a chord. setChord counts on nine rows, with 8 as its
    // highest index.
    static const std::array<std::array<SwarmVec, 3>, 9> chords{{
        {SwarmVec(1, 1, 1, 1), SwarmVec(1, 1, 1, 1), SwarmVec(1, 1, 1, 1)},
        {SwarmVec(1, 1, 1, 1), SwarmVec(1, 1, 1, 1), SwarmVec(2, 2, 2, 2)},
        {SwarmVec(0.5f, 0.5f, 1, 1), SwarmVec(2, 2, 4, 4), SwarmVec(0.5f, 1, 2, 4)},
        {SwarmVec(0.5f, t2, 1, 1), SwarmVec(2, 2, 3, 4), SwarmVec(0.5f, t2, 3, 4)},
        {SwarmVec(0.5f, t2, 1, 1), SwarmVec(0.5f, t2, 1.5f, 3), SwarmVec(1.5f, 2, 2, 3)},
        {SwarmVec(1.5f, t2, 4, t4), SwarmVec(0.5f, t2, 1, t4), SwarmVec(1.5f, 2, 3, 4)},
        {SwarmVec(0.5f, 1.5f, t2, t4), SwarmVec(2, 3, 4, 5), SwarmVec(1.5f, 3, 4, 5)},
        {SwarmVec(0.5f, 1.2f, 1, 5), SwarmVec(t5, t2, 8, t4), SwarmVec(1.5f, 3, 4, 6)},
        {SwarmVec(0.5f, 0.5f, 0.25f, 1), SwarmVec(3, 4, 9, 15), SwarmVec(8, 12, 16, 11)},
    }};
    return chords;
}

template <SwarmOscType Kind>
SwarmOscillator<Kind>::SwarmOscillator(float rate)
    : sampleRate(rate), ramps{RandomRamp(rate, noise), RandomRamp(rate, noise), RandomRamp(rate, noise)},
      spacingRampLength(static_cast<std::uint64_t>(rate * 0.005f))
{
    for (SwarmVec &p : phaseA)
        p = drawUnipolar(noise);
    for (SwarmVec &p : phaseB)
        p = drawUnipolar(noise);
    incrementA.fill(SwarmVec(0.0f));
    incrementB.fill(SwarmVec(0.0f));
    updateTrigger.remaining = 1;
    // The callback keeps this and the ramps point at noise, so the oscillator must stay where it
    // was built.
    updateTrigger.callback = [this] { updateFrequencies(); };
    setChord(0.0f);
}

template <SwarmOscType Kind> void SwarmOscillator<Kind>::setChord(float x) noexcept
{
    // Even chords go to A and odd ones to B, each changing where its own weight is 0. At x = 0.3,
    // p is 1.2, so a is 2, b is 3 and the weights are 0.6 and 0.4. At x = 1 both are 8 and B has
    // weight 0.
    const float p = 4.0f * x;
    const auto a = static_cast<std::size_t>(std::min(8.0f, 2.0f * std::round(p)));
    const auto b = static_cast<std::size_t>(std::min(8.0f, 2.0f * std::floor(p) + 1.0f));
    float m = std::fmod(std::fabs(8.0f * x), 2.0f);
    if (m >= 1.0f)
        m = 2.0f - m;
    chordA = getChords()[a];
    chordB = getChords()[b];
    weightA = SwarmVec(1.0f - m);
    weightB = SwarmVec(m);
}

template <SwarmOscType Kind> void SwarmOscillator<Kind>::updateFrequencies() noexcept
{
    const SwarmVec nyquist = sampleRate * 0.5f;
    for (std::size_t k = 0; k < 3; ++k) {
        const SwarmVec d = ramps[k].step();
        // The same ramp moves the layers in opposite directions: with d = 0.5 and motionDepth
        // 0.02, A is at 1.01 and B at 0.99 of its pitch.
        const SwarmVec fA = dsp::min(SwarmVec(frequency) * chordA[k] * (SwarmVec(1.0f) + d * motionDepth), nyquist);
        const SwarmVec fB = dsp::min(SwarmVec(frequency) * chordB[k] * (SwarmVec(1.0f) - d * motionDepth), nyquist);
        incrementA[k] = fA / sampleRate;
        incrementB[k] = fB / sampleRate;
    }
}

template <SwarmOscType Kind> float SwarmOscillator<Kind>::tick() noexcept
{
    updateTrigger.tick();
    // The position is read after its step.
    if (spacing.advance())
        setChord(spacing.current);
    float a = 0, b = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        a += runBank<Kind>(phaseA[k], incrementA[k]);
        b += runBank<Kind>(phaseB[k], incrementB[k]);
    }
    return outputGain * (weightA[0] * a + weightB[0] * b);
}

template class SwarmOscillator<SwarmOscType::Sine>;
template class SwarmOscillator<SwarmOscType::Triangle>;
template class SwarmOscillator<SwarmOscType::Saw>;
template class SwarmOscillator<SwarmOscType::Square>;

} // namespace kelmara::blocks::pland
