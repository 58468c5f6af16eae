/*
 * Derives the delay lengths from size, distance and rate, then runs two delay branches whose
 * outputs each feed the other side one sample later. The setters store a value and refresh what
 * depends on it: updateSize the lengths and the loop gain, updateShelves the two loop filters.
 * tick reads the long delays first, filters the sum, sends it through the all-passes and writes
 * the result back.
 */
#include "externals/dsp/blocks/combex/quartz.h"

#include <cmath>

namespace kelmara::blocks::combex {

namespace detail {

// At b = 1 both pitches are 0 and only the stretch depends on a, from 0.5 at a = 0 to 4 at a = 1.
// At 48 kHz, a = b = 1 gives a D of about 23,480 and an E of about 40,860 samples.
QuartzSizeParams buildSizeParams(double a, double b, double fs) noexcept
{
    const double pL = (1.0 - b) * 47.0 * dsp::fastExp2(-1.25 * a);
    const double pR = (1.0 - b) * 46.0 * dsp::fastExp2(-1.5 * a);
    const double stretch = (1.0 - b) + b * (0.5 * (1.0 - a * a) + 4.0 * a * a);
    QuartzSizeParams p;
    p.DL = stretch * fs / pitchToFrequency(pL);
    p.DR = stretch * fs / pitchToFrequency(pR);
    // Each side's loop delay takes the other side's pitch.
    p.EL = 1.49 * p.DL + fs / pitchToFrequency(pR - 1.0 + b);
    p.ER = 1.49 * p.DR + fs / pitchToFrequency(pL - 1.0 + b);
    return p;
}

} // namespace detail

CombexQuartz::CombexQuartz(float sampleRate) : constructionRate(sampleRate), fs(sampleRate)
{
    // Has to run before the resizes, which use the depths it sets.
    setProcessingSampleRate(sampleRate);
    const auto largest = detail::buildSizeParams(1.0, 1.0, sampleRate);
    for (auto &allpass : chains.left)
        allpass.line.resize(static_cast<std::uint64_t>(depthL + largest.DL) + 5);
    for (auto &allpass : chains.right)
        allpass.line.resize(static_cast<std::uint64_t>(depthR + largest.DR) + 5);
    mains.left.resize(static_cast<std::uint64_t>(largest.EL) + 4);
    mains.right.resize(static_cast<std::uint64_t>(largest.ER) + 4);
    // 2.31 is the sum of the three stage factors, 0.506 + 0.804 + 1.0.
    longestPath =
        static_cast<std::uint64_t>(2.31 * std::max(largest.DL, largest.DR) + std::max(largest.EL, largest.ER));
}

void CombexQuartz::setProcessingSampleRate(float r) noexcept
{
    // Capped because the lines are allocated for the construction rate and a higher one would need
    // longer delays.
    fs = std::min(constructionRate, r);
    updateSize();
    depthL = 0.16 * fs / detail::pitchToFrequency(47.0);
    depthR = 0.16 * fs / detail::pitchToFrequency(46.0);
    increment = rate / fs;
    updateShelves();
}

void CombexQuartz::updateSize() noexcept
{
    size = detail::buildSizeParams(sizeValue, distance, fs);
    const double mean = ((size.DL + size.EL) + (size.DR + size.ER)) * 0.5;
    g = decayGain(static_cast<float>(mean), decayTime, fs, frozen);
}

void CombexQuartz::updateShelves() noexcept
{
    const float cH = frozen ? 1.0f : highGain, cL = frozen ? 1.0f : lowGain;
    // The square root of the gain puts the shelf's pole and zero at equal ratios on either side of
    // the cutoff: with cH = 0.25 they sit at about half and twice the cutoff. The low shelf
    // divides instead, so its gain must stay above 0.
    highK = Sample(shelfCoefficient(highCutoff, fs) * std::sqrt(cH));
    highHigh = Sample(cH);
    lowK = Sample(shelfCoefficient(lowCutoff, fs) / std::sqrt(cL));
    lowLow = Sample(cL);
}

void CombexQuartz::setDecayTime(float seconds) noexcept
{
    decayTime = seconds;
    updateSize();
}

void CombexQuartz::setSize(float x) noexcept
{
    sizeValue = x * x;
    updateSize();
}

void CombexQuartz::setDistance(float b) noexcept
{
    distance = b;
    // q sets the output mix in tick: b = 0 gives 0.5 of the taps plus 1.0 of y, b = 1 the taps
    // alone.
    q = (1.0f - b) * 0.5f;
    updateSize();
}

void CombexQuartz::setDiffusion(float x) noexcept
{
    const float root = std::sqrt(x);
    for (auto *chain : {&chains.left, &chains.right})
        for (auto &allpass : *chain)
            allpass.gain = 0.7f * root;
    dc = 0.56f * root;
}

void CombexQuartz::setHighDamping(float x) noexcept
{
    highDamping = x * x;
    // Interpolating the exponent moves the cutoff by equal ratios, from about 5,270 Hz at 0 to
    // 2,090 Hz at 1.
    highCutoff = dsp::fastExp2(12.3647f * (1.0f - highDamping) + 11.03f * highDamping);
    highGain = 0.79f * (1.0f - highDamping) + 0.35f * highDamping;
    updateShelves();
}

void CombexQuartz::setLowDamping(float x) noexcept
{
    lowDamping = x * x;
    lowCutoff = dsp::fastExp2(13.0314f * (1.0f - lowDamping) + 10.1972f * lowDamping);
    lowGain = 1.0f - 0.5f * lowDamping;
    updateShelves();
}

void CombexQuartz::setModulation(float x) noexcept
{
    amount = double(x) * double(x);
    const double root = std::sqrt(double(x));
    // About 0.1 Hz at x = 0 and 4.5 Hz at x = 1; x = 0.25 gives about 0.67 Hz.
    rate = dsp::fastExp((1.0 - root) * -2.3026 + root * 1.5041);
    increment = rate / fs;
}

void CombexQuartz::setFreezeEnabled(bool on) noexcept
{
    frozen = on;
    // Both updates are needed: this one sets g to 1, the next flattens the shelves, which would
    // otherwise still drain the loop.
    updateSize();
    updateShelves();
}

void CombexQuartz::reset() noexcept
{
    cross = Sample(0.0f);
    phase = 0.0;
    highState = lowState = Sample(0.0f);
    for (auto *chain : {&chains.left, &chains.right})
        for (auto &allpass : *chain)
            allpass.line.clear();
    mains.left.clear();
    mains.right.clear();
}

std::array<dsp::StereoPair<double>, 3> CombexQuartz::tickLfos() noexcept
{
    const auto segment = static_cast<std::uint64_t>(fs * 0.125f);
    const auto n = randomRampTick<dsp::StereoPair<double>, double>(ramp, segment, [this] {
        // Drawn into a variable first, since C++ leaves the order of two calls within one argument
        // list open.
        const double l = noise.tick();
        return dsp::StereoPair<double>(l, noise.tick());
    });
    const double phi = phase;
    phase = advancePhase(phase, increment);
    constexpr double offsets[3] = {0.0, 0.3333333333333333, 0.6666666666666666};
    std::array<dsp::StereoPair<double>, 3> m;
    for (int k = 0; k < 3; ++k) {
        double p = phi + offsets[k];
        p = p >= 1.0 ? p - 1.0 : p;
        const double s = dsp::sineFullPeriod(p);
        m[k] = {(0.25 * s + 0.75 * n.left) * amount, (-0.25 * s + 0.75 * n.right) * amount};
    }
    return m;
}

Sample CombexQuartz::tick(const Sample &in) noexcept
{
    const auto m = tickLfos();
    const float hL = dsp::hermiteRead(mains.left, mains.left.size(), size.EL);
    const float hR = dsp::hermiteRead(mains.right, mains.right.size(), size.ER);
    const float xL = in.left + cross.left, xR = in.right + cross.right;
    // Each long delay comes out on the opposite side. Adding dc times the input here and
    // subtracting dc times the result in z forms a lattice all-pass around each branch.
    const float oL = dc * xR + g * hR, oR = g * hL + dc * xL;
    const Sample z(xL - dc * oR, xR - dc * oL);
    const Sample high = onePoleShelf(highK, Sample(1.0f), highHigh, highState, z);
    const Sample y = onePoleShelf(lowK, lowLow, Sample(1.0f), lowState, high);

    // The diffuser: three all-passes a side, each stage's output tapped.
    Sample u = y, taps(0.0f);
    for (int i = 0; i < 3; ++i) {
        const double f = quartz::kDiffuserTimeFactors[i];
        // With DL = 1,000 and no modulation the left stages delay by 506, 804 and 1,000 samples.
        const double delayL = (size.DL + m[i].left * depthL) * f, delayR = (size.DR + m[i].right * depthR) * f;
        u = Sample(allpassStep(chains.left[i], delayL - 1.0, u.left), allpassStep(chains.right[i], delayR - 1.0, u.right));
        taps += Sample(quartz::kDiffuserTapWeights[i]) * u;
    }
    mains.left.write(u.left);
    mains.right.write(u.right);
    cross = Sample(oL, oR);
    return (Sample(1.0f - q) * taps + Sample(q * 2.0f) * y) * Sample(0.7131013f);
}

} // namespace kelmara::blocks::combex
