/*
 * Each sample goes through the ticker to one specialisation of tickInternal, chosen beforehand
 * from mode, routing, maximizer, link and the two release flags. The setters keep that choice and
 * the values held in the stages in step with the public fields. A field written directly therefore
 * reaches only the code that reads it per sample, until a setter refreshes the rest.
 */
#pragma once

// The stereo limiter: input gain (or the maximizer's threshold and make-up),
// one limiter stage in left/right or mid/side form, then a hard clip, a
// soft clip or, for mid/side, a second linked stage on the rebuilt left and
// right. Every combination of the discrete settings is its own routine.

#include <cmath>
#include <cstdint>

#include "externals/dsp/blocks/limiter/limiter_stage.h"
#include "externals/dsp/dispatch/ticker_switcher.h"
#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::limiter {

// The values must stay contiguous from 0, because the constructor casts 0, 1 and 2 to modes when
// it fills the table.
enum class LimiterMode : std::int32_t { standard, softClip, truePeak };
enum class LimiterRouting : std::int32_t { leftRight, midSide };

} // namespace kelmara::blocks::limiter

namespace kelmara::blocks {
// Has to match the enumerators: a new mode needs this count and the constructor's index sequence
// raised together.
template <> struct TickerSettingCount<limiter::LimiterMode> {
    static constexpr std::size_t value = 3;
};
template <> struct TickerSettingCount<limiter::LimiterRouting> {
    static constexpr std::size_t value = 2;
};
} // namespace kelmara::blocks

namespace kelmara::blocks::limiter {

/// sign(x) a sqrt(tanh((x/a)^2)): x for small x, towards +-a for large.
inline float softClip(float x, float a) noexcept
{
    // Squaring drops the sign, which copysign restores. With a = 1, an input of 0.5 gives about
    // 0.495 and 1 gives about 0.873.
    const float r = x / a;
    return std::copysign(a * std::sqrt(std::tanh(r * r)), x);
}

class Limiter {
  public:
    explicit Limiter(float sampleRate);
    // The routines are filled in with this object's address, so a copied table would still refer
    // to the source object.
    Limiter(const Limiter &) = delete;
    Limiter &operator=(const Limiter &) = delete;

    Pair tick(const Pair &x) noexcept { return ticker(x); }
    void reset() noexcept;

    void setGain(float g) noexcept { inputGain = {g, g}; }
    void setCeiling(float c) noexcept;
    void setReleaseTime(float seconds) noexcept;
    void setAutoReleaseEnabled(bool on) noexcept;
    // Stage2 keeps its short setting, so its share of the latency does not change here.
    void setLookahead(LimiterLookahead lookahead) noexcept { stage1.setLookahead(lookahead); }
    void setLinkAmount(float k) noexcept;
    void setLinkAmountMidSide(float k) noexcept;
    void setRouting(LimiterRouting r) noexcept;
    void setMode(LimiterMode m) noexcept;
    void setMaximizerModeEnabled(bool on) noexcept;
    void setMaximizerThreshold(float t) noexcept;
    void setMaximizerOutput(float o) noexcept;

    /// The table index of the current settings.
    std::size_t routineIndex() const noexcept;

    Pair inputGain{1.0f, 1.0f};
    float ceiling = 1.0f;
    // One amount per routing, so switching back finds the earlier value; stage1 holds just the one
    // in use.
    float linkAmountLeftRight = 1.0f;
    float linkAmountMidSide = 0.0f;
    float maximizerOutput = 1.0f;
    float maximizerThreshold = 1.0f;
    // Part of the routine index but without a setter, so a new value counts from the next
    // select().
    bool releaseToUnity = true;
    bool autoRelease = true;
    bool maximizer = false;
    LimiterRouting routing = LimiterRouting::leftRight;
    LimiterMode mode = LimiterMode::standard;
    LimiterStage stage1;
    LimiterStage stage2;

    using Switcher =
        TickerSwitcher<Pair(const Pair &), LimiterMode, LimiterRouting, bool, bool, bool, bool>;

    template <LimiterMode Mode, LimiterRouting Routing, bool Maximizer, bool Linked, bool Unity, bool Auto>
    Pair tickInternal(const Pair &x) noexcept
    {
        constexpr bool midSide = Routing == LimiterRouting::midSide;
        constexpr bool truePeak = Mode == LimiterMode::truePeak;
        // The maximizer ignores inputGain; its drive is the make-up gain after stage1.
        Pair v = Maximizer ? x : x * inputGain;
        if constexpr (midSide)
            v = {(v.left + v.right) * 0.5f, (v.left - v.right) * 0.5f};
        // In mid/side, true-peak detection is left to stage2, since peaks of mid and side are not
        // those of left and right.
        v = stage1.tick<Linked, Unity, truePeak && !midSide, Auto>(v);
        if constexpr (midSide)
            v = {v.left + v.right, v.left - v.right};
        // Stage1 held the signal to the threshold, so this ratio lifts it to the output level:
        // threshold 0.25 and output 1 give a gain of 4.
        if constexpr (Maximizer)
            v = v * Pair(maximizerOutput / maximizerThreshold);
        const float level = Maximizer ? maximizerOutput : ceiling;
        // Mid and side each within the ceiling can still add up to twice it on one side, hence a
        // second limiter. Its look-ahead adds to stage1's: 128 + 64 = 192 samples at 44.1 kHz with
        // the medium setting, 198 with true peak.
        if constexpr (midSide && Mode != LimiterMode::softClip)
            return stage2.tick<true, false, truePeak, true>(v);
        else if constexpr (Mode == LimiterMode::softClip)
            return {softClip(v.left, level), softClip(v.right, level)};
        else
            return {std::clamp(v.left, -level, level), std::clamp(v.right, -level, level)};
    }

    const Switcher &routines() const noexcept { return ticker; }

  private:
    void updateThresholds() noexcept;
    void updateTruePeak() noexcept;
    void select() noexcept { ticker.select(routineIndex()); }
    float currentLink() const noexcept
    {
        return routing == LimiterRouting::leftRight ? linkAmountLeftRight : linkAmountMidSide;
    }

    Switcher ticker;
};

} // namespace kelmara::blocks::limiter
