#pragma once

// The phaser's sound: a cascade of N equal second-order all-pass stages
// (trapezoidal state-variable sections) added to its input, with feedback
// from the cascade's output to its input solved within the sample. Four
// independent channels, one per lane.

#include <array>
#include <cstddef>
#include <cstdint>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::phaser {

using Vec4 = dsp::Vec<float, 4>;

class PhaserCore {
  public:
    static constexpr std::size_t maxStages = 42;

    struct Stage {
        Vec4 s1; // band state
        Vec4 s2; // low state
    };

    explicit PhaserCore(float rate) noexcept : sampleRate(rate) {}

    /// Stores the rate and clears every stage.
    void setSampleRate(float rate) noexcept
    {
        sampleRate = Vec4(rate);
        reset();
    }
    /// Clears every stage, the unused ones too.
    void reset() noexcept { stages.fill(Stage{}); }
    /// At most maxStages; stages past the count keep their states.
    void setAllpassNumber(std::uint64_t n) noexcept { stageCount = n; }
    void setCenterFrequency(const Vec4 &hz) noexcept { centerFrequency = hz; }
    void setQ(const Vec4 &q) noexcept { quality = q; }
    void setFeedback(const Vec4 &gain) noexcept { feedback = gain; }
    void invertWetSignal(bool on) noexcept { wetSign = Vec4(on ? -1.0f : 1.0f); }

    /// One sample; fm and qm move the centre frequency and the Q by octaves.
    Vec4 tick(const Vec4 &x, const Vec4 &fm, const Vec4 &qm) noexcept
    {
        const Vec4 fb = feedback * wetSign;
        const Vec4 f = dsp::fastExp2(fm) * centerFrequency;
        const Vec4 q = dsp::fastExp2(qm) * quality;
        const Vec4 g = dsp::prewarpedTangent(Vec4(6.2831855f) * f / sampleRate);
        const Vec4 k = Vec4(1.0f) / dsp::max(q, Vec4(0.01f));
        const Vec4 twoK = Vec4(2.0f) * k;
        const Vec4 G = dsp::stateVariableGain(g, k);
        const Vec4 gd = Vec4(1.0f) - twoK * G;
        const Vec4 g1 = twoK * ((k + g) * G - Vec4(1.0f));
        const Vec4 g2 = twoK * G;

        // What the cascade gives in this sample for an input u: gain u + sum.
        Vec4 sum(0.0f), gain(1.0f);
        for (std::size_t j = stageCount; j-- > 0;) {
            sum = sum + gain * (g1 * stages[j].s1 + g2 * stages[j].s2);
            gain = gain * gd;
        }
        // e = x + fb (gain e + sum). With fb 1 and every gd rounded to 1
        // (the centre pushed towards 0 Hz) the denominator is 0: held at
        // 1e-6 so the states stay finite; it never goes below 0 for |fb| <= 1.
        const Vec4 e = (x + fb * sum) / dsp::max(Vec4(1.0f) - fb * gain, Vec4(1e-6f));

        Vec4 u = e;
        for (std::size_t j = 0; j < stageCount; ++j) {
            const Vec4 band = dsp::stateVariableStep(g, k, G, stages[j].s1, stages[j].s2, u).bp;
            u = u - twoK * band;
        }
        return wetSign * u + e;
    }

    const Stage &stage(std::size_t j) const noexcept { return stages[j]; }
    std::uint64_t allpassNumber() const noexcept { return stageCount; }
    const Vec4 &qualityFactor() const noexcept { return quality; }

  private:
    Vec4 sampleRate;
    std::uint64_t stageCount = 8;
    std::array<Stage, maxStages> stages{};
    Vec4 centerFrequency = Vec4(1000.0f);
    Vec4 quality = Vec4(0.5f);
    Vec4 feedback = Vec4(0.0f);
    Vec4 wetSign = Vec4(0.0f); // silent wet path until the owner sets it
};

} // namespace kelmara::blocks::phaser
