/*
 * Shapes its input into vowels with five parallel band-passes, four of them run together in SIMD
 * lanes and the fifth on its own. morph slides the first four frequencies and the gains of
 * formants two to five through a table of five vowels, while the frequency control scales all five
 * formants together. tick() recomputes the targets when they are marked dirty, then smooths the
 * gains.
 */
#include "externals/devices/voice/blocks/devices/pland/vowel_filter.h"

#include "externals/dsp/fast_math.h"

#include <algorithm>
#include <cmath>

namespace kelmara::blocks::pland {

namespace vowel_detail {

float calculateScaleForFrequency(float f) noexcept
{
    static const float mInvLog2FrequencyRange = 0.1f;
    static const float mLog2MinFrequency = 4.321935f;
    f = std::isnan(f) ? 20.0f : std::clamp(f, 20.0f, 20480.0f);
    // The ten octaves from 20 Hz to 20480 Hz map to four octaves of scale: 20 Hz gives 0.25, 640
    // Hz gives 1 and 20480 Hz gives 4.
    return dsp::fastExp2(4.0f * mInvLog2FrequencyRange * (dsp::fastLog2(f) - mLog2MinFrequency) - 2.0f);
}

} // namespace vowel_detail

namespace {

// The table's value between two vowels.
float between(const float (&table)[5], int i, float t) noexcept
{
    // At the last vowel there is no right-hand neighbour, so table[i + 1] must not be read.
    return i >= 4 ? table[4] : table[i] * (1.0f - t) + table[i + 1] * t;
}

} // namespace

PlandVowelFilter::PlandVowelFilter(float rate) noexcept
    : sampleRate(rate), gainSmoothing(dsp::onePoleCoefficient(0.005f, rate))
{
}

void PlandVowelFilter::setFrequency(float f) noexcept
{
    formantScale = vowel_detail::calculateScaleForFrequency(f);
    formantsDirty = true;
}

void PlandVowelFilter::updateFormants() noexcept
{
    using namespace vowel_detail;
    const float x = std::clamp(4.0f * morph, 0.0f, 4.0f);
    // morph = 0.6 gives x = 2.4, which is 40 % of the way from vowel 2 to vowel 3, counted from 0.
    const int i = static_cast<int>(x);
    const float t = x - static_cast<float>(i);
    const float scale = 6.2831855f * formantScale / sampleRate;
    tuning = Quad(dsp::prewarp(between(kFormantFrequency1, i, t) * scale), dsp::prewarp(between(kFormantFrequency2, i, t) * scale),
                  dsp::prewarp(between(kFormantFrequency3, i, t) * scale), dsp::prewarp(between(kFormantFrequency4, i, t) * scale));
    // 31101.7676 is 2 pi times 4950 Hz.
    tuningFifth = dsp::prewarp(31101.7676f * formantScale / sampleRate);
    // 10^((level - 10) / 20): every formant sits 10 dB below its level.
    const float(*levels[4])[5] = {&kFormantGain2, &kFormantGain3, &kFormantGain4, &kFormantGain5};
    // Index n belongs to formant n + 2, as formant 1 has its own unsmoothed gain. A level of 10
    // gives a gain of 1, and 0 about 0.32.
    for (int n = 0; n < 4; ++n)
        gainTarget[n] = dsp::fastExp2(between(*levels[n], i, t) * 0.166096404f - 1.660965f);
}

float PlandVowelFilter::tick(float x) noexcept
{
    if (formantsDirty) {
        updateFormants();
        formantsDirty = false;
    }
    for (int n = 0; n < 4; ++n)
        gainCurrent[n] += (gainTarget[n] - gainCurrent[n]) * gainSmoothing;
    const Quad bp = dsp::stateVariableTick(tuning, Quad(dampingCoefficient), state1, state2, Quad(x)).bp;
    const float bp5 = dsp::stateVariableTick(tuningFifth, dampingCoefficient, state1Fifth, state2Fifth, x).bp;
    return 1.7f * (formantGain1 * bp[0] + gainCurrent[0] * bp[1] + gainCurrent[1] * bp[2] + gainCurrent[2] * bp[3] +
                   gainCurrent[3] * bp5);
}

void PlandVowelFilter::reset() noexcept
{
    state1 = state2 = Quad(0.0f);
    state1Fifth = state2Fifth = 0.0f;
    // Must come before the copy below, or the gains would snap to outdated targets.
    if (formantsDirty) {
        updateFormants();
        formantsDirty = false;
    }
    gainCurrent = gainTarget;
}

} // namespace kelmara::blocks::pland
