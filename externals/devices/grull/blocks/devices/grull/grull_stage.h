#pragma once

// One distortion stage: a waveshaper of twelve types with its gain
// staging, bias and DC blocker, the stage's filter, and the switches that
// order them. The triode model of the tube type lives here too.

#include <array>
#include <cstdint>
#include <utility>

#include "externals/devices/grull/blocks/devices/grull/grull_filter.h"
#include "externals/devices/grull/blocks/devices/grull/grull_types.h"
#include "externals/dsp/delay/delay_buffer.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::grull {

namespace detail {

/// The decibel ranges of one shaper type's pre- and post-gain, from
/// amount 0 to amount 1.
struct ShaperGainLinearRange {
    float preLow = 0.0f, preHigh = 0.0f, postLow = 0.0f, postHigh = 0.0f;
    constexpr ShaperGainLinearRange withPreGainRange(float low, float high) const noexcept
    {
        ShaperGainLinearRange r = *this;
        r.preLow = low;
        r.preHigh = high;
        return r;
    }
    constexpr ShaperGainLinearRange withPostGainRange(float low, float high) const noexcept
    {
        ShaperGainLinearRange r = *this;
        r.postLow = low;
        r.postHigh = high;
        return r;
    }
};

/// Linear pre- and post-gain of a type at an amount.
std::pair<float, float> computeShaperPreAndPostGain(ShaperType type, float amount) noexcept;

} // namespace detail

/// The ten coefficients c0..c9 of the polynomial shaper's numerator.
extern const std::array<float, 10> kPolynomial;
/// u clamped to +-1000, then P(u) / (|u|^9 + 7000).
Vec4 polynomialShaper(const Vec4 &u) noexcept;

/// The latency of a shaper per oversampling quality (0 none, 1, 2).
const std::array<int, 3> &grullStageLatencyInSamples();

/// A common-cathode triode stage, discretised with the trapezoidal rule and
/// solved by Newton's method per sample.
class GrullTubePreAmp {
  public:
    struct Solution {
        Vec4 vg, vp; // grid-cathode and plate-cathode voltages
        Vec4 i0, i1; // the port currents -Ig and -Ip
        int updates = 0;
    };

    explicit GrullTubePreAmp(float sampleRate);

    /// One sample: the output voltage.
    Vec4 tick(const Vec4 &u) noexcept;
    void clear() noexcept;

    /// Solves v = p + K i(v) from `start`; stops when both updates are within
    /// the tolerance or after limit + 1 updates.
    static Solution solveNonlinearity(const Vec4 &p0, const Vec4 &p1, const std::array<float, 4> &k,
                                      const Vec4 &startVg, const Vec4 &startVp, float tolerance, int limit) noexcept;

    // What the tests read.
    float gamma() const noexcept { return m_gamma; }
    float cathodeResistance() const noexcept { return m_r; }
    std::array<float, 4> matrix() const noexcept { return m_k; }
    float state0() const noexcept { return m_s0[0]; }
    float state1() const noexcept { return m_s1[0]; }
    float dcState0() const noexcept { return m_dc0[0]; }
    float dcState1() const noexcept { return m_dc1[0]; }
    const Solution &last() const noexcept { return m_last; }

  private:
    float m_gamma, m_a, m_b, m_g, m_e, m_r;
    std::array<float, 4> m_k; // row order
    Vec4 m_s0{0.0f}, m_s1{0.0f}, m_dc0{0.0f}, m_dc1{0.0f};
    Vec4 m_vg{0.0f}, m_vp{0.0f};
    Solution m_last{};
};

class GrullShaper {
  public:
    explicit GrullShaper(float sampleRate);

    Vec4 tick(const Vec4 &x) noexcept;
    Vec4 tickShapers(const Vec4 &u) noexcept;
    /// The shaper part of a reset: every type's memories, the bias gate
    /// closed; the shards table stays.
    void clear() noexcept;

    void setType(ShaperType t) noexcept
    {
        m_type = t;
        m_gains = detail::computeShaperPreAndPostGain(m_type, m_amount);
    }
    void setAmount(float a) noexcept;
    void setBias(float b) noexcept;
    void setLevel(float gain) noexcept { m_level = Vec4(gain); }

    // What the tests read.
    ShaperType type() const noexcept { return m_type; }
    float amount() const noexcept { return m_amount; }
    float effectiveBias() const noexcept { return m_effectiveBias; }
    float biasFactor() const noexcept { return m_biasFactor; }
    float crusherA() const noexcept { return m_crushA; }
    float crusherK() const noexcept { return m_crushK; }
    float crusherScale() const noexcept { return m_crushH; }
    float crusherOffset() const noexcept { return m_crushO; }
    float fractalNormaliser() const noexcept { return m_fractalN; }
    int shardsInterval() const noexcept { return m_shardsInterval; }
    const std::array<Vec4, 256> &shardsTable() const noexcept { return m_shards; }
    int diodeUpdates() const noexcept { return m_diodeUpdates; }
    float diodeState() const noexcept { return m_diodeS[0]; }
    const GrullTubePreAmp &tube() const noexcept { return m_tube; }

  private:
    Vec4 bitCrusher(const Vec4 &u) const noexcept;
    Vec4 diode(const Vec4 &u) noexcept;
    Vec4 fractal(const Vec4 &u) const noexcept;
    Vec4 noiseInject(const Vec4 &u) noexcept;
    Vec4 shards(const Vec4 &u) noexcept;

    float m_sampleRate;
    ShaperType m_type = ShaperType::SoftSine;
    float m_amount = 0.0f, m_bias = 0.0f, m_effectiveBias = 0.0f;
    // The pre- and post-gain of the type at the amount: a function of both
    // alone, so worked out when either changes.
    std::pair<float, float> m_gains{1.0f, 1.0f};
    Vec4 m_level{1.0f};
    // Bit crusher.
    float m_crushA = 1.0f, m_crushInvA = 1.0f, m_crushK = 1.0f, m_crushH = 511.5f, m_crushO = 1.0f / 1023.0f;
    // Diode clipper.
    float m_rcFs;
    Vec4 m_diodeS{0.0f}, m_diodeV{0.0f};
    int m_diodeUpdates = 0;
    GrullTubePreAmp m_tube;
    // Fractal.
    float m_fractalM = 0.0f, m_fractalN = 1.0f;
    // Noise inject.
    Vec4 m_injectG, m_injectS1{0.0f}, m_injectS2{0.0f}, m_injectEnv{0.0f}, m_injectRelease;
    Vec4 m_injectLpG, m_injectLpS{0.0f};
    dsp::UniformNoise<Vec4> m_injectNoise;
    // Shards.
    dsp::UniformNoise<Vec4> m_shardsNoise;
    std::array<Vec4, 256> m_shards{};
    int m_shardsInterval = 0;
    int m_shardsCountdown = 0;
    std::uint8_t m_shardsIndex = 0;
    // DC blocker at 20 Hz.
    Vec4 m_dcB0, m_dcA1, m_dcX1{0.0f}, m_dcY1{0.0f};
    // Bias gate.
    std::uint64_t m_gateCount = kNoSignal;
    float m_biasFactor = 1.0f, m_rise, m_fall;
    std::uint64_t m_hold;
};

class GrullStage {
  public:
    explicit GrullStage(float sampleRate);
    GrullStage(const GrullStage &) = default;

    /// The stage's output for v: 0 while disabled.
    Vec4 tick(const Vec4 &v) noexcept;
    void updateLatencyCompensation();
    void reset() noexcept;

    GrullShaper shaper;
    GrullFilter filter;
    dsp::DelayBuffer<Vec4, 0> latency;
    bool enabled = true, shaperEnabled = true, filterEnabled = true, filterPre = false;
};

} // namespace kelmara::blocks::grull
