/*
 * Diffuses each channel through four all-passes, then feeds two eight-line delay networks that
 * pass their feedback to each other. Setters turn size, shape, decay and damping into delay
 * lengths, a loop gain and shelf coefficients, which tick() only reads. The loop gain depends on
 * the mean delay and the bass shelf on the loop gain, so updates must run in that order. Buffers
 * are sized once, for the construction rate and the largest settings.
 */
#include "externals/dsp/blocks/combex/dark_hall.h"

#include <bit>
#include <cmath>

namespace kelmara::blocks::combex {

namespace {

constexpr std::array<double, 4> kDiffuserSecondsL = {0.007304, 0.001599, 0.008696, 0.008437};
constexpr std::array<double, 4> kDiffuserSecondsR = {0.005804, 0.00071, 0.004905, 0.007743};
constexpr std::array<float, 8> kGoldenPowers = {1.0f,       1.618034f,  2.6180341f, 4.2360682f,
                                                6.8541026f, 11.090171f, 17.944273f, 29.034445f};

// Room for size factor 2, shape 1 and a +20 % read: 2.4 times the bases.
std::array<float, 8> maximumLengths(float rate, float seconds)
{
    // At 48 kHz with 0.012 s the first line gets 577 frames and the last 16724.
    std::array<float, 8> lengths;
    for (int k = 0; k < 8; ++k)
        lengths[k] = std::floor(seconds * rate * kGoldenPowers[k]) + 1.0f;
    return lengths;
}

// Sylvester's Hadamard matrix of order 8, scaled to be orthonormal.
void fillHadamard(std::array<float, 64> &matrix)
{
    // The sign is the parity of the bits i and j share: 3 and 5 share one bit, giving a minus; 3
    // and 3 share two, giving a plus. The factor is 1 / sqrt(8), so mixing keeps the energy and
    // the decay is left to the gains and shelves.
    for (unsigned i = 0; i < 8; ++i)
        for (unsigned j = 0; j < 8; ++j)
            matrix[i * 8 + j] = (std::popcount(i & j) % 2 ? -1.0f : 1.0f) * 0.35355338f;
}

using Vec4 = dsp::Vec<float, 4>;

// Row i of the product as lane i: the matrix's columns scaled by the values.
std::array<Vec4, 2> multiply(const std::array<float, 64> &m, const std::array<Vec4, 2> &y,
                             const std::array<float, 8> &gains) noexcept
{
    std::array<Vec4, 2> out{Vec4(0.0f), Vec4(0.0f)};
    for (int j = 0; j < 8; ++j) {
        const Vec4 v(y[j / 4][j % 4]);
        out[0] = out[0] + Vec4(m[j], m[8 + j], m[16 + j], m[24 + j]) * v;
        out[1] = out[1] + Vec4(m[32 + j], m[40 + j], m[48 + j], m[56 + j]) * v;
    }
    // Each gain belongs to a row, so it applies to the mixed sum and not to the line that was
    // read.
    out[0] = out[0] * Vec4(gains[0], gains[1], gains[2], gains[3]);
    out[1] = out[1] * Vec4(gains[4], gains[5], gains[6], gains[7]);
    return out;
}

float laneSum(const Vec4 &v) noexcept { return (v[0] + v[1]) + (v[2] + v[3]); }

} // namespace

CombexDarkHall::CombexDarkHall(float sampleRate)
    : constructionRate(sampleRate), fs(sampleRate),
      networks(FeedbackDelayNetwork<float, 8>(maximumLengths(sampleRate, 0.012f)),
               FeedbackDelayNetwork<float, 8>(maximumLengths(sampleRate, 0.0108f)))
{
    fillHadamard(networks.left.matrix);
    fillHadamard(networks.right.matrix);
    for (auto &chain : {&diffusers.left, &diffusers.right})
        for (auto &allpass : *chain)
            allpass.gain = 0.70710677f;
    setProcessingSampleRate(sampleRate);
    for (int k = 0; k < 4; ++k) {
        diffusers.left[k].line.resize(static_cast<std::uint64_t>(kDiffuserSecondsL[k] * sampleRate) + 3);
        diffusers.right[k].line.resize(static_cast<std::uint64_t>(kDiffuserSecondsR[k] * sampleRate) + 3);
    }
    longestLine = detail::computeZezFdnTime(networks);
    // 0.019162 and 0.026036 are the sums of the right and left diffuser tables; change them
    // together with the tables.
    longestPath = longestLine + static_cast<std::uint64_t>(std::max(0.019162f * sampleRate, 0.026036f * sampleRate)) + 1;
}

void CombexDarkHall::setProcessingSampleRate(float rate) noexcept
{
    // A higher rate would need longer lines than were allocated, so a block built at 48 kHz and
    // asked for 96 kHz stays at 48 kHz.
    fs = std::min(constructionRate, rate);
    increment = Vec4(modulationRate / fs);
    updateDelayTimes();
    for (int k = 0; k < 4; ++k) {
        diffL[k] = kDiffuserSecondsL[k] * double(fs);
        diffR[k] = kDiffuserSecondsR[k] * double(fs);
    }
    updateDampingShelves();
    updateBassMultiplier();
}

// Lengths form a geometric series whose ratio moves from sqrt(2) at shape 0 to the golden ratio at
// shape 1. At 48 kHz and size factor 1 the series start at 240 frames left and 216 right. One
// gain, taken from the mean of all 16 lengths, serves every line.
void CombexDarkHall::updateDelayTimes() noexcept
{
    const float r = (1.0f - shape) * 1.4142135f + shape * 1.618034f;
    float left = 0.005f * sizeFactor * fs, right = 0.0045f * sizeFactor * fs;
    float sum = 0.0f;
    for (int k = 0; k < 8; ++k) {
        baseL[k] = left;
        baseR[k] = right;
        sum += left + right;
        left *= r;
        right *= r;
    }
    meanDelay = sum * 0.0625f;
    g = decayGain(meanDelay, decayTime, fs, frozen);
    networks.left.gains.fill(g);
    networks.right.gains.fill(g);
    updateBassMultiplier();
}

void CombexDarkHall::updateBassMultiplier() noexcept
{
    // Together with the loop gain g the lows get g^(1/m), so their decay lasts m times as long.
    // For g = 0.81 and m = 2 the shelf is 1.111 and the total 0.9, whose square is 0.81 again. The
    // floor keeps the square root below from dividing by zero.
    bassA = frozen ? 1.0f : std::max(1e-6f, std::pow(g, bassReciprocal - 1.0f));
    bassK = Vec4(shelfCoefficient(bassCrossover, fs) / std::sqrt(bassA));
    bassLow = Vec4(bassA);
}

void CombexDarkHall::updateDampingShelves() noexcept
{
    // Freezing sets the high gain to 1, so repeated passes no longer darken the tail.
    const float h = frozen ? 1.0f : dampingGain;
    dampingK = Vec4(shelfCoefficient(dampingCutoff, fs) * std::sqrt(h));
    dampingHigh = Vec4(h);
}

void CombexDarkHall::setDecayTime(float seconds) noexcept
{
    decayTime = seconds;
    g = decayGain(meanDelay, decayTime, fs, frozen);
    networks.left.gains.fill(g);
    networks.right.gains.fill(g);
    updateBassMultiplier();
}

void CombexDarkHall::setSize(float size) noexcept
{
    // Size 0, 0.5 and 1 give about 0.5, 1 and 2; a size above 1 would exceed the factor the lines
    // were allocated for.
    sizeFactor = dsp::fastExp2(2.0f * (size - 0.5f));
    updateDelayTimes();
}

void CombexDarkHall::setShape(float s) noexcept
{
    shape = s;
    updateDelayTimes();
}

void CombexDarkHall::setDamping(float d) noexcept
{
    damping = d;
    // Interpolates the exponent, so the cutoff moves evenly in octaves from about 18 kHz at d = 0
    // to 1.5 kHz at d = 1, passing about 5.2 kHz at 0.5.
    dampingCutoff = dsp::fastExp2(14.13571f * (1.0f - d) + 10.55075f * d);
    dampingGain = 0.96f * (1.0f - d) + 0.85f * d;
    updateDampingShelves();
}

void CombexDarkHall::setModulation(float x) noexcept
{
    // At x = 1 the depth is 20 %, the extra read length the buffers allow for.
    depth = Vec4(0.2f * x);
    modulationRate = 0.02f * (1.0f - x) + 0.1f * x;
    increment = Vec4(modulationRate / fs);
}

void CombexDarkHall::setBassMultiplier(float m) noexcept
{
    // m must be above 0, as it is inverted here and then used in an exponent.
    bassReciprocal = 1.0f / m;
    updateBassMultiplier();
}

void CombexDarkHall::setBassCrossover(float hz) noexcept
{
    bassCrossover = hz;
    updateBassMultiplier();
}

void CombexDarkHall::setFreezeEnabled(bool on) noexcept
{
    frozen = on;
    // The gain is refreshed before both shelves, which also switch to their flat frozen settings
    // or back.
    g = decayGain(meanDelay, decayTime, fs, frozen);
    networks.left.gains.fill(g);
    networks.right.gains.fill(g);
    updateBassMultiplier();
    updateDampingShelves();
}

void CombexDarkHall::reset() noexcept
{
    for (auto *net : {&networks.left, &networks.right})
        for (auto &line : net->lines)
            line.clear();
    for (auto *chain : {&diffusers.left, &diffusers.right})
        for (auto &allpass : *chain)
            allpass.line.clear();
    dampStateL = dampStateR = bassStateL = bassStateR = {};
    // The four modulators start an eighth of a cycle apart. The noise source and its ramp are not
    // restarted.
    phases = Vec4(0.0f, 0.125f, 0.25f, 0.375f);
}

Sample CombexDarkHall::tick(const Sample &in) noexcept
{
    float uL = in.left, uR = in.right;
    for (int k = 0; k < 4; ++k) {
        uL = allpassStep(diffusers.left[k], diffL[k] - 1.0, uL);
        uR = allpassStep(diffusers.right[k], diffR[k] - 1.0, uR);
    }

    const auto segment = static_cast<std::uint64_t>(fs * 0.25f);
    const Vec4 n = randomRampTick<Vec4, float>(ramp, segment, [this] { return noise.tick(); });
    const Vec4 e = (n * 0.1f + triangle(phases) * 0.9f) * depth;
    phases = advancePhase(phases, increment);

    std::array<float, 8> readL = baseL, readR = baseR;
    // Only the four shortest lines are modulated, in opposite directions per side: e = 0.2 turns
    // 240 frames into 288 on the left and 216 into 172.8 on the right.
    for (int k = 0; k < 4; ++k) {
        readL[k] = (1.0f + e[k]) * baseL[k];
        readR[k] = (1.0f - e[k]) * baseR[k];
    }
    const auto rawL = networks.left.readDelayLines(readL);
    const auto rawR = networks.right.readDelayLines(readR);

    std::array<Vec4, 2> yL, yR;
    for (int h = 0; h < 2; ++h) {
        // The damped values feed both the matrix and the output, so the output is taken before
        // mixing, loop gain and bass shelf.
        yL[h] = onePoleShelf(dampingK, Vec4(1.0f), dampingHigh, dampStateL[h], rawL[h]);
        yR[h] = onePoleShelf(dampingK, Vec4(1.0f), dampingHigh, dampStateR[h], rawR[h]);
    }

    const auto mL = multiply(networks.left.matrix, yL, networks.left.gains);
    const auto mR = multiply(networks.right.matrix, yR, networks.right.gains);
    std::array<Vec4, 2> bL, bR;
    for (int h = 0; h < 2; ++h) {
        bL[h] = onePoleShelf(bassK, bassLow, Vec4(1.0f), bassStateL[h], mL[h]);
        bR[h] = onePoleShelf(bassK, bassLow, Vec4(1.0f), bassStateR[h], mR[h]);
    }

    for (int k = 0; k < 8; ++k) {
        // Each side stores the other side's feedback, so the tail crosses between channels on
        // every pass. Both networks have been read by now, so neither sees this frame's write
        // early.
        networks.left.lines[k].write(uL + bR[k / 4][k % 4]);
        networks.right.lines[k].write(uR + bL[k / 4][k % 4]);
    }
    return {(laneSum(yL[0]) + laneSum(yL[1])) * 0.125f, (laneSum(yR[0]) + laneSum(yR[1])) * 0.125f};
}

} // namespace kelmara::blocks::combex
