#pragma once

// A segment envelope: delay, attack, decay, sustain and release between an
// initial, a peak, a sustain and a final level, each segment straight or
// exponentially curved, with four loop modes and a callback when it ends.
// Times and levels are read when a stage is entered.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/function.h"

namespace kelmara::blocks {

enum class EnvelopeLoopMode : std::int32_t {
    None = 0,            // holds the sustain until released
    OneShot = 1,         // releases by itself after the decay
    Loop = 2,            // starts over after the automatic release
    AttackDecayLoop = 3, // cycles attack and decay
};

namespace detail {

/// The whole samples of a stage time: at least 1; a negative or undefined
/// time is 1 sample, a count past the 64-bit range 2^63.
inline std::size_t envelopeSamples(float samples) noexcept
{
    if (!(samples >= 1.0f))
        return 1;
    return samples < 0x1p64f ? static_cast<std::size_t>(samples) : std::size_t{1} << 63;
}

} // namespace detail

template <typename T> class AdsrEnvelope {
  public:
    enum class Stage : std::int32_t { Delay = 0, Attack = 1, Decay = 2, Sustain = 3, Release = 4, AutoRelease = 5, End = 6 };

    static void noop() noexcept {}

    /// Enters stage now.
    void triggerStage(Stage next)
    {
        const Stage previous = stage;
        stage = next;
        switch (next) {
        case Stage::Delay:
            setUpSegment(delayTime, T(0), initialLevel, initialLevel);
            output = initialLevel;
            break;
        case Stage::Attack: {
            const bool restart = previous == Stage::End ||
                                 (loopMode == EnvelopeLoopMode::Loop && previous == Stage::AutoRelease) ||
                                 (loopMode == EnvelopeLoopMode::AttackDecayLoop && previous == Stage::Decay);
            if (restart) {
                setUpSegment(attackTime, attackSlope, initialLevel, peakLevel);
                output = initialLevel;
            } else {
                // From where the envelope is, without repeating that level.
                setUpSegment(attackTime, attackSlope, output, peakLevel);
                takeStep();
            }
            break;
        }
        case Stage::Decay:
            setUpSegment(decayTime, decaySlope, peakLevel, sustainLevel);
            break;
        case Stage::Sustain:
            setUpSegment(T(0), T(0), sustainLevel, sustainLevel);
            break;
        case Stage::Release:
            setUpSegment(releaseTime, releaseSlope, output, finalLevel);
            takeStep();
            break;
        case Stage::AutoRelease:
            setUpSegment(releaseTime, releaseSlope, sustainLevel, finalLevel);
            break;
        case Stage::End:
            setUpSegment(T(0), T(0), finalLevel, finalLevel);
            endCallback();
            break;
        }
    }

    /// Starts a note: the first stage with a time above 0.
    void gateOn()
    {
        gate = true;
        if (delayTime > T(0))
            triggerStage(Stage::Delay);
        else if (attackTime > T(0))
            triggerStage(Stage::Attack);
        else if (decayTime > T(0))
            triggerStage(Stage::Decay);
        else
            triggerStage(afterDecay());
    }

    /// One sample: the level at the position before this sample's step.
    T tick()
    {
        const T x0 = position;
        takeStep();
        const T y = startLevel + span * curve(x0);
        output = y;
        // This sample still belongs to the finishing segment, even where the
        // next stage sets the level on entry.
        if (remaining == 0)
            advance();
        return y;
    }

    EnvelopeLoopMode loopMode = EnvelopeLoopMode::None;
    Stage stage = Stage::End;

    // The running segment.
    T position = T(0);
    T positionTarget = T(1);
    T step = T(1);
    std::size_t remaining = 0;
    std::size_t lengthPlusOne = 2;
    T exponent = T(0);
    T normaliser = T(0);
    T segmentCurvature = T(0);
    T startLevel = T(0);
    T span = T(0);

    T sampleRate = T(44100);
    T delayTime = T(0), attackTime = T(0), decayTime = T(0), releaseTime = T(0); // seconds
    T initialLevel = T(0), peakLevel = T(1), sustainLevel = T(1), finalLevel = T(0);
    T attackSlope = T(0), decaySlope = T(0), releaseSlope = T(0);
    T output = T(0);
    T curvature = T(1); // scales every slope into a curve exponent
    bool gate = false;
    bool linear = false; // all slopes count as 0
    dsp::Function<void(), 8> endCallback = &noop;

  private:
    void setUpSegment(T time, T slope, T from, T to) noexcept
    {
        const std::size_t n = detail::envelopeSamples(static_cast<float>(time * sampleRate));
        position = T(0);
        step = T(1) / static_cast<T>(n);
        remaining = n;
        lengthPlusOne = n + 1;
        segmentCurvature = curvature;
        const T c = linear ? T(0) : slope * curvature;
        exponent = std::fabs(c) > T(0.001) ? -c : T(0);
        normaliser = exponent != T(0) ? T(1) / (dsp::fastExp(exponent) - T(1)) : T(0);
        startLevel = from;
        span = to - from;
    }

    void takeStep() noexcept
    {
        if (remaining > 0) {
            --remaining;
            position = T(1) - static_cast<T>(remaining) * step;
        }
    }

    // 0 at 0 and 1 at 1 whatever the exponent.
    T curve(T x) const noexcept { return exponent != T(0) ? (dsp::fastExp(exponent * x) - T(1)) * normaliser : x; }

    Stage afterDecay() const noexcept
    {
        switch (loopMode) {
        case EnvelopeLoopMode::None:
            return Stage::Sustain;
        case EnvelopeLoopMode::OneShot:
        case EnvelopeLoopMode::Loop:
            return Stage::AutoRelease;
        case EnvelopeLoopMode::AttackDecayLoop:
            return Stage::Attack;
        }
        return Stage::End;
    }

    void advance()
    {
        switch (stage) {
        case Stage::Delay:
            triggerStage(Stage::Attack);
            break;
        case Stage::Attack:
            triggerStage(Stage::Decay);
            break;
        case Stage::Decay: {
            // An unknown loop mode starts a note in End but leaves a decay for Release.
            const Stage next = afterDecay();
            triggerStage(next == Stage::End ? Stage::Release : next);
            break;
        }
        case Stage::Sustain:
        case Stage::End:
            break;
        case Stage::Release:
            triggerStage(Stage::End);
            break;
        case Stage::AutoRelease:
            if (loopMode == EnvelopeLoopMode::AttackDecayLoop)
                triggerStage(Stage::Attack);
            else if (loopMode == EnvelopeLoopMode::Loop)
                triggerStage(delayTime > T(0)   ? Stage::Delay
                             : attackTime > T(0) ? Stage::Attack
                             : decayTime > T(0)  ? Stage::Decay
                                                 : Stage::AutoRelease);
            else
                triggerStage(Stage::End);
            break;
        }
    }
};

} // namespace kelmara::blocks
