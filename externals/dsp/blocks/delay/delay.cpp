/*
 * Holds the delay's settings, coefficients and state resets, while the per-sample work sits in
 * routines picked through a table. Setters that change a discrete choice finish with select, which
 * points the ticker at the routine for the new combination; continuous settings just update stored
 * values. The constructor sizes the lines and the tape first, because the smoothing reset derives
 * its limits from the line size.
 */
#include "externals/dsp/blocks/delay/delay.h"

#include <algorithm>
#include <cmath>

#include "externals/dsp/blocks/delay/delay_tick.h"
#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::delay {

namespace {

std::uint64_t lineSpan(float sampleRate) noexcept
{
    return static_cast<std::uint64_t>(5.32f * sampleRate);
}

} // namespace

void linearRampSetTarget(LinearRamp &r, float t, float sampleRate) noexcept
{
    r.length = static_cast<std::uint64_t>(0.025f * sampleRate);
    dsp::linearRampStart(r, t);
}

Delay::Delay(float rate) : sampleRate(rate), oscillatorIncrement(2.0f / rate)
{
    ticker.fillTable(this);
    const std::uint64_t span = lineSpan(rate);
    lines.left.resize(span + 4);
    lines.right.resize(span + 4);
    tape.setCapacity(span + 2);
    // The exponent is the logarithm of 50, so the follower covers 98 % of a change in 0.4 s; at 48
    // kHz alpha is about 0.0002.
    const float alpha = static_cast<float>(1.0 - std::exp(-3.912023005428146 / (0.4 * static_cast<double>(rate))));
    followerCoefficient = {alpha, alpha};
    computeEdgeCoefficients(1.0f);
    gains = dsp::computeDryWetGains(dryWetRatio, dsp::DryWetGainMode::RaisedCosine);
    select();
    clearDelayLines();
    resetSmoothingState();
    clearFilterState();
}

void Delay::setDryWetRatio(float r) noexcept
{
    dryWetRatio = r;
    gains = dsp::computeDryWetGains(r, dsp::DryWetGainMode::RaisedCosine);
}

void Delay::setFilterEnabled(bool on) noexcept
{
    // Clears on the off-to-on change alone, so old filter state is not heard and repeated calls do
    // not disturb a running filter.
    if (on && !filterOn)
        clearFilterState();
    filterOn = on;
    select();
}

void Delay::setFilterFrequency(float hz) noexcept
{
    filterFrequency = hz;
    computeEdgeCoefficients(1.0f);
}

void Delay::setFilterBandwidth(float octaves) noexcept
{
    // Half the width goes to each side: 2 octaves give a factor of 2, so 1000 Hz spans 500 to 2000
    // Hz.
    bandwidthFactor = dsp::fastExp2(octaves * 0.5f);
    computeEdgeCoefficients(1.0f);
}

// NaN compares unequal to 0, so a NaN amount counts as active.
void Delay::setModulationAmountTime(float amount) noexcept
{
    timeModulationAmount = amount;
    const bool on = amount != 0.0f;
    if (on != timeModulationOn) {
        timeModulationOn = on;
        select();
    }
}

void Delay::setModulationAmountFilter(float amount) noexcept
{
    filterModulationAmount = amount;
    const bool on = amount != 0.0f;
    if (on != filterModulationOn) {
        filterModulationOn = on;
        select();
    }
}

void Delay::setPingPongEnabled(bool on) noexcept
{
    pingPong = on;
    select();
}

void Delay::setEcoProcessing(bool on) noexcept
{
    eco = on;
    select();
}

void Delay::setSmoothingMode(SmoothingMode m) noexcept
{
    // A fourth mode has no routines: selecting it would leave none current.
    if (static_cast<std::uint32_t>(m) > static_cast<std::uint32_t>(SmoothingMode::jump) || m == mode)
        return;
    // The new mode starts settled at the current delay times instead of resuming positions left
    // from its last use.
    resetSmoothingState();
    mode = m;
    select();
}

void Delay::clearDelayLines() noexcept
{
    // The count matches the five zeros written below, so the samples counted as valid are silent
    // and older audio stays outside them.
    validSamples = 5;
    for (int i = 0; i < 5; ++i) {
        lines.left.write(0.0f);
        lines.right.write(0.0f);
    }
}

void Delay::resetSmoothingState() noexcept
{
    // Both lines have the same size; the left one serves both channels.
    const auto hi = static_cast<float>(lines.left.size() - 3);
    const auto offset = [&](float t) { return std::clamp(sampleRate * t - 1.0f, 1.0f, hi); };
    const Pair d{offset(delayTimes.left), offset(delayTimes.right)};
    followerStage1 = d;
    followerStage2 = d;
    fadeTapA = {double(d.left), double(d.right)};
    // With both taps on the same offset and the ramp resting on the active one, no crossfade is
    // left in progress.
    fadeTapB = fadeTapA;
    fadeRamp.current = fadeRamp.target = static_cast<float>(activeTap);
    fadeRamp.remaining = 0;
    fadeRamp.length = 0;
    tape.reset(d.left, d.right);
}

void Delay::reset() noexcept
{
    clearDelayLines();
    resetSmoothingState();
    clearFilterState();
}

std::size_t Delay::routineIndex() const noexcept
{
    // The weights must follow the order of the Switcher's parameters, the first being the highest
    // bit. Eco selects linear interpolation and its absence cubic. Cubic, fade and filter on give
    // 128 + 8 + 1 = 137; eco with jump gives 16 + 4 = 20.
    return (eco ? 0u : 128u) + (filterModulationOn ? 64u : 0u) + (timeModulationOn ? 32u : 0u) +
           static_cast<std::size_t>(mode) * 8u + (eco ? 4u : 0u) + (pingPong ? 2u : 0u) + (filterOn ? 1u : 0u);
}

void Delay::computeEdgeCoefficients(float factor) noexcept
{
    constexpr float twoPi = 6.28318548f;
    const float lower = filterFrequency / bandwidthFactor * factor;
    const float upper = filterFrequency * bandwidthFactor * factor;
    // The limits apply after scaling: 100 Hz with a factor of 4 asks for 25 Hz and gets 50, while
    // the upper edge stays at 400.
    const float wLow = twoPi * (lower < 50.0f ? 50.0f : lower) / sampleRate;
    const float wHigh = twoPi * (upper > 18000.0f ? 18000.0f : upper) / sampleRate;
    const float gLow = 2.0f * dsp::prewarpedTangent(wLow);
    const float gHigh = 2.0f * dsp::prewarpedTangent(wHigh);
    edgeCoefficients[0] = gLow;
    edgeCoefficients[1] = gLow;
    edgeCoefficients[2] = gHigh;
    edgeCoefficients[3] = gHigh;
}

float Delay::targetOffset(float seconds) const noexcept
{
    // Uses the same formula as resetSmoothingState, so after a reset the followers already sit on
    // their targets.
    return std::clamp(sampleRate * seconds - 1.0f, 1.0f, static_cast<float>(lines.left.size() - 3));
}

dsp::StereoPair<double> Delay::computeDelayIndexesRepitchMode(const Pair &targets, const Pair &rates) noexcept
{
    const auto follow = [](float &d, float t, float a) {
        // Near 6000 samples floats are about 0.0005 apart, so with alpha near 0.0002 the steps
        // round away roughly a sample short of the target.
        const float next = d * (1.0f - a) + a * t;
        // Once the one-pole stops moving in single precision it lands on the target.
        d = next == d ? t : next;
    };
    follow(followerStage1.left, targets.left, followerCoefficient.left);
    follow(followerStage1.right, targets.right, followerCoefficient.right);
    const float d[2] = {followerStage1.left, followerStage1.right};
    const float r[2] = {rates.left, rates.right};
    const auto p = tape.advance(d, r, validSamples - 1);
    return {p[0], p[1]};
}

void Delay::clearFilterState() noexcept
{
    for (auto &stage : filterState)
        for (auto &state : stage)
            state[0] = state[1] = 0.0f;
}

} // namespace kelmara::blocks::delay
