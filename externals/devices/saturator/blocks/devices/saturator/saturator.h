#pragma once

// The stereo saturator: drive, optional DC blocking, one of eight static
// curves (directly or at four times the rate), a DC blocker after the
// waveshaper curve, optional post clipping, output gain and dry/wet. Both
// channels run in lanes 0 and 1 of one four-lane frame; lanes 2 and 3 are
// carried along and ignored. Every combination of the path's options has its
// own tick routine, so the per-sample code tests none.

#include <cstddef>
#include <cstdint>

#include "externals/dsp/aligned_array.h"
#include "externals/dsp/dispatch/ticker_switcher.h"
#include "externals/dsp/fast_math.h"
#include "externals/dsp/oversampling/iir_oversampler.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::saturator {

using Frame = dsp::Vec<float, 4>;

enum class SaturatorCurve : std::int32_t {
    PolynomialSoftClip = 0,
    Sine = 1,
    Exponential = 2,
    Quadratic = 3,
    Arctangent = 4,
    SineFold = 5,
    Unused = 6,
    Waveshaper = 7,
};

enum class PostClipMode : std::int32_t { None = 0, Soft = 1, Hard = 2 };

} // namespace kelmara::blocks::saturator

namespace kelmara::blocks {
template <> struct TickerSettingCount<saturator::SaturatorCurve> {
    static constexpr std::size_t value = 8;
};
template <> struct TickerSettingCount<saturator::PostClipMode> {
    static constexpr std::size_t value = 3;
};
} // namespace kelmara::blocks

namespace kelmara::blocks::saturator {

/// Both stages hold the same four all-pass coefficients.
dsp::IirOversamplingFilterParameters<2> saturatorOversamplingFilterParameters();

/// The oversampler's delay up and down in host frames, rounded; computed
/// once per process.
std::size_t saturatorLatency();

/// The static curves, one lane-wise function each; W, Lin, C, M, P and D
/// are the waveshaper's terms (P and D already squared).
struct WaveshaperTerms {
    Frame drive{}, linearity{}, period{}, depth{}, curve{}, damping{};
};
Frame curvePolynomialSoftClip(const Frame &x) noexcept;
Frame curveSine(const Frame &x) noexcept;
Frame curveExponential(const Frame &x) noexcept;
Frame curveQuadratic(const Frame &x) noexcept;
Frame curveArctangent(const Frame &x) noexcept;
Frame curveSineFold(const Frame &x) noexcept;
/// T(v) of the waveshaper at one point.
Frame waveshaperTransfer(const Frame &v, const WaveshaperTerms &t) noexcept;
/// T on the 4096-step grid over [-10, 10], interpolated between two points.
Frame curveWaveshaper(const Frame &x, const WaveshaperTerms &t) noexcept;

class Saturator {
  public:
    explicit Saturator(float sampleRate);
    Saturator(const Saturator &) = delete;
    Saturator &operator=(const Saturator &) = delete;

    Frame tick(const Frame &x) noexcept { return m_ticker(x); }

    void setDrive(float decibels) noexcept;
    void setOutputGain(float decibels) noexcept;
    void setDryWet(float amount) noexcept { m_dryWet = Frame(amount); }
    /// A curve above 7 is ignored: it has no routine.
    void setCurve(SaturatorCurve curve) noexcept;
    /// A mode above 2 is ignored.
    void setPostClipMode(PostClipMode mode) noexcept;
    void setDcBlocking(bool on) noexcept;
    void setOversampling(bool on) noexcept;
    void setWaveshaperDrive(float v) noexcept { m_shaper.drive = Frame(v); }
    void setWaveshaperLinearity(float v) noexcept { m_shaper.linearity = Frame(v); }
    void setWaveshaperCurve(float v) noexcept { m_shaper.curve = Frame(v); }
    void setWaveshaperDamping(float v) noexcept { m_shaper.damping = Frame(v); }
    void setWaveshaperPeriod(float p) noexcept { m_shaper.period = Frame(p * p); }
    void setWaveshaperDepth(float d) noexcept { m_shaper.depth = Frame(d * d); }
    /// Clears the filter, oversampler and dry-delay states; settings stay.
    void reset() noexcept;

    SaturatorCurve curve() const noexcept { return m_curve; }
    PostClipMode postClipMode() const noexcept { return m_postClip; }
    /// The table index of the routine now current.
    std::size_t tickerIndex() const noexcept;
    std::size_t latency() const noexcept { return m_dry.size(); }

    template <PostClipMode Post, bool Dc, bool Os, SaturatorCurve Curve> Frame tickInternal(Frame x) noexcept;

  private:
    // Two cascaded one-pole high-passes (x - x') + R y'.
    struct DcBlocker {
        Frame previousInput{}, previousFirst{}, first{}, second{};
        Frame process(const Frame &x, const Frame &r1, const Frame &r2) noexcept
        {
            first = r1 * first + x - previousInput;
            second = r2 * second + first - previousFirst;
            previousInput = x;
            previousFirst = first;
            return second;
        }
    };
    template <SaturatorCurve Curve> Frame shape(const Frame &x) const noexcept;
    void select() noexcept;

    float m_sampleRate;
    bool m_dcBlocking = false;
    DcBlocker m_preDc;
    Frame m_r1, m_r2;
    DcBlocker m_postDc;
    Frame m_rp;
    SaturatorCurve m_curve = SaturatorCurve::PolynomialSoftClip;
    WaveshaperTerms m_shaper;
    PostClipMode m_postClip = PostClipMode::None;
    Frame m_drive{0.5f};
    Frame m_outputGain{1.0f};
    Frame m_dryWet{0.5f};
    bool m_oversampling = true;
    dsp::IirOversampler<Frame, 2> m_oversampler;
    dsp::AlignedVector<Frame> m_dry;
    std::size_t m_dryIndex = 0;
    TickerSwitcher<Frame(Frame), PostClipMode, bool, bool, SaturatorCurve> m_ticker;
};

template <SaturatorCurve Curve> Frame Saturator::shape(const Frame &x) const noexcept
{
    if constexpr (Curve == SaturatorCurve::PolynomialSoftClip)
        return curvePolynomialSoftClip(x);
    else if constexpr (Curve == SaturatorCurve::Sine)
        return curveSine(x);
    else if constexpr (Curve == SaturatorCurve::Exponential)
        return curveExponential(x);
    else if constexpr (Curve == SaturatorCurve::Quadratic)
        return curveQuadratic(x);
    else if constexpr (Curve == SaturatorCurve::Arctangent)
        return curveArctangent(x);
    else if constexpr (Curve == SaturatorCurve::SineFold)
        return curveSineFold(x);
    else if constexpr (Curve == SaturatorCurve::Waveshaper)
        return curveWaveshaper(x, m_shaper);
    else
        return x; // no object selects the unused index: it passes the signal
}

template <PostClipMode Post, bool Dc, bool Os, SaturatorCurve Curve> Frame Saturator::tickInternal(Frame x) noexcept
{
    Frame d = m_drive * x;
    if constexpr (Dc)
        d = m_preDc.process(d, m_r1, m_r2);
    Frame s;
    if constexpr (Os) {
        auto q = m_oversampler.tickUp<2>(d);
        for (Frame &v : q)
            v = shape<Curve>(v);
        s = m_oversampler.tickDown<2>(q);
    } else {
        s = shape<Curve>(d);
    }
    if constexpr (Curve == SaturatorCurve::Waveshaper)
        s = m_postDc.process(s, m_rp, m_rp);
    if constexpr (Post == PostClipMode::Soft)
        s = curvePolynomialSoftClip(s);
    else if constexpr (Post == PostClipMode::Hard)
        s = dsp::min(dsp::max(s, Frame(-1.0f)), Frame(1.0f));
    Frame dry = x;
    if constexpr (Os) {
        dry = m_dry[m_dryIndex];
        m_dry[m_dryIndex] = x;
        if (++m_dryIndex == m_dry.size())
            m_dryIndex = 0;
    }
    return dry + m_dryWet * (s * m_outputGain - dry);
}

} // namespace kelmara::blocks::saturator
