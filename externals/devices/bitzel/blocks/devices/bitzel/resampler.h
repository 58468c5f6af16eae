#pragma once

// A sample-and-hold at a lower, optionally jittered rate, per channel. Path 0
// locates each sampling instant to 1/16 sample (Catmull-Rom across 16 filter
// phases), reads the input through a band-limiting polyphase filter and
// writes each jump of the held level as a band-limited step, 32 calls late;
// path 1 interpolates linearly and holds without latency.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/container/static_vector.hpp>

#include "externals/dsp/dispatch/ticker_switcher.h"
#include "externals/dsp/uniform_noise.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::bitzel {

/// 0 ("eco"): band-limited, 64 samples of latency; 1 ("high"): linear, none.
enum class ResamplingQuality : std::int32_t { BandLimited = 0, Linear = 1 };

namespace detail {

using Lanes = dsp::Vec<float, 4>;

struct PolyphaseRecord {
    boost::container::static_vector<Lanes, 64> taps;
    std::array<Lanes, 65> residual;
};

/// The 16 phase vectors of N values as 20 vectors of N + 2: e[1 + o] is
/// phase o padded by 0 before and edge after, e[0] is phase 15 one sample
/// later, e[17..19] are phases 0..2 one sample earlier.
std::vector<std::vector<float>> expandForCubicInterpolation(const std::vector<std::vector<float>> &phases, float edge);

/// The tables as designed, for the tests: the 16 sampling phases of 62
/// taps and the 16 step phases of 63 values.
std::vector<std::vector<float>> samplingPhases();
std::vector<std::vector<float>> stepPhases();

/// Constructing one makes sure the shared tables exist (built once).
struct BitzelPolyPhaseKernel {
    BitzelPolyPhaseKernel();
    /// Catmull-Rom weights as a cubic in the fraction: rows 0..3.
    static const std::array<Lanes, 4> &cubicPoly() noexcept;
    /// Records 0..16; lane q of record r is expanded phase r + q.
    static const std::array<PolyphaseRecord, 17> &polyphaseKernels() noexcept;
};

} // namespace detail

template <typename Sample> class BitzelResampler;

template <> class BitzelResampler<float> {
  public:
    using Lanes = detail::Lanes;

    /// x: the input sample; p: the phase ramp in [0, 1); a period starts
    /// where it does not increase. value maps a taken sample to its level.
    template <ResamplingQuality Q, typename F> float tick(float x, float p, const F &value) noexcept
    {
        m_position = (m_position == 0 ? kHistory : m_position) - 1;
        m_history[m_position + kHistory] = Lanes(x);
        m_history[m_position] = Lanes(x);

        float prev = m_previousPhase;
        m_previousPhase = p;
        if (prev >= p) {
            dsp::detail::xorshiftStep(m_noise.x, m_noise.y);
            const unsigned int a = m_noise.y;
            dsp::detail::xorshiftStep(m_noise.x, m_noise.y);
            const unsigned int b = m_noise.y;
            m_threshold = (uniform(a) + uniform(b)) * (m_jitter * 0.25f);
            prev -= 1.0f;
        }
        float f = m_threshold;
        if (f > p)
            f -= 1.0f;
        else if (prev >= f)
            f += 1.0f;
        const bool instant = f > prev && p >= f;

        if constexpr (Q == ResamplingQuality::BandLimited) {
            if (instant)
                takeBandLimited((p - f) / (p - prev), value);
            const float y = m_hold[m_holdIndex] + horizontalSum(m_accumulator[m_accumulatorIndex]);
            m_hold[m_holdIndex] = m_held;
            if (++m_holdIndex == kHold)
                m_holdIndex = 0;
            m_accumulator[m_accumulatorIndex] = Lanes(0.0f);
            if (++m_accumulatorIndex == kAccumulator)
                m_accumulatorIndex = 0;
            return y;
        } else {
            if (instant) {
                const float t = (p - f) / (p - prev);
                m_held = value((1.0f - t) * x + t * m_previousInput);
            }
            m_previousInput = x;
            return m_held;
        }
    }

    void setJitter(float amount) noexcept { m_jitter = amount; }
    float jitter() const noexcept { return m_jitter; }
    /// Clears everything but the jitter, the noise and the history's position.
    void reset() noexcept;

  private:
    static constexpr std::size_t kHistory = 64;
    static constexpr std::size_t kHold = 32;
    static constexpr std::size_t kAccumulator = 65;

    static float uniform(unsigned int w) noexcept { return std::bit_cast<float>((w >> 9) | 0x40000000u) - 3.0f; }
    static float horizontalSum(const Lanes &v) noexcept { return (v[0] + v[1]) + (v[2] + v[3]); }

    template <typename F> void takeBandLimited(float t, const F &value) noexcept
    {
        const float g = 16.0f * t;
        const auto l = static_cast<std::size_t>(g);
        const Lanes b(g - static_cast<float>(l));
        const auto &rows = detail::BitzelPolyPhaseKernel::cubicPoly();
        const Lanes c = ((rows[3] * b + rows[2]) * b + rows[1]) * b + rows[0];
        const float old = m_held;
        const auto &record = detail::BitzelPolyPhaseKernel::polyphaseKernels()[l];
        Lanes s(0.0f);
        for (std::size_t k = 0; k < record.taps.size(); ++k)
            s += record.taps[k] * m_history[m_position + k];
        m_held = value(horizontalSum(s * c));
        const Lanes d = c * Lanes(m_held - old);
        for (std::size_t k = 0; k < kAccumulator; ++k) {
            std::size_t slot = m_accumulatorIndex + k;
            if (slot >= kAccumulator)
                slot -= kAccumulator;
            m_accumulator[slot] += record.residual[k] * d;
        }
    }

    float m_jitter = 0.0f;
    float m_previousPhase = 0.0f;
    float m_threshold = 0.0f;
    float m_held = 0.0f;
    float m_previousInput = 0.0f;
    std::array<Lanes, kAccumulator> m_accumulator{};
    std::size_t m_accumulatorIndex = 0;
    std::array<Lanes, 2 * kHistory> m_history{};
    std::size_t m_position = 0;
    std::size_t m_holdIndex = 0;
    std::array<float, kHold> m_hold{};
    dsp::UniformNoiseBase<unsigned int> m_noise;
    detail::BitzelPolyPhaseKernel m_kernel;
};

} // namespace kelmara::blocks::bitzel

namespace kelmara::blocks {
template <> struct TickerSettingCount<bitzel::ResamplingQuality> {
    static constexpr std::size_t value = 2;
};
} // namespace kelmara::blocks
