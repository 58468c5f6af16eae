#pragma once

// A segment envelope: delay, attack, decay, sustain and release between an
// initial, a peak, a sustain and a final level, each segment straight or
// exponentially curved, with four loop modes and a callback when it ends.
// Times and levels are read when a stage is entered; the setters below
// also re-time, rebuild or re-bend the running segment.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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

/// The whole samples of a count: 0 below 1 (NaN included), 2^63 past the
/// 64-bit range, so no conversion is undefined.
inline std::size_t wholeSamples(double samples) noexcept
{
    if (!(samples >= 1.0))
        return 0;
    return samples < 0x1p64 ? static_cast<std::size_t>(samples) : std::size_t{1} << 63;
}

/// The double form of a stage's samples: at least 1.
inline std::size_t envelopeSamples(double samples) noexcept
{
    const std::size_t n = wholeSamples(samples);
    return n > 0 ? n : 1;
}

} // namespace detail

template <typename T> class AdsrEnvelope {
  public:
    enum class Stage : std::int32_t { Delay = 0, Attack = 1, Decay = 2, Sustain = 3, Release = 4, AutoRelease = 5, End = 6 };

    static void noop() noexcept {}

    AdsrEnvelope() requires std::is_same_v<T, float> = default;

    /// The double envelope at a rate: times of 10, 10 and 100 ms, sustain
    /// 0.5, slopes scaled by 7.5, resting in End.
    explicit AdsrEnvelope(T rate) noexcept requires std::is_same_v<T, double>
        : sampleRate(rate), attackTime(T(0.01)), decayTime(T(0.01)), releaseTime(T(0.1)), sustainLevel(T(0.5)),
          curvature(T(7.5))
    {
    }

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

    /// Ends a note: a release from the level reached, except in one-shot
    /// mode and at rest.
    void gateOff()
    {
        gate = false;
        if (loopMode != EnvelopeLoopMode::OneShot && stage != Stage::End)
            triggerStage(Stage::Release);
    }

    /// Changes the loop mode; a held note, a sustain or an ended gate moves
    /// on at once where the new mode asks for it.
    void setLoopMode(EnvelopeLoopMode mode)
    {
        if (mode == loopMode)
            return;
        const EnvelopeLoopMode left = loopMode;
        loopMode = mode;
        switch (left) {
        case EnvelopeLoopMode::Loop:
        case EnvelopeLoopMode::AttackDecayLoop:
            // Back to a held sustain: a straight 10 ms glide, run as a decay.
            if (mode == EnvelopeLoopMode::None && gate && stage == Stage::AutoRelease) {
                stage = Stage::Decay;
                setUpStraight(detail::envelopeSamples(sampleRate * T(0.01)), output, sustainLevel);
                takeStep();
            }
            break;
        case EnvelopeLoopMode::OneShot:
            if (!gate && stage != Stage::End)
                triggerStage(Stage::Release);
            break;
        case EnvelopeLoopMode::None:
            if (stage == Stage::Sustain)
                triggerStage(mode == EnvelopeLoopMode::AttackDecayLoop ? Stage::Attack : Stage::AutoRelease);
            break;
        }
    }

    // Times in milliseconds; a running segment of that stage keeps its
    // phase and takes the rest of the new time.
    void setAttackTime(T ms) { retime(attackTime, ms, stage == Stage::Attack); }
    void setDecayTime(T ms) { retime(decayTime, ms, stage == Stage::Decay); }
    void setReleaseTime(T ms) { retime(releaseTime, ms, stage == Stage::Release || stage == Stage::AutoRelease); }

    // Levels: the running segment that uses one is rebuilt at the same
    // phase (an attack from the level reached starts from the initial one,
    // a release from the sustain).
    void setInitialLevel(T v)
    {
        initialLevel = v;
        if (stage == Stage::Delay)
            rebuild(v, v);
        else if (stage == Stage::Attack)
            rebuild(v, peakLevel);
    }
    void setPeakLevel(T v)
    {
        peakLevel = v;
        if (stage == Stage::Attack)
            rebuild(initialLevel, v);
        else if (stage == Stage::Decay)
            rebuild(v, sustainLevel);
    }
    void setSustainLevel(T v)
    {
        sustainLevel = v;
        if (stage == Stage::Decay)
            rebuild(peakLevel, v);
        else if (stage == Stage::Sustain)
            rebuild(v, v);
    }
    void setFinalLevel(T v)
    {
        finalLevel = v;
        if (stage == Stage::Release || stage == Stage::AutoRelease)
            rebuild(sustainLevel, v);
        else if (stage == Stage::End)
            rebuild(v, v);
    }

    // Slopes: the running segment of that stage is re-bent; an automatic
    // release keeps its curve until it starts again.
    void setAttackSlope(T s) { rebend(attackSlope, s, stage == Stage::Attack); }
    void setDecaySlope(T s) { rebend(decaySlope, s, stage == Stage::Decay); }
    void setReleaseSlope(T s) { rebend(releaseSlope, s, stage == Stage::Release); }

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
        setUpStraight(detail::envelopeSamples(time * sampleRate), from, to);
        exponent = curveExponent(slope);
        normaliser = exponent != T(0) ? T(1) / (dsp::fastExp(exponent) - T(1)) : T(0);
    }

    void setUpStraight(std::size_t n, T from, T to) noexcept
    {
        position = T(0);
        step = T(1) / static_cast<T>(n);
        remaining = n;
        lengthPlusOne = n + 1;
        segmentCurvature = curvature;
        exponent = T(0);
        normaliser = T(0);
        startLevel = from;
        span = to - from;
    }

    // 0 for a slope whose exponent is 0.001 or less in magnitude.
    T curveExponent(T slope) const noexcept
    {
        const T c = linear ? T(0) : slope * segmentCurvature;
        return std::fabs(c) > T(0.001) ? -c : T(0);
    }

    void retime(T &time, T ms, bool running) noexcept
    {
        time = ms * T(0.001);
        if (!running)
            return;
        const std::size_t r = detail::wholeSamples(static_cast<double>(sampleRate * time * (T(1) - position)));
        if (r >= 1 && position != T(1)) {
            remaining = r;
            step = (T(1) - position) / static_cast<T>(r);
        } else {
            // Ends on the next sample at the segment's end level.
            position = T(1);
            remaining = 0;
        }
    }

    void rebuild(T from, T to) noexcept
    {
        startLevel = from;
        span = to - from;
    }

    void rebend(T &slope, T s, bool running) noexcept
    {
        slope = s;
        if (!running)
            return;
        exponent = curveExponent(s);
        if (exponent != T(0))
            normaliser = T(1) / (dsp::fastExp(exponent) - T(1));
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
