#pragma once

// Transient shaping driven by a reference signal: the reference's level
// (a compressed power of its high-passed magnitude) feeds a fast and a
// slow envelope whose difference marks attacks, and a peak hold against a
// level follower marks sustain; both terms become a gain in dB applied to
// the input.

#include <cfloat>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks {

template <typename T> struct TransientDesigner {
    static_assert(sizeof(T) == sizeof(double), "the designer computes in double precision");

    explicit TransientDesigner(float rate) noexcept { setSampleRate(rate); }

    /// Recomputes every rate-dependent field; envelopes, smoothers, the
    /// follower, the high-pass state and the amounts stay.
    void setSampleRate(float rate) noexcept
    {
        const float fs = rate;
        sampleRate = fs;
        attackSmootherScale = sustainSmootherScale = 3141.592653589793 / sampleRate;
        envelopeReleaseCoeff = coefficient(0.0956f, fs);
        slowAttackCoeff = coefficient(0.00955f, fs);
        fastAttackCoeff = coefficient(0.000011f, fs);
        levelAttackCoeff = coefficient(0.00061f, fs);
        levelReleaseCoeff = coefficient(0.088f, fs);
        // First-order bilinear high-pass at 2.1 Hz; X approximates 2 tan(w / 2).
        const T w = std::fmin(13.194689145077131 / sampleRate, 3.1337386719558187);
        const T q = (w * 0.5) * (w * 0.5);
        const T x = (q * -0.096524608111 + 0.999999492001) * w / (q * (q * 0.009981877999 - 0.429867256894) + 1.0);
        const T y = 1.0 / (x + 2.0);
        highPassB0 = 2.0 * y;
        highPassB1 = -2.0 * y;
        highPassA1 = (x - 2.0) * y;
    }

    T tick(const T &input, const T &reference) noexcept
    {
        const T hp = highPassB0 * reference + highPassState;
        highPassState = highPassB1 * reference - highPassA1 * hp;
        T a = std::fabs(hp);
        if (!(a >= DBL_MIN))
            a = DBL_MIN;
        const T h = dsp::scaleByFastExp2(0.51814, dsp::fastLog2(a) * 0.1717);

        fastEnvelope += (h - fastEnvelope) * (fastEnvelope < h ? fastAttackCoeff : envelopeReleaseCoeff);
        slowEnvelope += (h - slowEnvelope) * (slowEnvelope < h ? slowAttackCoeff : envelopeReleaseCoeff);
        T d = fastEnvelope - slowEnvelope - 0.0594;
        d = d < 0.124 ? d : 0.124;
        d = d > 0.0 ? d : 0.0;

        const T attackTerm = smooth(attackSmootherState, d, attackRiseMs, attackFallMs, attackSmootherScale);
        const T sustainHold = smooth(sustainSmootherState, h, sustainRiseMs, sustainFallMs, sustainSmootherScale);
        levelFollower += (h - levelFollower) * (h > levelFollower ? levelAttackCoeff : levelReleaseCoeff);
        T sustainTerm = (sustainHold - levelFollower) * 1.182 - 0.0019053839999999998;
        sustainTerm = sustainTerm > 0.0 ? sustainTerm : 0.0;

        // NaN amounts stay NaN here, and the exponential makes them silence.
        T gainDb = attackTerm * (attack * 124.0) + sustainTerm * (sustain * 92.0);
        gainDb = gainDb > 60.0 ? 60.0 : gainDb;
        gainDb = gainDb < -200.0 ? -200.0 : gainDb;
        return dsp::scaleByFastExp2(input, gainDb * 0.16609640474436813);
    }

    T fastEnvelope = 0;
    T slowEnvelope = 0;
    T attackSmootherState = 0;
    T attackRiseMs = 0.192;
    T attackFallMs = 78;
    T attackSmootherScale = 0;
    T envelopeReleaseCoeff = 0;
    T slowAttackCoeff = 0;
    T fastAttackCoeff = 0;
    T levelFollower = 0;
    T sustainSmootherState = 0;
    T sustainRiseMs = 0.121;
    T sustainFallMs = 81034;
    T sustainSmootherScale = 0;
    T levelAttackCoeff = 0;
    T levelReleaseCoeff = 0;
    T highPassB0 = 0;
    T highPassB1 = 0;
    T highPassA1 = 0;
    T highPassState = 0;
    T sampleRate = 0;
    T attack = 0;
    T sustain = 0;

  private:
    // The one-pole coefficient in single precision, as the designer's
    // time constants were tuned with.
    static T coefficient(float time, float fs) noexcept
    {
        const float n = fs * time > 1e-6f ? fs * time : 1e-6f;
        return static_cast<T>(1.0f - dsp::fastExp2(-1.4426950216293335f / n));
    }

    // A trapezoidal one-pole whose span (ms) shrinks as its state grows:
    // returns the low-pass output and advances the state.
    static T smooth(T &state, const T &x, const T &riseMs, const T &fallMs, const T &scale) noexcept
    {
        const T e = x - state;
        const T span = e < 0.0 ? (1.0 - 0.9 * state) * fallMs + 10.0 : (1.0 - 0.999 * state) * riseMs + 1.0;
        const T g = scale / span;
        const T v = e * g / (g + 1.0);
        const T out = state + v;
        state = out + v;
        return out;
    }
};

} // namespace kelmara::blocks
