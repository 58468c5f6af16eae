/*
 * Plays white noise through a lowpass and then a highpass whose corners lie symmetrically around a
 * centre frequency. updateFilters() turns frequency, offset and narrow into the gain, damping and
 * corners that tick() uses, so it has to follow a change to any of them.
 */
#include "externals/devices/voice/blocks/devices/pland/filtered_noise.h"

#include <algorithm>
#include <cmath>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::pland {

float FilteredNoiseOscillator::Stage::tick(float x) noexcept
{
    const auto out = dsp::stateVariableTick(gain, damping, s1, s2, x);
    const float hp = x - damping * out.bp - out.lp;
    return lowpassMix * out.lp + bandpassMix * out.bp + highpassMix * hp;
}

FilteredNoiseOscillator::FilteredNoiseOscillator(float rate)
    : sampleRate(rate), level(1.5f * std::sqrt(rate * 2.2675737e-5f))
{
    updateFilters();
}

void FilteredNoiseOscillator::setOffset(float o) noexcept
{
    // Offset 0 gives a quarter of the frequency, 0.5 the frequency itself, 1 four times it.
    frequencyMultiplier = 0.25f * dsp::detail::exp2Biased(4.0f * o + 127.0f);
    updateFilters();
}

void FilteredNoiseOscillator::updateFilters() noexcept
{
    // Narrow works in two stretches: up to 0.75 it closes the band, above that it sharpens the
    // resonance. Both clamps hold their end value outside their own stretch.
    const float n = narrow, r = sampleRate;
    const float a = std::clamp(n, 0.0f, 0.75f);
    const float wide = std::clamp(n, 0.75f, 1.0f);
    float t;
    if (n <= 0.75f) {
        const float b = 0.93333334f * a + 0.3f;
        t = b * b;
    } else {
        // Meets the other branch at t = 1 (+16 dB) and falls to -0.25 (-19 dB) as the resonance
        // grows.
        t = 4.75f - 5.0f * wide;
    }
    // level 10^((28t - 12) / 20).
    noiseGain = level * dsp::detail::exp2Biased(4.650699f * t + 125.00684f);
    const float u = 4.0f * wide - 3.0f;
    // Damping goes from 2 at narrow 0.75 down to 1/12 at 1.
    const float k = 1.0f / (11.5f * u * u + 0.5f);
    float centre = frequency * frequencyMultiplier;
    centre = centre < 20.0f ? 20.0f : std::min(0.5f * r, centre);
    // Six octaves either side when wide open, none from 0.75 on.
    const float spread = dsp::detail::exp2Biased(-8.0f * a + 133.0f);
    // A 440 Hz centre wide open asks for 28160 Hz and 6.9 Hz; at a rate of 44100 the limits make
    // that 22050 and 20.
    const float upper = std::min(centre * spread, 0.5f * r);
    const float lower = std::max(centre / spread, 20.0f);
    const float w = (1.0f / r) * 6.2831855f;
    lowpassStage.gain = dsp::prewarp(upper * w);
    lowpassStage.damping = k;
    lowpassStage.lowpassMix = 1.0f, lowpassStage.bandpassMix = 0.0f, lowpassStage.highpassMix = 0.0f;
    highpassStage.gain = dsp::prewarp(lower * w);
    highpassStage.damping = k;
    highpassStage.lowpassMix = 0.0f, highpassStage.bandpassMix = 0.0f, highpassStage.highpassMix = 1.0f;
}

float FilteredNoiseOscillator::tick() noexcept
{
    const float x = dsp::uniformBipolarStep(noise) * noiseGain;
    return highpassStage.tick(lowpassStage.tick(x));
}

void FilteredNoiseOscillator::reset() noexcept
{
    lowpassStage.s1 = lowpassStage.s2 = 0.0f;
    highpassStage.s1 = highpassStage.s2 = 0.0f;
}

} // namespace kelmara::blocks::pland
