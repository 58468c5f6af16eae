#pragma once

// The echo's delay-time modulation (an oscillator of six waveforms, the right
// channel at a phase offset, blended with an envelope follower of the input
// and smoothed) and its soft clipper.

#include <bit>
#include <cmath>
#include <cstdint>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/stereo_pair.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::echo {

template <typename T> class EchoModulation {
  public:
    using Pair = dsp::StereoPair<T>;

    explicit EchoModulation(T fs) noexcept
        : phaseIncrement(std::fmin(T(1), T(0.5f) * fs) / fs), sampleRate(fs),
          outputCoefficient(dsp::onePoleCoefficient(outputSmoothingTime, fs)),
          attackCoefficient(dsp::onePoleCoefficient(T(0.008f), fs)),
          releaseCoefficient(dsp::onePoleCoefficient(T(0.222f), fs))
    {
        drawRandom();
    }

    /// Cycles per sample follow; above half the rate the oscillator runs at half the rate.
    void setFrequency(T hz) noexcept
    {
        frequency = hz;
        phaseIncrement = std::fmin(hz, T(0.5f) * sampleRate) / sampleRate;
    }

    /// Phases, smoothing and envelope start over; the random source goes on.
    void reset() noexcept
    {
        phase = 0;
        previousPhases = {T(1), T(1)};
        output = {};
        envelope = {};
        drawRandom();
    }

    /// New random levels from the two words; the second word takes the new first.
    void drawRandom() noexcept
    {
        unsigned int &s0 = random.x;
        unsigned int &s1 = random.y;
        const unsigned int t = s0 ^ (s0 << 10);
        s0 = t ^ (t >> 13) ^ s1 ^ (s1 >> 10);
        const unsigned int u = s1 ^ (s1 << 10);
        s1 = u ^ (u >> 13) ^ s0 ^ (s0 >> 10);
        randomValues = {bipolar(s0), bipolar(s1)};
    }

    Pair tick(const Pair &in) noexcept
    {
        const T p = phase;
        T next = p + phaseIncrement;
        if (next >= T(1))
            next -= T(1);
        phase = next;
        T q = p + phaseOffset;
        if (q >= T(1))
            q -= T(1);
        Pair lfo;
        if (waveform == 5) {
            if (p < previousPhases.left)
                drawRandom();
            const T rl = randomValues.left;
            const T rr = randomValues.right;
            const T s = phaseOffset <= T(0.25f) ? rl : -rl;
            lfo = {rl, rr + (s - rr) * std::fabs(phaseOffset - T(0.25f)) * T(4)};
        } else {
            lfo = {shape(p), shape(q)};
        }
        previousPhases = {p, q};
        follow(envelope.left, std::fabs(in.left));
        follow(envelope.right, std::fabs(in.right));
        const Pair target = lfo + Pair(envelopeMix) * (Pair(T(10)) * envelope - lfo);
        output += (target - output) * Pair(outputCoefficient);
        return output;
    }

    T phase = 0;
    T phaseIncrement;
    Pair previousPhases{T(1), T(1)};
    T sampleRate;
    int waveform = 0;
    T frequency = 1;
    Pair output{};
    T outputSmoothingTime = T(0.0053051650f);
    T outputCoefficient;
    T phaseOffset = 0;
    dsp::UniformNoiseBase<unsigned int> random;
    Pair randomValues{};
    Pair envelope{};
    T envelopeMix = 0;
    T attackCoefficient;
    T releaseCoefficient;

  private:
    static T bipolar(unsigned int w) noexcept { return std::bit_cast<float>(0x40000000u | (w >> 9)) - 3.0f; }

    T shape(T phi) const noexcept
    {
        constexpr T halfPi = T(1.5707964f);
        const T g = std::fabs(T(2) - std::fabs(T(4) * phi - T(3)));
        const T h = phi >= T(0.5f) ? phi - T(1) : phi;
        switch (waveform) {
        case 0: return dsp::sineApprox(halfPi - g * halfPi);
        case 1: return T(1) - g;
        case 2: return T(2) * h;
        case 3: return T(-2) * h;
        case 4: return phi < T(0.5f) ? T(1) : T(-1);
        default: return T(0);
        }
    }

    void follow(T &e, T a) const noexcept { e += (a - e) * (a <= e ? releaseCoefficient : attackCoefficient); }
};

template <typename T> struct EchoFilter {
    using Pair = dsp::StereoPair<T>;
    static constexpr T bias = T(0.0025f);

    /// tanh(tanh(x)) shifted and scaled to unity small-signal gain, never
    /// louder than its input; saturates near +1.436 and -1.445.
    static Pair clip(const Pair &x) noexcept { return {clip(x.left), clip(x.right)}; }

    static T clip(T x) noexcept
    {
        static const T k = dsp::fastTanh(dsp::fastTanh(bias));
        const T u = T(0.5287f) * x + bias;
        const T v = (dsp::fastTanh(dsp::fastTanh(u)) - k) * T(1.8914318f);
        const T limit = std::fabs(x);
        return v > limit ? limit : (v < -limit ? -limit : v);
    }
};

} // namespace kelmara::blocks::echo
