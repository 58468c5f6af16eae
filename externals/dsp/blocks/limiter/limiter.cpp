/*
 * Turns changed settings into the state the two stages and the routine table run on. A setter
 * stores its value first and then refreshes what derives from it: thresholds, true-peak delays,
 * stage1's link amount and, last, the selected routine, whose index is read back from the stored
 * fields. Values that are not part of that index, such as ceiling and release time, take effect
 * without a new selection.
 */
#include "externals/dsp/blocks/limiter/limiter.h"

namespace kelmara::blocks::limiter {

namespace {

// Every mode below true peak; the table's last quarter stays empty.
template <std::size_t... M> void fillModes(Limiter::Switcher &s, Limiter *owner, std::index_sequence<M...>)
{
    (blocks::detail::PackEnumerator<Limiter::Switcher, Limiter, LimiterRouting, bool, bool, bool,
                            bool>::template expand<static_cast<LimiterMode>(M)>(s, owner),
     ...);
}

} // namespace

Limiter::Limiter(float sampleRate) : stage1(sampleRate), stage2(sampleRate)
{
    stage2.linkAmount = 1.0f;
    // Must precede setLookahead, which derives the window from it: at 44.1 kHz the short setting
    // then gives 64 + 1 = 65 samples.
    stage2.windowExcludesExtraSample = false;
    stage2.setLookahead(LimiterLookahead::short_);
    fillModes(ticker, this, std::make_index_sequence<3>{});
    updateThresholds();
    select();
}

std::size_t Limiter::routineIndex() const noexcept
{
    // Only a link of exactly 1 picks the single-detector routine; 0.999 still runs both channels.
    return Switcher::indexOf(mode, routing, maximizer, currentLink() == 1.0f, releaseToUnity, autoRelease);
}

void Limiter::reset() noexcept
{
    stage1.reset();
    stage2.reset();
}

void Limiter::updateThresholds() noexcept
{
    float t1 = maximizer ? maximizerThreshold : ceiling;
    // Leaves the peaks some room to bend in the soft clip: with ceiling 0.5 the stage holds 0.575,
    // which softClip then brings to about 0.466.
    if (mode == LimiterMode::softClip && routing == LimiterRouting::leftRight)
        t1 *= 1.15f;
    stage1.threshold = {t1, t1};
    const float t2 = maximizer ? maximizerOutput : ceiling;
    stage2.threshold = {t2, t2};
}

void Limiter::updateTruePeak() noexcept
{
    // These flags set only the audio delay, so they must match the TruePeak arguments tickInternal
    // gives each stage.
    const bool tp = mode == LimiterMode::truePeak;
    stage1.setTruePeak(tp && routing == LimiterRouting::leftRight);
    stage2.setTruePeak(tp && routing == LimiterRouting::midSide);
}

void Limiter::setCeiling(float c) noexcept
{
    ceiling = c;
    updateThresholds();
}

void Limiter::setReleaseTime(float seconds) noexcept
{
    // Stage2 runs with automatic release and never reads this coefficient; stage1 reads it only
    // while autoRelease is off.
    stage1.releaseTime = seconds;
    stage1.releaseCoefficient = detail::stageCoefficient(seconds, stage1.sampleRate);
}

void Limiter::setAutoReleaseEnabled(bool on) noexcept
{
    autoRelease = on;
    select();
}

void Limiter::setLinkAmount(float k) noexcept
{
    linkAmountLeftRight = k;
    if (routing == LimiterRouting::leftRight)
        stage1.linkAmount = k;
    select();
}

void Limiter::setLinkAmountMidSide(float k) noexcept
{
    linkAmountMidSide = k;
    if (routing == LimiterRouting::midSide)
        stage1.linkAmount = k;
    select();
}

void Limiter::setRouting(LimiterRouting r) noexcept
{
    routing = r;
    // Follows the new routing, so the assignment above has to come first.
    stage1.linkAmount = currentLink();
    updateTruePeak();
    updateThresholds();
    select();
}

void Limiter::setMode(LimiterMode m) noexcept
{
    mode = m;
    updateTruePeak();
    updateThresholds();
    select();
}

void Limiter::setMaximizerModeEnabled(bool on) noexcept
{
    maximizer = on;
    updateThresholds();
    select();
    reset();
}

void Limiter::setMaximizerThreshold(float t) noexcept
{
    maximizerThreshold = t;
    updateThresholds();
}

void Limiter::setMaximizerOutput(float o) noexcept
{
    maximizerOutput = o;
    updateThresholds();
}

} // namespace kelmara::blocks::limiter
