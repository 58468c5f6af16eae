#pragma once

// The filter of one distortion stage: six outputs of one state-variable
// core, a feed-forward comb and a sample-and-hold resampler. Every state
// survives a change of type.

#include <cstdint>

#include "externals/devices/grull/blocks/devices/grull/grull_types.h"
#include "externals/dsp/delay/delay_line.h"

namespace kelmara::blocks::grull {

class GrullFilter {
  public:
    explicit GrullFilter(float sampleRate);

    Vec4 tick(const Vec4 &x) noexcept;
    void reset() noexcept;

    void setType(FilterType t) noexcept { m_type = t; }
    void setFrequency(float f) noexcept;
    void setResonance(float r) noexcept;
    void setMorph(float m) noexcept;
    void setPeakGain(float p) noexcept { m_peak = Vec4(p); }

    // What the tests read.
    FilterType type() const noexcept { return m_type; }
    float coefficient() const noexcept { return m_g[0]; }
    float damping() const noexcept { return m_k[0]; }
    float lowWeight() const noexcept { return m_wL[0]; }
    float bandWeight() const noexcept { return m_wB[0]; }
    float highWeight() const noexcept { return m_wH[0]; }
    double combDelay() const noexcept { return m_combDelay; }
    float combGain() const noexcept { return m_combGain[0]; }
    float combNormaliser() const noexcept { return m_combNorm[0]; }
    std::uint64_t combSlots() const noexcept { return m_comb.size(); }
    float resamplingIncrement() const noexcept { return m_increment; }

  private:
    Vec4 tickCore(const Vec4 &x) noexcept;
    Vec4 tickComb(const Vec4 &x) noexcept;
    Vec4 tickResampler(const Vec4 &x) noexcept;
    void updateSection() noexcept;

    float m_sampleRate;
    FilterType m_type = FilterType::Lowpass;
    Vec4 m_g;
    Vec4 m_k{1.4142135f};
    // The section's halved coefficient and gain at m_k, worked out when
    // either changes: only the peak's damping moves per sample.
    Vec4 m_half, m_gain;
    Vec4 m_wL{1.0f}, m_wB{0.0f}, m_wH{0.0f};
    Vec4 m_s1{0.0f}, m_s2{0.0f};
    Vec4 m_peak{1.0f};
    dsp::DelayLine<Vec4, 0> m_comb;
    std::uint64_t m_combCount = 0;
    double m_combDelay = 1.0;
    Vec4 m_combGain{1.0f}, m_combNorm{0.5f};
    float m_phase = 0.0f, m_increment = 0.0f, m_previousPhase = 0.0f;
    Vec4 m_held{0.0f}, m_previousInput{0.0f};
};

} // namespace kelmara::blocks::grull
