#pragma once

// The plate reverberator: a predelay, a one-pole input band limiter, four
// input diffusers and a two-half figure-of-eight tank with modulated
// all-passes, damping and decay, tapped at fourteen points. Lengths are the
// published ones at 29761 Hz, scaled to the sample rate. With stereo-pair
// samples it runs two independent plates side by side: lane 0 of every node
// derives only from the left input, lane 1 only from the right. With double
// samples it is one plate in double precision (one input, left and right
// out); the oscillators and read positions stay in single precision.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "externals/dsp/delay/delay_line.h"
#include "externals/dsp/fast_math.h"
#include "externals/dsp/lanes.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks {

namespace detail {

// Single precision divides through the processor's reciprocal estimate and
// one Newton-Raphson step; double precision divides plainly.
inline float reciprocal(float x) noexcept { return dsp::fastReciprocal(x); }
inline double reciprocal(double x) noexcept { return 1.0 / x; }
template <typename T> dsp::StereoPair<T> reciprocal(const dsp::StereoPair<T> &x) noexcept
{
    return {reciprocal(x.left), reciprocal(x.right)};
}

template <typename T> T squareRoot(const T &x) noexcept { return std::sqrt(x); }
template <typename T> dsp::StereoPair<T> squareRoot(const dsp::StereoPair<T> &x) noexcept
{
    return {std::sqrt(x.left), std::sqrt(x.right)};
}

} // namespace detail

template <typename T> class DattorroReverb {
  public:
    using Lane = typename dsp::LaneType<T>::type;

    /// A Schroeder all-pass of the tank: its line, coefficient and one stored
    /// value (the interpolator's previous output for the modulated pair, the
    /// delayed sample of the current tick for the others).
    struct Diffusor {
        dsp::DelayLine<T, 0> line;
        T coefficient{};
        T stored{};
    };

    /// The band limiter's and the damping's coefficients: a trapezoidal
    /// one-pole low-pass whose high band passes at gain k2.
    struct FilterCoefficients {
        T k1{};
        T lowGain = T(Lane(1));
        T k2{};
    };

    explicit DattorroReverb(float rate)
    {
        inputDiffusers[0].coefficient = inputDiffusers[1].coefficient = T(Lane(0.75));
        inputDiffusers[2].coefficient = inputDiffusers[3].coefficient = T(Lane(0.625));
        modulated.left.coefficient = modulated.right.coefficient = T(Lane(-0.7));
        second.left.coefficient = second.right.coefficient = T(Lane(0.5));
        setSampleRate(rate);
    }

    /// Sizes every line (keeping its contents), the modulation increments,
    /// the taps and both filters' coefficients.
    void setSampleRate(float rate)
    {
        sampleRate = rate;
        scale = rate * 3.360102e-5f;
        const float s = scale;
        predelayLine.resize(rounded(0.25f * rate) + 1);
        const std::uint64_t inputLengths[] = {rounded(rate * 0.0047713448f), rounded(107 * s), rounded(379 * s),
                                              rounded(277 * s)};
        for (int k = 0; k < 4; ++k)
            inputDiffusers[k].line.resize(atLeastOne(inputLengths[k]));
        modulated.left.line.resize(modulatedLength(688 * s));
        modulated.right.line.resize(modulatedLength(924 * s));
        second.left.line.resize(atLeastOne(rounded(1800 * s)));
        second.right.line.resize(atLeastOne(rounded(2656 * s)));
        const float tankLengths[] = {4453, 4217, 3720, 3163};
        for (int k = 0; k < 4; ++k)
            tank[k].resize(atLeastOne(rounded(tankLengths[k] * s)));
        phaseIncrements = {std::min(0.5f * rate, 0.07f) / rate, std::min(0.5f * rate, 0.1f) / rate};
        const float leftTaps[] = {266, 2974, 1913, 1996, 1990, 187, 1066};
        const float rightTaps[] = {353, 3627, 1228, 2673, 2111, 335, 121};
        for (int k = 0; k < 7; ++k)
            taps[k] = {rounded(leftTaps[k] * s), rounded(rightTaps[k] * s)};
        bandwidth = filterCoefficients(bandwidthFrequency);
        damping = filterCoefficients(dampingFrequency);
        setPredelay(predelaySeconds);
    }

    /// Limited to the predelay line (0.25 s).
    void setPredelay(float seconds)
    {
        predelaySeconds = seconds;
        predelaySamples = std::min(predelayLine.size() - 1, rounded(seconds * sampleRate));
    }
    void setDecay(const T &value) { decay = value; }
    void setBandwidthFrequency(const T &hz)
    {
        bandwidthFrequency = hz;
        bandwidth = filterCoefficients(hz);
    }
    void setDampingFrequency(const T &hz)
    {
        dampingFrequency = hz;
        damping = filterCoefficients(hz);
    }

    /// Clears every line and state; lengths, taps and coefficients stay.
    void reset() noexcept
    {
        predelayLine.clear();
        for (Diffusor &d : inputDiffusers)
            clear(d);
        for (Diffusor *d : {&modulated.left, &modulated.right, &second.left, &second.right})
            clear(*d);
        for (auto &line : tank)
            line.clear();
        bandwidthState = T{};
        dampingState = {};
        phases = {};
    }

    /// One sample: the left outputs (of both plates, one per lane), then the right outputs.
    dsp::StereoPair<T> tick(const T &input) noexcept
    {
        predelayLine.write(input);
        T t = filterStep(predelayLine.read(predelaySamples), bandwidthState, bandwidth);
        for (Diffusor &d : inputDiffusers)
            t = fixedAllpass(d, t);

        const T b2End = oldest(tank[3]);
        const T a2End = oldest(tank[2]);
        const T halfA = modulatedAllpass(modulated.left, t + decay * b2End, phases.left, 680.0f);
        const T halfB = modulatedAllpass(modulated.right, t + decay * a2End, phases.right, 916.0f);
        advancePhases();

        const T a1 = oldest(tank[0]);
        const T b1 = oldest(tank[1]);
        tank[0].write(halfA);
        tank[1].write(halfB);
        tank[2].write(fixedAllpass(second.left, filterStep(a1, dampingState.left, damping) * decay));
        tank[3].write(fixedAllpass(second.right, filterStep(b1, dampingState.right, damping) * decay));

        // Taps read after this tick's writes: tap n is the sample written n ticks ago.
        const auto &A1 = tank[0], &B1 = tank[1], &A2 = tank[2], &B2 = tank[3];
        const auto &dA = second.left.line, &dB = second.right.line;
        const T left = B1.read(taps[0].left) + B1.read(taps[1].left) - dB.read(taps[2].left) +
                       B2.read(taps[3].left) - A1.read(taps[4].left) - dA.read(taps[5].left) -
                       A2.read(taps[6].left);
        const T right = A1.read(taps[0].right) + A1.read(taps[1].right) - dA.read(taps[2].right) +
                        A2.read(taps[3].right) - B1.read(taps[4].right) - dB.read(taps[5].right) -
                        B2.read(taps[6].right);
        return {left * T(Lane(0.6)), right * T(Lane(0.6))};
    }

    // The state, in order.
    float sampleRate = 0;
    float scale = 0;
    float predelaySeconds = 0.01f;
    std::uint64_t predelaySamples = 0;
    dsp::DelayLine<T, 0> predelayLine;
    T bandwidthFrequency = T(Lane(14880.5));
    FilterCoefficients bandwidth;
    T bandwidthState{};
    std::array<Diffusor, 4> inputDiffusers;
    /// In cycles, single precision whatever the samples': left drives half
    /// A, right half B.
    dsp::StereoPair<float> phases{};
    dsp::StereoPair<float> phaseIncrements{};
    /// Half A, half B (the tank's halves, not channels).
    dsp::StereoPair<Diffusor> modulated;
    dsp::StereoPair<Diffusor> second;
    /// A1, B1, A2, B2.
    std::array<dsp::DelayLine<T, 0>, 4> tank;
    T dampingFrequency = T(Lane(14880.5));
    FilterCoefficients damping;
    dsp::StereoPair<T> dampingState{};
    T decay = T(Lane(0.5));
    /// The left output's tap, then the right output's, in samples.
    std::array<dsp::StereoPair<std::uint64_t>, 7> taps{};

  private:
    /// Half away from zero.
    static std::uint64_t rounded(float v) noexcept { return static_cast<std::uint64_t>(std::round(v)); }
    static std::uint64_t atLeastOne(std::uint64_t n) noexcept { return n == 0 ? 1 : n; }
    static std::uint64_t modulatedLength(float v) noexcept
    {
        const std::uint64_t n = rounded(v);
        return n == 0 ? 3 : n + 2;
    }

    static const T &oldest(const dsp::DelayLine<T, 0> &line) noexcept { return line.read(line.size() - 1); }

    static void clear(Diffusor &d) noexcept
    {
        d.line.clear();
        d.stored = T{};
    }

    FilterCoefficients filterCoefficients(const T &hz) const noexcept
    {
        // Written at double precision: the float lanes round them to the
        // same values as their own constants would.
        constexpr Lane quarterPiSquared = Lane(2.4674011002723395);
        const T w = hz * T(Lane(6.283185307179586)) / T(Lane(sampleRate));
        const T x = w * w;
        const T u = x * detail::reciprocal(x + T(quarterPiSquared));
        const T g = T(quarterPiSquared) * u;
        const T q = T(Lane(4)) * g * detail::reciprocal(T(Lane(4)) - g);
        FilterCoefficients c;
        c.k1 = detail::squareRoot(q);
        c.k2 = detail::squareRoot((T(Lane(0.25)) * u - T(Lane(0.25))) * q + u);
        return c;
    }

    static T filterStep(const T &x, T &state, const FilterCoefficients &c) noexcept
    {
        const T v = (x - state) * c.k1 * detail::reciprocal(T(Lane(2)) + c.k1);
        const T low = state + v;
        state = state + T(Lane(2)) * v;
        return low * c.lowGain + (x - low) * c.k2;
    }

    /// The sample written N ticks ago, read before the write.
    static T fixedAllpass(Diffusor &d, const T &in) noexcept
    {
        d.stored = oldest(d.line);
        const T w = in - d.coefficient * d.stored;
        d.line.write(w);
        return d.coefficient * w + d.stored;
    }

    /// A delay swinging about (centre + m) samples at the reference rate, m
    /// about 8 sin(2 pi p), read through first-order all-pass interpolation.
    T modulatedAllpass(Diffusor &d, const T &in, float phase, float centre) const noexcept
    {
        constexpr float halfPi = 1.5707964f;
        const float u = halfPi - halfPi * std::fabs(2.0f - std::fabs(4.0f * phase - 3.0f));
        const float m = 8.0f * dsp::sineApprox(u);
        const float longest = float(d.line.size() - 2);
        const float delay = std::clamp((m + centre) * scale - 1.0f, 0.0f, longest);
        const auto i = static_cast<std::uint64_t>(delay);
        // The fraction in the lane's precision: a double plate divides in double.
        const Lane f = Lane(delay) - Lane(i);
        const T a = T((Lane(1) - f) / (Lane(1) + f));
        const T y = a * (d.line.read(i) - d.stored) + d.line.read(i + 1);
        d.stored = y;
        const T w = in - d.coefficient * y;
        d.line.write(w);
        return d.coefficient * w + y;
    }

    void advancePhases() noexcept
    {
        const auto advance = [](float &phase, float increment) {
            phase += increment;
            if (phase >= 1.0f)
                phase -= 1.0f;
        };
        advance(phases.left, phaseIncrements.left);
        advance(phases.right, phaseIncrements.right);
    }
};

} // namespace kelmara::blocks
