/*
 * Sets up and restarts a stage: it derives the look-ahead, window and smoothing lengths from the
 * sample rate and returns the gain path to unity.
 */
#include "externals/dsp/blocks/limiter/limiter_stage.h"

namespace kelmara::blocks::limiter {

namespace detail {

std::uint64_t computeStageLatencyInSamples(LimiterLookahead lookahead, float sampleRate) noexcept
{
    static constexpr std::uint64_t kBaseTimeInSamples[3] = {64, 128, 256};
    const std::uint64_t factor = sampleRate <= 80000.0f ? 1 : (sampleRate <= 160000.0f ? 2 : 4);
    // The cap matches the fixed buffers: 512 needs 513 ring entries, 257 per average and 512 + 6 +
    // 1 delay frames. Long at 192 kHz would be 1024 and becomes 512, the same as medium.
    return std::min<std::uint64_t>(512, kBaseTimeInSamples[static_cast<int>(lookahead)] * factor);
}

float stageCoefficient(float seconds, float sampleRate) noexcept
{
    // The floor keeps a time of 0 finite; the coefficient is then 1 and the follower jumps
    // straight to its target.
    return 1.0f - std::exp(-1.0f / std::max(0.000001f, seconds * sampleRate));
}

void MovingAverage::restart(std::uint64_t n) noexcept
{
    length = n;
    const float inv = 1.0f / static_cast<float>(n);
    invN = {inv, inv};
    // Entries are stored already divided by n, so n of them add up to this 1.
    sum = {1.0f, 1.0f};
    compensation = {0.0f, 0.0f};
    index = 0;
    for (auto &r : ring)
        r.fill(inv);
}

} // namespace detail

LimiterStage::LimiterStage(float rate)
    : releaseCoefficient(detail::stageCoefficient(0.1f, rate)), sampleRate(rate),
      oversampler(dsp::FirOversamplingFilterParameters::designWithDelay(truePeakDelay, 0.001)),
      fastCoefficient(detail::stageCoefficient(0.005f, rate)), slowCoefficient(detail::stageCoefficient(0.25f, rate)),
      fallCoefficient(detail::stageCoefficient(0.11f, rate)), settleCoefficient(detail::stageCoefficient(0.0002f, rate)),
      riseCoefficient(detail::stageCoefficient(0.22f, rate))
{
    setLookahead(LimiterLookahead::medium);
}

void LimiterStage::setLookahead(LimiterLookahead selector) noexcept
{
    lookaheadSelector = selector;
    const std::uint64_t l = detail::computeStageLatencyInSamples(selector, sampleRate);
    // An unchanged length also leaves the window as it was, whatever windowExcludesExtraSample now
    // says.
    if (l == lookahead)
        return;
    lookahead = l;
    window = lookahead + 1 - (windowExcludesExtraSample ? 1 : 0);
    audioDelay = lookahead + (truePeak ? truePeakDelay : 0);
    restartGain();
}

void LimiterStage::restartGain() noexcept
{
    appliedGain = {1.0f, 1.0f};
    oversampler.reset();
    for (auto &a : averages)
        a.restart(lookahead / 2 + 1);
    for (auto &r : rings)
        r.fill(0.0f);
    heldPeak = {0.0f, 0.0f};
    peakAge = {0, 0};
    // The index wraps only on equality with window, so an old 200 would run past a new window of
    // 65.
    ringIndex = 0;
    releaseEnvelope = {1.0f, 1.0f};
    slowEnvelope = {1.0f, 1.0f};
}

void LimiterStage::reset() noexcept
{
    restartGain();
    line.fill(Pair{});
    position = 0;
}

} // namespace kelmara::blocks::limiter
