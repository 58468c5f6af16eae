/*
 * Writes each input to one shared line and reads it back through two sparse sets of taps whose
 * weights cross-fade. The responses are built once, in the constructor, for the largest size; a
 * smaller size only cuts off their later taps and changes the level and the fade speed.
 */
#include "externals/dsp/blocks/combex/diffusion_tank.h"

#include <cmath>

namespace kelmara::blocks::combex::prism {

namespace {

constexpr float kHalfPi = 1.5707964f;

float clampUnit(float x) noexcept { return std::clamp(x, 0.0f, 1.0f); }

} // namespace

DiffusionTank::DiffusionTank(float sampleRate)
    : fs(sampleRate), maxSize(maximumDiffuserSize(sampleRate)), size(maxSize), line(maxSize + 1)
{
    const std::uint64_t spacing = velvetSpacing(fs);
    for (auto &pair : pairs) {
        pair.left = makeVelvetBuffer(maxSize, spacing);
        pair.right = makeVelvetBuffer(maxSize, spacing);
    }
    setSize(maxSize);
}

// n must cover at least one spacing, or q and d are 0 and norm is not a number.
void DiffusionTank::setSize(std::uint64_t n) noexcept
{
    size = n;
    const std::uint64_t s = velvetSpacing(fs);
    const std::uint64_t q = n / s;
    const auto d = static_cast<float>(s * q);
    // While d is at most half a second this is 1 / sqrt(q), so 100 spacings give 0.1. Beyond that
    // the root grows with half a second's share of the taps only.
    norm = 1.0f / std::sqrt(std::min(fs * 0.5f, d) / d * static_cast<float>(q));
    increment = 1.0f / static_cast<float>(n) * 0.125f;
}

Sample DiffusionTank::convolve(const VelvetBuffer &buffer) const noexcept
{
    Sample sum;
    for (const std::uint64_t k : buffer.positive) {
        // The positions must ascend, as the first one above the size ends the sum.
        if (k > size)
            break;
        sum = sum + line.read(k);
    }
    for (const std::uint64_t k : buffer.negative) {
        if (k > size)
            break;
        sum = sum - line.read(k);
    }
    return sum;
}

Sample DiffusionTank::convolveAtIndex(std::uint64_t j) const noexcept
{
    const Sample cL = convolve(pairs[j].left);
    const Sample cR = convolve(pairs[j].right);
    // The squares of direct and cross add up to about 1, so the mix keeps the power of
    // uncorrelated sides.
    return {direct * cL.left + cross * cL.right, direct * cR.right + cross * cR.left};
}

Sample DiffusionTank::tick(const Sample &in) noexcept
{
    line.write(in);
    const float p = phase;
    phase = advancePhase(p, increment);
    // A phase of 0.3125 gives p * 8 = 2.5, so pairs 2 and 3 sound at about 0.707 each. At the end
    // of a step only next is heard, and it becomes j without a jump.
    const auto j = static_cast<std::uint64_t>(p * 8.0f);
    const std::uint64_t next = j == 7 ? 0 : j + 1;
    const float f = p * 8.0f - static_cast<float>(j);
    const float w = clampUnit(0.5f * dsp::sineApprox((2.0f * f - 1.0f) * kHalfPi) + 0.5f);
    const float gCurrent = clampUnit(dsp::sineApprox((1.0f - w) * kHalfPi));
    const float gNext = clampUnit(dsp::sineApprox(w * kHalfPi));
    return (convolveAtIndex(next) * gNext + convolveAtIndex(j) * gCurrent) * norm;
}

} // namespace kelmara::blocks::combex::prism
