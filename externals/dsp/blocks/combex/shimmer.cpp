/*
 * Runs a stereo feedback loop one sample at a time: tick adds the last sample's feedback to the
 * input, blends in a pitch-shifted copy, passes the result through eight modulated all-passes and
 * a damping shelf, and stores it as the next feedback with the channels swapped. The setters keep
 * the raw setting and recompute the gains and coefficients that depend on it, so tick only reads
 * them. Delay memory is sized once, in the constructor.
 */
#include "externals/dsp/blocks/combex/shimmer.h"

#include <cmath>

namespace kelmara::blocks::combex {

namespace {

// Seconds, left and right; each column adds up to one second.
constexpr std::array<float, 8> kBaseSecondsL = {0.02265f,  0.049306f, 0.05419406f, 0.036189f,
                                                0.128044f, 0.24643f,  0.22897f,    0.234217f};
constexpr std::array<float, 8> kBaseSecondsR = {0.038886f, 0.045748f, 0.115366f, 0.109973f,
                                                0.101729f, 0.17932f,  0.204729f, 0.204249f};

} // namespace

CombexShimmer::CombexShimmer(float sampleRate) : constructionRate(sampleRate), fs(sampleRate), shifter(sampleRate)
{
    // Must come before the sizing loop, which reads the bases and depths filled in here.
    setProcessingSampleRate(sampleRate);
    // Room for size factor 2 and full modulation.
    double sumL = 0, sumR = 0;
    for (int k = 0; k < 8; ++k) {
        const double cL = std::max(2.0, 2.0 * bases[k].left + depths[k].left + 2.0);
        const double cR = std::max(2.0, 2.0 * bases[k].right + depths[k].right + 2.0);
        chains.left[k].line.resize(static_cast<std::uint64_t>(cL) + 1);
        chains.right[k].line.resize(static_cast<std::uint64_t>(cR) + 1);
        sumL += cL;
        sumR += cR;
    }
    longestPath = static_cast<std::uint64_t>(std::max(sumL, sumR));
}

void CombexShimmer::setProcessingSampleRate(float rate) noexcept
{
    // Capped at the construction rate because the all-pass lines are sized for it; a higher rate
    // would ask for longer delays than they hold.
    fs = std::min(constructionRate, rate);
    dcK = Sample(shelfCoefficient(0.5f, fs));
    shifter.setProcessingSampleRate(rate);
    updateAllpassDelayTimes();
    increment = modulationRate / fs;
    updateShelf();
}

void CombexShimmer::updateAllpassDelayTimes() noexcept
{
    for (int k = 0; k < 8; ++k) {
        bases[k] = Sample(kBaseSecondsL[k] * fs, kBaseSecondsR[k] * fs);
        // At 48 kHz the first left line has a base of 1087.2 samples and so swings by about 3.08;
        // very short bases get no swing.
        depths[k] = Sample(std::max(0.0f, 0.00375f * bases[k].left - 1.0f),
                           std::max(0.0f, 0.00375f * bases[k].right - 1.0f));
    }
}

void CombexShimmer::updateGain() noexcept
{
    // The loop is measured in seconds: the size factor is its mean length.
    // The all-passes ring, so the loop's group delay spreads about that
    // mean and the band's tail follows the longer delays: the loop time
    // counts the ratio of one all-pass's RMS group delay to its mean.
    g = decayGain(sizeFactor * ringing, decayTime, 1.0f, frozen);
}

void CombexShimmer::updateShelf() noexcept
{
    // Larger loops make fewer passes a second, so each pass cuts the highs more: a size factor of
    // 1/16 gives 0.55, a factor of 1/8 gives 0.30.
    a = frozen ? 1.0f : std::pow(0.55f, 16.0f * sizeFactor);
    // Interpolates in octaves from about 19 kHz down to 800 Hz, so damping 0.5 lands near 3.9 kHz.
    cutoff = dsp::fastExp2(14.21371f * (1.0f - damping) + 9.64385f * damping);
    shelfK = Sample(shelfCoefficient(cutoff, fs));
    shelfBand = Sample(std::sqrt(a) * 1.4142135f);
    shelfHigh = Sample(a);
}

void CombexShimmer::updateShimmerGain() noexcept
{
    // At +12 semitones an amount of 0.5 becomes 0.3, while downward shifts keep 0.5. Zero when
    // frozen, so the held sound stops climbing or falling.
    shimmer = frozen ? 0.0f : amount * (pitch > 0.0f ? 1.0f - 0.4f * pitch / 12.0f : 1.0f);
}

void CombexShimmer::setDecayTime(float seconds) noexcept
{
    decayTime = seconds;
    updateGain();
}

void CombexShimmer::setSize(float x) noexcept
{
    size = x;
    sizeFactor = dsp::fastExp2(5.0f * x - 4.0f);
    updateGain();
    updateShelf();
}

void CombexShimmer::setDamping(float d) noexcept
{
    damping = d;
    updateShelf();
}

void CombexShimmer::setDiffusion(float x) noexcept
{
    const float root = std::sqrt(x);
    const float gain = 0.17f * (1.0f - root) + 0.87f * root;
    for (auto *chain : {&chains.left, &chains.right})
        for (auto &allpass : *chain)
            allpass.gain = gain;
    const float c2 = gain * gain;
    // Gain 0.87 gives about 2.69 and gain 0.17 about 1.03. The gain has to stay below 1 for the
    // division to hold.
    ringing = std::sqrt((1.0f + c2) / (1.0f - c2));
    updateGain();
}

void CombexShimmer::setModulation(float x) noexcept
{
    const float root = std::sqrt(x);
    depth = root * root * root;
    // Goes from 2 Hz at x = 0 to 0.1 Hz at x = 1, so deeper modulation is also slower.
    modulationRate = dsp::fastExp((1.0f - root) * 0.6931f + root * -2.3026f);
    increment = modulationRate / fs;
}

void CombexShimmer::setShimmer(float x) noexcept
{
    amount = x;
    updateShimmerGain();
}

void CombexShimmer::setPitchShift(float semitones) noexcept
{
    pitch = semitones;
    shifter.setPitchShift(semitones);
    updateShimmerGain();
}

void CombexShimmer::setFreezeEnabled(bool on) noexcept
{
    frozen = on;
    updateGain();
    updateShelf();
    updateShimmerGain();
}

void CombexShimmer::reset() noexcept
{
    feedback = Sample(0.0f);
    phase = 0.0f;
    dcS1 = dcS2 = shelfS1 = shelfS2 = Sample(0.0f);
    shifter.reset();
    for (auto *chain : {&chains.left, &chains.right})
        for (auto &allpass : *chain)
            allpass.line.clear();
}

Sample CombexShimmer::tick(const Sample &in) noexcept
{
    const Sample x = in + feedback;
    const Sample p = shifter.tick(x);
    // The high-pass keeps an offset in the shifted signal from building up around the loop.
    const Sample h = svfTick(dcK, dcS1, dcS2, p).high;
    Sample u = Sample(1.0f - shimmer) * x + Sample(shimmer) * h;

    const float phi = phase;
    phase = advancePhase(phase, increment);
    for (int k = 0; k < 8; ++k) {
        float q = phi + 0.125f * float(k);
        q = q >= 1.0f ? q - 1.0f : q;
        const float s = dsp::sineFullPeriod(q);
        const double delayL = sizeFactor * bases[k].left + depth * s * depths[k].left;
        // The minus sign makes the right delay shrink while the left one grows.
        const double delayR = sizeFactor * bases[k].right - depth * s * depths[k].right;
        u = Sample(allpassStep(chains.left[k], delayL - 1.0, u.left), allpassStep(chains.right[k], delayR - 1.0, u.right));
    }

    const auto z = svfTick(shelfK, shelfS1, shelfS2, u);
    const Sample shelved = z.low + shelfBand * z.band + shelfHigh * z.high;
    feedback = Sample(g * shelved.right, g * shelved.left);
    return shelved * Sample(1.3489629f);
}

} // namespace kelmara::blocks::combex
