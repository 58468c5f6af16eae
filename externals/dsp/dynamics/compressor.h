#pragma once

// A feed-forward, hard-knee, peak-sensing compressor with a separate
// detector input; each lane is detected and reduced on its own (no link).
// The stereo float form and the mono double form share the law; the double
// one measures, smooths and applies it in double precision.

#include <cmath>
#include <type_traits>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/lanewise.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks {

template <typename T> class Compressor {
  public:
    /// Consistent from the start: the coefficients of the default times at
    /// the default rate.
    Compressor() noexcept { computeCoeff(); }
    /// The same at a given rate (the device wrapper's construction).
    explicit Compressor(float rate) noexcept : sampleRate(T(rate)) { computeCoeff(); }

    /// Recomputes both smoothing coefficients; call after every change of
    /// the sample rate, the attack or the release.
    void computeCoeff() noexcept
    {
        attackCoefficient = coefficientOf(attackTime);
        releaseCoefficient = coefficientOf(releaseTime);
    }

    /// input reduced by the gain the sidechain calls for.
    T tick(const T &input, const T &sidechain) noexcept
    {
        if constexpr (std::is_same_v<T, double>)
            return tickDouble(input, sidechain);
        else
            return tickLanes(input, sidechain);
    }

    /// Its own level as the sidechain.
    T tick(const T &input) noexcept { return tick(input, input); }

    /// No gain change in progress.
    void reset() noexcept { gainState = T(0.0f); }

    T sampleRate = T(44100.0f);
    T threshold = T(-6.0f); // dB
    T slope = T(0.25f);     // 1 / ratio
    T attackTime = T(0.01f);
    T releaseTime = T(0.1f);
    T attackCoefficient = T(0.0f);
    T releaseCoefficient = T(0.0f);
    T makeUpGain = T(1.0f);
    T gainState = T(0.0f); // dB, 0 or below

  private:
    // The level is measured before make-up, the gain applied from the
    // envelope this sample moved. A NaN level counts as silence, so the
    // envelope never takes it in.
    double tickDouble(double input, double sidechain) noexcept
        requires std::is_same_v<T, double>
    {
        double a = std::fabs(sidechain);
        if (!(a >= 1e-6))
            a = 1e-6;
        const double level = dsp::fastLog2(a) * 6.020599913279624;
        const double over = level - threshold > 0.0 ? level - threshold : 0.0;
        const double target = (slope - 1.0) * over;
        const double k = target >= gainState ? releaseCoefficient : attackCoefficient;
        gainState = gainState + (target - gainState) * k;
        return dsp::scaleByFastExp2(input * makeUpGain, gainState * 0.16609640474436813);
    }

    T tickLanes(const T &input, const T &sidechain) noexcept
        requires(!std::is_same_v<T, double>)
    {
        // Silence reads as -120 dB, so the logarithm stays finite.
        const T a = dsp::lanewise([](float x) { return std::fmax(1e-6f, std::fabs(x)); }, sidechain);
        const T level = dsp::lanewise([](float x) { return dsp::fastLog2(x) * 0.3010300099849701f * 20.0f; }, a);
        const T over = dsp::lanewise([](float x) { return x > 0.0f ? x : 0.0f; }, level - threshold);
        const T target = (slope - T(1.0f)) * over;
        const T k = {target.left < gainState.left ? attackCoefficient.left : releaseCoefficient.left,
                     target.right < gainState.right ? attackCoefficient.right : releaseCoefficient.right};
        gainState = (T(1.0f) - k) * gainState + k * target;
        const T gain = dsp::lanewise([](float db) { return dsp::fastExp2(db * 0.05f * 3.321928f); }, gainState);
        return input * (makeUpGain * gain);
    }

    T coefficientOf(const T &time) const noexcept
    {
        if constexpr (std::is_same_v<T, double>)
            return dsp::onePoleCoefficient(time, sampleRate);
        else
            return {dsp::onePoleCoefficient(time.left, sampleRate.left), dsp::onePoleCoefficient(time.right, sampleRate.right)};
    }
};

} // namespace kelmara::blocks
