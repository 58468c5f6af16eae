#pragma once

// The phaser's per-sample modulation, in octaves: a stereo LFO of ten
// shapes, a second stereo triangle LFO sharing its stereo offset and spin
// switch, and an envelope follower on the input level.

#include <cmath>
#include <utility>

#include "externals/dsp/blocks/phaser/phaser_core.h"
#include "externals/dsp/fast_math.h"
#include "externals/dsp/modulation/envelope_follower.h"
#include "externals/dsp/modulation/stereo_lfo.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::phaser {

class PhaserModulation {
  public:
    using Pair = dsp::StereoPair<float>;

    explicit PhaserModulation(float rate) noexcept : sampleRate(rate)
    {
        lfo.sampleRate = rate;
        lfo.squareCoefficient = analogTriangleCoefficient(rate);
        lfo.reset();
        envelope.setSampleRate(Pair(rate));
    }

    /// LFO 1 and the follower at a new rate (the block is built for one).
    void setSampleRate(float rate) noexcept
    {
        sampleRate = rate;
        lfo.sampleRate = rate;
        lfo.updateRate();
        lfo.squareCoefficient = analogTriangleCoefficient(rate);
        envelope.setSampleRate(Pair(rate));
        updateLfo2();
    }

    /// The modulation of lanes 0 (left) and 1 (right) for the input x.
    Vec4 tick(const Pair &x) noexcept
    {
        const Pair p = lfo2Phase;
        lfo2Phase = {wrap(p.left + lfo2Increment.left), wrap(p.right + lfo2Increment.right)};
        const Pair l = lfo.tick();
        // Followed while switched off too: switching on applies the level at once.
        const Pair level = envelope.tick(x);
        const Pair t{blocks::detail::lfoTriangle(p.left), blocks::detail::lfoTriangle(p.right)};
        const float e = envelopeOn ? 4.0f * envelopeAmount : 0.0f;
        const float offset = flangerOffset ? 1.0f : 0.0f;
        const auto mix = [&](float lv, float l1, float l2) {
            return e * lv + lfoAmount * (offset + (1.0f - lfoBlend) * l1 + lfoBlend * l2);
        };
        return Vec4(mix(level.left, l.left, t.left), mix(level.right, l.right, t.right), 0.0f, 0.0f);
    }

    void setFrequencies(std::pair<float, float> hz) noexcept
    {
        lfo.rate = hz.first;
        lfo.updateRate();
        lfo2Frequency = hz.second;
        updateLfo2();
    }
    void setPhaseOffset(float degrees) noexcept
    {
        const float o = degrees / 360.0f;
        lfo.stereoOffset = o;
        lfo.updateRate();
        lfo2PhaseOffset = o;
        updateLfo2();
    }
    void setSpin(bool on) noexcept
    {
        lfo.spinEnabled = on;
        lfo.updateRate();
        lfo2Spin = on;
        updateLfo2();
    }
    /// LFO 1 only: LFO 2 never runs spin-detuned.
    void setSpinAmount(float amount) noexcept
    {
        lfo.spinAmount = amount;
        lfo.updateRate();
    }
    void setWaveform(StereoLfoWaveform w) noexcept { lfo.shape = static_cast<std::int32_t>(w); }
    void setDutyCycle(float duty) noexcept { lfo.skew = duty; }
    void setEnvelopeAttack(float seconds) noexcept { envelope.setAttackTime(Pair(seconds)); }
    void setEnvelopeRelease(float seconds) noexcept { envelope.setReleaseTime(Pair(seconds)); }

    StereoLfo<float> lfo;
    Pair lfo2Phase{0.0f, 0.0f};
    Pair lfo2Increment{0.0f, 0.0f};
    EnvelopeFollower<Pair> envelope;
    bool flangerOffset = false;
    bool lfo2Spin = false;
    float lfoAmount = 1.0f;
    float lfoBlend = 0.0f;
    float lfo2PhaseOffset = 0.0f;
    float lfo2Frequency = 0.0f;
    bool envelopeOn = true;
    float envelopeAmount = 0.0f;
    float sampleRate;

  private:
    static float wrap(float v) noexcept { return v >= 1.0f ? v - 1.0f : v; }
    // The analog triangle's smoothing, 1 - e^(-1/(1.5915494 fs)) (a time
    // constant of 1/(2 pi 0.1 Hz)), exactly: the fast exponential is off by
    // a fifth so close to 1.
    static float analogTriangleCoefficient(float rate) noexcept
    {
        return static_cast<float>(-std::expm1(-1.0 / (1.5915494 * static_cast<double>(rate))));
    }

    // Both channels at f2; the right phase follows the left by the offset
    // unless spin is on.
    void updateLfo2() noexcept
    {
        const float increment = lfo2Frequency / sampleRate;
        lfo2Increment = {increment, increment};
        lfo2Phase.right = wrap(lfo2Phase.left + (lfo2Spin ? 0.0f : lfo2PhaseOffset));
    }
};

} // namespace kelmara::blocks::phaser
