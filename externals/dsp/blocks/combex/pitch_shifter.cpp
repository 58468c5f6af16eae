/*
 * Shifts pitch by sweeping the read positions of two delay taps. The constructor sizes the lines
 * for its own rate, and later rates are capped at it so that the window cannot outgrow them.
 */
#include "externals/dsp/blocks/combex/pitch_shifter.h"

#include <cmath>

namespace kelmara::blocks::combex {

namespace {

// A tenth of a second in whole samples, halves rounded up.
float tenthOfSecond(float rate) noexcept { return std::floor(0.1f * rate + 0.5f); }

} // namespace

CombexPitchShifter::CombexPitchShifter(float sampleRate) : constructionRate(sampleRate), fs(sampleRate)
{
    const auto lineSize = static_cast<std::uint64_t>(tenthOfSecond(sampleRate)) + 4;
    for (auto *tap : {&tapA, &tapB}) {
        tap->line.resize(lineSize);
        tap->gain = Sample(0.23f);
    }
    setProcessingSampleRate(sampleRate);
}

void CombexPitchShifter::setProcessingSampleRate(float rate) noexcept
{
    fs = std::min(constructionRate, rate);
    W = std::min(tenthOfSecond(fs), 0.1f * fs);
    wobbleInc = 1.0 / fs;
}

// Twelve semitones up give a ratio of 2 and a sweep of about -10 cycles a second. Over a 0.1 s
// window the delay then shrinks by one sample per sample, so a tap reads at double speed.
void CombexPitchShifter::setPitchShift(float semitones) noexcept
{
    const double ratio = dsp::fastExp2(double(semitones) / 12.0);
    // (1 - ratio) * 10 Hz, with 0.1 as the float it was written as.
    sweep = (ratio - 1.0) / -0.10000000149011612;
}

void CombexPitchShifter::reset() noexcept
{
    phase = 0.0;
    wobble = 0.0;
}

Sample CombexPitchShifter::tick(const Sample &x) noexcept
{
    const double w = wobble;
    wobble = advancePhase(wobble, wobbleInc);
    const double inc = (0.04 * dsp::sineFullPeriod(w) + sweep) / fs;
    lastInc = inc;

    const double e = phase;
    double next = e + inc;
    if (next >= 1.0)
        next -= 1.0;
    else if (next < 0.0)
        next += 1.0;
    // A tiny negative next plus 1.0 can round to exactly 1.0; a value just below it keeps the
    // phase under 1.
    phase = next == 1.0 ? 0.9999999999999998 : next;

    double eB = e + 0.5;
    eB = eB >= 1.0 ? eB - 1.0 : eB;
    const Sample a = allpassStep(tapA, e * W + 1.0, x);
    const Sample b = allpassStep(tapB, eB * W + 1.0, x);
    const float fade = 1.0f - std::fabs(2.0f * static_cast<float>(e) - 1.0f);
    return Sample(fade) * a + Sample(1.0f - fade) * b;
}

} // namespace kelmara::blocks::combex
