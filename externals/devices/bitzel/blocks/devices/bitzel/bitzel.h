/*
 * Control and audio meet in the members of one class: setters compute coefficients and flags, and
 * the sample routine only reads them. When a setter changes a filter switch, the quantiser or the
 * path, it also selects another instance of tickInternal in m_ticker, through which tick calls.
 * Both channels share one phase ramp, and each resampler finds its own sampling instants on it.
 * The quantiser is passed to the resamplers as a callable, so it runs only on samples they take.
 */
#pragma once

// The stereo bit and rate reducer: an optional anti-imaging low-pass, a
// jittered sample-and-hold per channel whose taken samples are quantised
// (uniformly or through A-law companding), an optional low-pass after it, a
// 2.5 Hz DC high-pass and the dry/wet mix. One routine per combination of
// the filters, the quantiser and the resampling path.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "externals/devices/bitzel/blocks/devices/bitzel/resampler.h"
#include "externals/dsp/dispatch/ticker_switcher.h"
#include "externals/dsp/fast_math.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::bitzel {

using Pair = dsp::StereoPair<float>;

/// A 16th-order Butterworth low-pass: eight trapezoidal state-variable
/// sections, both channels alike.
struct BitzelLowpass {
    static constexpr std::array<float, 8> kDamping{0.19603428f, 0.58056933f, 0.94279349f, 1.26878655f,
                                                  1.54602087f, 1.76384246f, 1.91388071f, 1.99036944f};
    float sampleRate = 44100.0f;
    float base = 10000.0f;
    float octave = 0.0f;
    Pair g{0.0f};
    std::array<Pair, 8> s1{}, s2{};

    /// G of the cut-off min(0.48 rate, base 2^octave).
    void update() noexcept;
    void clear() noexcept
    {
        s1.fill(Pair(0.0f));
        s2.fill(Pair(0.0f));
    }
    Pair process(Pair x) noexcept
    {
        // g holds twice the tangent, so h is the tangent itself. hp and bp already contain the
        // factor h, which makes them the integrator increments. Both are computed from the old s1
        // and s2 before either state is written; the order must stay so.
        const Pair h = g * 0.5f;
        for (std::size_t k = 0; k < 8; ++k) {
            const Pair d(kDamping[k]);
            const Pair v = h / (Pair(1.0f) + h * (d + h));
            const Pair hp = ((x - s2[k]) - (d + h) * s1[k]) * v;
            const Pair bp = (h * (x - s2[k]) + s1[k]) * v;
            x = s2[k] + bp;
            s1[k] += hp * 2.0f;
            s2[k] += bp * 2.0f;
        }
        return x;
    }
};

/// 2 tan(pi f / rate), the angle limited below Nyquist.
float bitzelCoefficient(float frequency, float sampleRate) noexcept;

class Bitzel {
  public:
    explicit Bitzel(float sampleRate);
    // The constructor fills m_ticker with this, so a copied table would still refer to the
    // original object.
    Bitzel(const Bitzel &) = delete;
    Bitzel &operator=(const Bitzel &) = delete;

    Pair tick(const Pair &in) noexcept { return m_ticker(in); }

    void setSampleRate(float rate) noexcept;
    void reset() noexcept;
    void setResamplingRate(float hz) noexcept;
    void setJitter(float amount) noexcept
    {
        m_resamplers.left.setJitter(amount);
        m_resamplers.right.setJitter(amount);
    }
    /// 1..16 (the object clamps it).
    void setBitDepth(int bits) noexcept;
    void setQuantizerShape(float s) noexcept;
    void enableQuantizerDcShift(bool on) noexcept;
    void enablePreFilter(bool on) noexcept;
    void enablePostFilter(bool on) noexcept;
    void setPostFilterOctave(float octave) noexcept;
    void setResamplingQuality(ResamplingQuality q) noexcept;
    void setDryWet(float mix) noexcept { m_mix = mix; }

    // What the tests read.
    float levels() const noexcept { return m_levels; }
    float outputGain() const noexcept { return m_outputGain; }
    float companding() const noexcept { return m_a; }
    float compandingLog() const noexcept { return m_k; }
    bool shaped() const noexcept { return m_shaped; }
    float phaseIncrement() const noexcept { return m_increment; }
    float phase() const noexcept { return m_phase; }
    const BitzelLowpass &preFilter() const noexcept { return m_pre; }
    const BitzelLowpass &postFilter() const noexcept { return m_post; }
    std::size_t tickerIndex() const noexcept;

    /// The quantisers handed to the resamplers.
    float quantizeUniform(float v) const noexcept { return grid(v) * m_outputGain; }
    float quantizeCompanding(float v) const noexcept;

    template <bool Pre, bool Post, bool Shaped, ResamplingQuality Q> Pair tickInternal(const Pair &in) noexcept;

  private:
    float grid(float v) const noexcept
    {
        // With 1 bit and DC shift, m_levels is 1 and the offset 0.5: an input of 0.3 gives u =
        // -0.2, rounds to 0 and returns 0.5, while -0.3 gives -0.8, rounds to -1 and returns -0.5.
        // Without the shift the two levels would be 0 and -1, since the range runs from -m_levels
        // to m_levels - 1.
        float u = (v - m_dcOffset) * m_levels;
        u = std::fmin(std::fmax(u, -m_levels), m_levels - 1.0f);
        // Rounds to nearest. The constant is the largest float below 0.5; with 0.5 itself, a u
        // just under 0.5 would be rounded up to 1 by the addition.
        const float q = std::trunc(u + std::copysign(0.49999997f, u));
        return q / m_levels + m_dcOffset;
    }
    void select() noexcept;

    float m_sampleRate;
    float m_rate = 40000.0f;
    float m_outputGain = 1.0f;
    float m_mix = 1.0f;
    Pair m_dcG{0.0f};
    ResamplingQuality m_quality = ResamplingQuality::BandLimited;
    bool m_shaped = false;
    float m_phase = 0.0f;
    float m_increment = 0.0f;
    dsp::StereoPair<BitzelResampler<float>> m_resamplers;
    std::array<Pair, 64> m_dry{};
    std::size_t m_dryIndex = 0;
    bool m_dcShift = false;
    float m_dcOffset = 0.0f;
    float m_levels = 32768.0f;
    float m_a = 1.0f, m_invA = 1.0f, m_k = 1.0f;
    BitzelLowpass m_pre, m_post;
    bool m_preOn = false, m_postOn = false;
    Pair m_dcState{0.0f};
    // The argument types stand in the order of tickInternal's template parameters, and tickerIndex
    // passes its values in that order too.
    TickerSwitcher<Pair(const Pair &), bool, bool, bool, ResamplingQuality> m_ticker;
};

template <bool Pre, bool Post, bool Shaped, ResamplingQuality Q> Pair Bitzel::tickInternal(const Pair &in) noexcept
{
    Pair dry = in;
    if constexpr (Q == ResamplingQuality::BandLimited) {
        // Reading the slot before overwriting it delays the dry signal by exactly 64 calls,
        // matching the latency of the band-limited path so that the mix stays aligned.
        dry = m_dry[m_dryIndex];
        m_dry[m_dryIndex] = in;
        if (++m_dryIndex == m_dry.size())
            m_dryIndex = 0;
    }
    Pair x = in;
    if constexpr (Pre)
        x = m_pre.process(x);
    const float p = m_phase;
    // One subtraction is enough, as the increment is kept below 1. At 44100 Hz and a rate of 40000
    // it is about 0.907, so 0.907 is followed by 0.814, and the resamplers take that drop as the
    // start of a period.
    m_phase = p + m_increment;
    if (m_phase >= 1.0f)
        m_phase -= 1.0f;
    const auto quantize = [this](float v) {
        if constexpr (Shaped)
            return quantizeCompanding(v);
        else
            return quantizeUniform(v);
    };
    Pair wet(m_resamplers.left.tick<Q>(x.left, p, quantize), m_resamplers.right.tick<Q>(x.right, p, quantize));
    if constexpr (Post)
        wet = m_post.process(wet);
    // m_dcG is also a doubled tangent, so k is t / (1 + t). m_dcState + v is the low-passed
    // signal, and subtracting it from wet leaves the high-pass. The dry signal does not go through
    // it.
    const Pair k = m_dcG / (Pair(2.0f) + m_dcG);
    const Pair v = (wet - m_dcState) * k;
    const Pair h = wet - (m_dcState + v);
    m_dcState += v * 2.0f;
    return dry * (1.0f - m_mix) + h * m_mix;
}

} // namespace kelmara::blocks::bitzel
