#pragma once

// A rectifying one-pole envelope follower per lane, with its own attack and
// release times.

#include "externals/dsp/fast_math.h"
#include "externals/dsp/lanewise.h"

namespace kelmara::blocks {

template <typename T> class EnvelopeFollower {
  public:
    EnvelopeFollower() noexcept { setSampleRate(sampleRate); }

    /// Stores the rate and recomputes both coefficients.
    void setSampleRate(const T &rate) noexcept
    {
        sampleRate = rate;
        attackCoefficient = coefficientOf(attackTime);
        releaseCoefficient = coefficientOf(releaseTime);
    }
    void setAttackTime(const T &seconds) noexcept
    {
        attackTime = seconds;
        attackCoefficient = coefficientOf(seconds);
    }
    void setReleaseTime(const T &seconds) noexcept
    {
        releaseTime = seconds;
        releaseCoefficient = coefficientOf(seconds);
    }

    /// Follows one sample of |x|: attack while the envelope is below it.
    T tick(const T &x) noexcept
    {
        const T level = dsp::lanewise([](float v) { return v < 0.0f ? -v : v; }, x);
        const T k = pick(state, level);
        state = (T(1.0f) - k) * state + k * level;
        return state;
    }

    T sampleRate = T(44100.0f);
    T state = T(0.0f);
    T attackTime = T(0.0001f); // seconds
    T attackCoefficient = T(0.0f);
    T releaseTime = T(0.2f); // seconds
    T releaseCoefficient = T(0.0f);

  private:
    T coefficientOf(const T &time) const noexcept
    {
        if constexpr (requires { time.left; })
            return {dsp::onePoleCoefficient(time.left, sampleRate.left), dsp::onePoleCoefficient(time.right, sampleRate.right)};
        else
            return dsp::onePoleCoefficient(time, sampleRate);
    }

    T pick(const T &s, const T &level) const noexcept
    {
        if constexpr (requires { s.left; })
            return {s.left < level.left ? attackCoefficient.left : releaseCoefficient.left,
                    s.right < level.right ? attackCoefficient.right : releaseCoefficient.right};
        else
            return s < level ? attackCoefficient : releaseCoefficient;
    }
};

} // namespace kelmara::blocks
