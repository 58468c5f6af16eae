/*
 * Turns the tank's delayed signal into what the loop adds to its next input. The setters here
 * store a setting and refresh the values derived from it: a crossover coefficient per side and a
 * gain per band. tick relies on those cached values, so a change to their inputs has to go through
 * the matching update method.
 */
#include "externals/dsp/blocks/combex/diffuser_feedback.h"

#include "externals/dsp/blocks/combex/velvet_buffer.h"

namespace kelmara::blocks::combex::prism {

DiffuserFeedback::DiffuserFeedback(float sampleRate)
    : fs(sampleRate), lfoIncrement(0.7f / sampleRate), ratePair(sampleRate),
      diffuserSize(maximumDiffuserSize(sampleRate))
{
    // Fixed lengths in samples at every rate: 397 and 5,700 at most.
    allpassA.line.resize(4001);
    allpassA.delay = 4000;
    allpassA.gain = Sample(-0.7f);
    allpassB.line.resize(50001);
    allpassB.delay = 50000;
    allpassB.gain = Sample(-0.25f);
    updateCrossover();
    updateBandGains();
}

void DiffuserFeedback::setProcessingSampleRate(float rate) noexcept
{
    fs = rate;
    ratePair = Sample(rate);
    updateCrossover();
    updateBandGains();
}

void DiffuserFeedback::setDecay(float seconds) noexcept
{
    decay = seconds;
    updateBandGains();
}

void DiffuserFeedback::setLowDecayMultiplier(float multiplier) noexcept
{
    lowMultiplier = multiplier;
    updateBandGains();
}

void DiffuserFeedback::setHighDecayMultiplier(float multiplier) noexcept
{
    highMultiplier = multiplier;
    updateBandGains();
}

// n must be the size the tank runs at, since the gains spread the decay over a pass of that
// length.
void DiffuserFeedback::setDiffuserSize(std::uint64_t n) noexcept
{
    diffuserSize = n;
    updateBandGains();
}

void DiffuserFeedback::setCrossoverFrequency(float hz) noexcept
{
    crossover = Sample(hz);
    updateCrossover();
}

void DiffuserFeedback::updateBandGains() noexcept
{
    // Freeze bypasses the gains in tick; they are kept as if not frozen.
    const auto n = static_cast<float>(diffuserSize);
    // With n = 24,000, a 1 s decay and 48 kHz, a pass lasts half a second and the gain is about
    // 0.032, or -30 dB; a multiplier of 2 makes it about 0.18.
    lowGain = decayGain(n, decay * lowMultiplier, fs, false);
    highGain = decayGain(n, decay * highMultiplier, fs, false);
}

void DiffuserFeedback::updateCrossover() noexcept
{
    k = Sample(shelfCoefficient(crossover.left, ratePair.left), shelfCoefficient(crossover.right, ratePair.right));
}

void DiffuserFeedback::reset() noexcept
{
    stage1S1 = stage1S2 = stage2S1 = stage2S2 = Sample{};
    allpassA.line.clear();
    allpassB.line.clear();
}

Sample DiffuserFeedback::tick(const Sample &delayed, const Sample &last) noexcept
{
    const float p = lfo;
    lfo = advancePhase(p, lfoIncrement);
    // e swings between about 0 and 2, so the first all-pass delays by 337 to 397 samples and the
    // second by 1,700 to 5,700. The reads subtract 1 because position p is a delay of p + 1.
    const double e = static_cast<double>(dsp::sineApprox(triangle(p) * 1.5707964f)) + 1.0;

    const Sample a = allpassStep(allpassA, 30.0 * e + 337.0 - 1.0, delayed);
    Sample d;
    if (frozen) {
        d = a;
    } else if (lowGain == highGain) {
        // The crossover's states wait for the gains to differ again.
        d = a * lowGain;
    } else {
        // Two Butterworth low-passes in series give the low band. Subtracting twice the damped
        // band output leaves an all-passed copy of a, so at equal gains the two bands would sum to
        // a flat magnitude.
        const auto stage1 = svfTick(k, stage1S1, stage1S2, a);
        const Sample low = svfTick(k, stage2S1, stage2S2, stage1.low).low;
        const Sample high = a - Sample(2.0f * kSvfDamping) * stage1.band - low;
        d = low * lowGain + high * highGain;
    }
    const Sample b = allpassStep(allpassB, 2000.0 * e + 1700.0 - 1.0, last);
    return d + b * 0.01f;
}

} // namespace kelmara::blocks::combex::prism
