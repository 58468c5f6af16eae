#pragma once

// A band-pass of two trapezoidal state-variable stages in series: a
// low-pass at the upper edge and a high-pass at the lower edge, the edges
// set by a centre frequency and a width in octaves and held within
// 50..18000 Hz.

#include <algorithm>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks {

template <typename T> class KelmaraBandpass {
  public:
    // One trapezoidal state-variable step (the library's stateVariableTick)
    // with its gain and divisor worked out when the coefficient is set:
    // the centre moves once a burst, the samples are many.
    struct Stage {
        T s1 = T(0.0f), s2 = T(0.0f);
        T coefficient = T(0.0f);
        T damping = T(0.0f);
        T lowpass = T(0.0f), bandpass = T(0.0f), highpass = T(0.0f);
        T gain = T(0.0f), divisor = T(0.0f);

        void prepare() noexcept
        {
            gain = coefficient * T(0.5f);
            divisor = gain / (T(1.0f) + gain * (gain + damping));
        }
        T tick(const T &x) noexcept
        {
            const T q1 = (x - s2 - (gain + damping) * s1) * divisor;
            const T q2 = (gain * (x - s2) + s1) * divisor;
            const T bp = s1 + q1, lp = s2 + q2;
            s1 += T(2.0f) * q1;
            s2 += T(2.0f) * q2;
            return lowpass * lp + bandpass * bp + highpass * (x - damping * bp - lp);
        }
    };

    explicit KelmaraBandpass(T rate) noexcept : sampleRate(rate) { update(); }

    void update() noexcept
    {
        const T ratio = dsp::fastExp2(width * T(0.5f));
        const T upper = upperEnabled ? std::min(centre * ratio, T(18000.0f)) * T(6.2831855f) : T(113097.336f);
        const T lower = lowerEnabled ? std::max(centre / ratio, T(50.0f)) * T(6.2831855f) : T(314.15927f);
        upperStage.damping = T(1.41442716f);
        upperStage.lowpass = T(1.0f), upperStage.bandpass = T(0.0f), upperStage.highpass = T(0.0f);
        lowerStage.damping = T(2.85714293f);
        lowerStage.lowpass = T(0.0f), lowerStage.bandpass = T(0.0f), lowerStage.highpass = T(1.0f);
        upperStage.coefficient = T(2.0f) * dsp::prewarpedTangent(upper / sampleRate);
        lowerStage.coefficient = T(2.0f) * dsp::prewarpedTangent(lower / sampleRate);
        upperStage.prepare();
        lowerStage.prepare();
    }

    T tick(const T &x) noexcept { return lowerStage.tick(upperStage.tick(x)); }
    void clear() noexcept { upperStage.s1 = upperStage.s2 = lowerStage.s1 = lowerStage.s2 = T(0.0f); }

    T sampleRate;
    T width = T(1.0f);
    T centre = T(1000.0f);
    bool upperEnabled = true;
    bool lowerEnabled = true;
    Stage upperStage;
    Stage lowerStage;
};

} // namespace kelmara::blocks
