/*
 * Two four-line delay networks feed each other, and their averaged outputs are split into eight
 * bands whose levels are swayed before being summed. The sway acts on the output alone, so it
 * never changes what circulates or how long it decays. In tick the lines are read and shelved
 * first, then both feedback vectors are formed, then the lines are written. Size, decay and freeze
 * meet in one loop gain shared by all eight lines, while damping and freeze set the shelves.
 */
#include "externals/dsp/blocks/combex/tides.h"

#include <cmath>

namespace kelmara::blocks::combex {

namespace {

using Vec4 = dsp::Vec<float, 4>;

constexpr std::array<float, 4> kSecondsL = {0.052968074f, 0.090395875f, 0.12008361f, 0.13655245f};
constexpr std::array<float, 4> kSecondsR = {0.03219871f, 0.04460727f, 0.14113323f, 0.1820608f};

// Orthogonal, row by row.
constexpr std::array<float, 16> kMatrixL = {-0.7800469f, 0.1498582f,  0.5212208f,  0.3120871f,
                                            -0.5566752f, -0.4286247f, -0.7116075f, 0.002899354f,
                                            -0.2788781f, 0.2454435f,  0.06654858f, -0.9260431f,
                                            -0.0621832f, 0.8564934f,  -0.466385f,  0.2122202f};
constexpr std::array<float, 16> kMatrixR = {-0.5741674f, 0.5326874f,  0.3219157f, -0.5319269f,
                                            -0.1311169f, -0.2487676f, 0.8648795f, 0.4158201f,
                                            -0.4668885f, -0.7951608f, -0.123122f, -0.3668453f,
                                            -0.6596631f, 0.148587f,   -0.3649584f, 0.6399781f};

// Evenly spaced in pitch, each about 2.186 times the one before; seven splits make the eight
// bands.
constexpr std::array<float, 7> kSplits = {110.00325f, 240.46333f, 525.63959f, 1149.0291f,
                                          2511.7363f, 5490.5361f, 12002.031f};

std::array<float, 4> allocation(const std::array<float, 4> &seconds, float rate)
{
    std::array<float, 4> lengths;
    for (int k = 0; k < 4; ++k)
        lengths[k] = seconds[k] * 1.1f * rate;
    return lengths;
}

// Row k of m times the column v, as lane k.
Vec4 multiply(const std::array<float, 16> &m, const Vec4 &v) noexcept
{
    Vec4 out(0.0f);
    // Gathers column j of the row-major matrix and scales it by v[j], so four vector steps replace
    // four separate dot products.
    for (int j = 0; j < 4; ++j)
        out = out + Vec4(m[j], m[4 + j], m[8 + j], m[12 + j]) * Vec4(v[j]);
    return out;
}

float laneSum(const Vec4 &v) noexcept { return (v[0] + v[1]) + (v[2] + v[3]); }

float fraction(float x) noexcept { return x - std::floor(x); }

} // namespace

CombexTides::CombexTides(float sampleRate)
    : fs(sampleRate), networks(FeedbackDelayNetwork<float, 4>(allocation(kSecondsL, sampleRate)),
                               FeedbackDelayNetwork<float, 4>(allocation(kSecondsR, sampleRate)))
{
    std::copy(kMatrixL.begin(), kMatrixL.end(), networks.left.matrix.begin());
    std::copy(kMatrixR.begin(), kMatrixR.end(), networks.right.matrix.begin());
    delayIncrement = Vec4(0.05f / fs);
    tidesIncrement = rate / fs;
    updateLengths();
    updateShelves();
    crossover.sampleRate = Sample(fs);
    crossover.frequencies.fill(Sample(1000.0f));
    crossover.updateStages();
    for (int i = 0; i < 7; ++i)
        crossover.frequencies[i] = Sample(kSplits[i]);
    crossover.updateStages();
    longestPath = detail::computeZezFdnTime(networks);
}

void CombexTides::updateLengths() noexcept
{
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k) {
        bases[k] = kSecondsL[k] * sizeFactor * fs;
        bases[4 + k] = kSecondsR[k] * sizeFactor * fs;
        sum += bases[k] + bases[4 + k];
    }
    // The gain follows from this mean, so it is refreshed with the lengths. Each network's times
    // add up to 0.4 s, so at size factor 1 and 48 kHz the mean is 4800 samples.
    meanDelay = sum * 0.125f;
    updateGain();
}

void CombexTides::updateGain() noexcept
{
    g = decayGain(meanDelay, decayTime, fs, frozen);
    networks.left.gains.fill(g);
    networks.right.gains.fill(g);
}

void CombexTides::updateShelves() noexcept
{
    // Interpolates in octaves from about 18 kHz down to 1 kHz; damping 0.5 gives about 4.2 kHz.
    cutoff = dsp::fastExp2(14.13571f * (1.0f - damping) + 9.9658f * damping);
    // High gain per pass, 0.875 at damping 0.5. Frozen it is 1, equal to the low gain, so the
    // highs do not fade out of the held sound.
    const float h = frozen ? 1.0f : 0.95f * (1.0f - damping) + 0.8f * damping;
    shelfK = Vec4(shelfCoefficient(cutoff, fs) * std::sqrt(h));
    shelfHigh = Vec4(h);
}

void CombexTides::setDecayTime(float seconds) noexcept
{
    decayTime = seconds;
    updateGain();
}

void CombexTides::setSize(float size) noexcept
{
    // Size 0 gives 1/16, 0.5 gives 1/4 and 1 gives 1, the largest factor the lines have room for.
    sizeFactor = dsp::fastExp2(4.0f * (size - 1.0f));
    updateLengths();
}

void CombexTides::setDamping(float d) noexcept
{
    damping = d;
    updateShelves();
}

void CombexTides::setFreezeEnabled(bool on) noexcept
{
    frozen = on;
    updateGain();
    updateShelves();
}

void CombexTides::setTidesAmount(float x) noexcept { amount = x; }

void CombexTides::setRate(float hz) noexcept
{
    rate = hz;
    tidesIncrement = rate / fs;
    delayIncrement = Vec4(0.05f / fs);
}

void CombexTides::setWaveform(float w) noexcept { waveform = w; }

void CombexTides::setPhaseOffset(float degrees) noexcept { offset = degrees / 360.0f; }

void CombexTides::reset() noexcept
{
    for (auto *net : {&networks.left, &networks.right})
        for (auto &line : net->lines)
            line.clear();
    tidesPhase = 0.0f;
    // Starts the four delay modulators an eighth of a cycle apart so that they do not swing
    // together.
    phases = Vec4(0.0f, 0.125f, 0.25f, 0.375f);
}

std::array<Sample, 8> CombexTides::computeModulationSignals() noexcept
{
    const float a = tidesPhase;
    tidesPhase = advancePhase(tidesPhase, tidesIncrement);
    // Samples in one cycle, 48000 at 1 Hz and 48 kHz. The floor on the rate avoids dividing by
    // zero.
    const auto segment = static_cast<std::uint64_t>(fs / std::max(0.001f, rate));
    // How strongly the right noise follows the left. Offset 0 gives 1, the same noise; 0.25 gives
    // 0, independent noise; 0.5 gives 1 with the sign flipped, the counterpart of a half-cycle
    // shift.
    const float u = std::fabs(offset - 0.25f) * 4.0f;
    const auto draw = [&] {
        // Both values are drawn whatever the offset, so changing it does not shift the noise
        // sequence.
        const float nL = noise.tick();
        const float nX = noise.tick();
        return Sample(nL, (offset <= 0.25f ? nL : -nL) * u + nX * (1.0f - u));
    };
    std::array<Sample, 8> gains;
    for (int k = 0; k < 8; ++k) {
        const float phiL = fraction(a + 0.25f * float(k));
        const float phiR = fraction(a + 0.25f * float(k) + offset);
        // Called for every shape, even those that leave the noise out, so the ramps keep running
        // and are not stale when the waveform returns to them.
        const Sample n = randomRampTick<Sample, float>(ramps[k], segment, draw);
        const Sample s(dsp::sineFullPeriod(phiL), dsp::sineFullPeriod(phiR));
        Sample wave;
        // At 0.25 the wave is half noise and half sine. Both branches give the plain sine at 0.5,
        // so sweeping the waveform across the boundary makes no step.
        if (waveform < 0.5f) {
            const float w2 = 2.0f * waveform;
            wave = Sample(dsp::fastTanh(6.0f * n.left), dsp::fastTanh(6.0f * n.right)) * Sample(1.0f - w2) + s * Sample(w2);
        } else {
            const float v = 2.0f * (waveform - 0.5f);
            wave = s * Sample(1.0f - v) + Sample(dsp::fastTanh(20.0f * s.left), dsp::fastTanh(20.0f * s.right)) * Sample(v);
        }
        gains[k] = Sample(1.0f) + Sample(amount) * wave;
    }
    return gains;
}

Sample CombexTides::tick(const Sample &in) noexcept
{
    const Vec4 e = triangle(phases) * 0.1f;
    phases = advancePhase(phases, delayIncrement);
    std::array<float, 4> readL, readR;
    for (int k = 0; k < 4; ++k) {
        // The two networks swing in opposite directions: with e at 0.1, a base of 1000 samples is
        // read at 1100 on the left and 900 on the right.
        readL[k] = (1.0f + e[k]) * bases[k];
        readR[k] = (1.0f - e[k]) * bases[4 + k];
    }
    const Vec4 t = onePoleShelf(shelfK, Vec4(1.0f), shelfHigh, stateL, networks.left.readDelayLines(readL));
    const Vec4 r = onePoleShelf(shelfK, Vec4(1.0f), shelfHigh, stateR, networks.right.readDelayLines(readR));
    // Each network's mixed output feeds the other.
    const Vec4 toLeft = multiply(networks.right.matrix, r) * Vec4(g);
    // Both feedback vectors are complete before any line is written. The matrices are orthogonal
    // and so keep the energy, which leaves the decay to g and the shelves.
    const Vec4 toRight = multiply(networks.left.matrix, t) * Vec4(g);
    for (int k = 0; k < 4; ++k) {
        networks.left.lines[k].write(in.left + toLeft[k]);
        networks.right.lines[k].write(in.right + toRight[k]);
    }
    const auto bands = crossover.tick(Sample(laneSum(t) * 0.25f, laneSum(r) * 0.25f));
    const auto gains = computeModulationSignals();
    Sample sum(0.0f);
    for (int k = 0; k < 8; ++k)
        sum += bands[k] * gains[k];
    return sum * Sample(0.6683437f);
}

} // namespace kelmara::blocks::combex
