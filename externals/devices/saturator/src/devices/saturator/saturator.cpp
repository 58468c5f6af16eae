/*
 * Supplies the saturator's static curves and the control side of its class. The curves work on
 * four lanes at once, computing the alternatives and picking a result per lane, and are called
 * from the tick routines in the header. The constructor derives the filter constants, sizes the
 * dry delay and fills the table of routines; after that each change of curve, clipping, DC
 * blocking or oversampling stores its setting and calls select(), which moves to the matching
 * routine.
 */
#include "externals/devices/saturator/blocks/devices/saturator/saturator.h"

#include <cmath>

namespace kelmara::blocks::saturator {

namespace {

using dsp::abs;
using dsp::copySign;
using dsp::select;

constexpr float kHalfPi = 1.57079637f;
constexpr float kTwoPi = 6.28318548f;

Frame clamp(const Frame &x, float lo, float hi) noexcept { return dsp::min(dsp::max(x, Frame(lo)), Frame(hi)); }

/// The angle of [-pi/2, pi/2] with the sine of theta; scaledTurns is
/// theta / (2 pi) as the caller forms it.
Frame reduceAngle(const Frame &theta, const Frame &scaledTurns) noexcept
{
    const Frame k = dsp::floor(scaledTurns + Frame(0.75f));
    // For theta = pi, k is 1 and phi is 0; for 3 pi / 2, k is 1 and phi is -pi/2, with the same
    // sine of -1. The clamp below removes rounding overshoot at the ends.
    const Frame phi = abs(theta + Frame(kHalfPi) - Frame(kTwoPi) * k) - Frame(kHalfPi);
    return clamp(phi, -kHalfPi, kHalfPi);
}

Frame reduceAngle(const Frame &theta) noexcept { return reduceAngle(theta, theta * Frame(0.15915494f)); }

} // namespace

dsp::IirOversamplingFilterParameters<2> saturatorOversamplingFilterParameters()
{
    dsp::IirOversamplingFilterParameters<2> p;
    for (auto &stage : p.stages)
        stage.coefficients = {0.12073211751675449, 0.3903621872345006, 0.6632020224193995, 0.890786832653497};
    return p;
}

std::size_t saturatorLatency()
{
    // A local static: blocks built at once on two threads compute it once.
    static const std::size_t latency = static_cast<std::size_t>(
        std::lround(saturatorOversamplingFilterParameters().delayUpAndDown(2).first));
    return latency;
}

Frame curvePolynomialSoftClip(const Frame &x) noexcept
{
    // Beyond 2 the curve stays at the polynomial's end value, about 0.9993. At 0.7079 the
    // polynomial returns about 0.7079, so it joins the straight part without a jump.
    const Frame m = dsp::min(abs(x), Frame(2.0f));
    const Frame p = (((Frame(-0.2274f) * m + Frame(1.5589f)) * m - Frame(4.0289f)) * m + Frame(4.6832f)) * m -
                    Frame(1.0843f);
    return select<float, 4>(m < Frame(0.7079f), x, copySign(p, x));
}

// Clamping to 1 stops the angle at pi/2, the top of the sine, so louder input stays flat there.
Frame curveSine(const Frame &x) noexcept { return dsp::sineApprox(Frame(kHalfPi) * clamp(x, -1.0f, 1.0f)); }

Frame curveExponential(const Frame &x) noexcept
{
    // The constant is log2(e), which makes this 1 - exp(-|x|): an input of 1 gives about 0.632.
    return copySign(Frame(1.0f) - dsp::fastExp2(abs(x) * Frame(-1.44269502f)), x);
}

Frame curveQuadratic(const Frame &x) noexcept
{
    const Frame a = abs(x);
    const Frame t = Frame(2.0f) - Frame(3.0f) * a;
    const Frame middle = Frame(1.0f) - t * t * Frame(0.333333343f);
    const Frame y = select<float, 4>(a < Frame(0.333f), Frame(2.0f) * a,
                                     select<float, 4>(a < Frame(0.666f), middle, Frame(1.0f)));
    return copySign(y, x);
}

Frame curveArctangent(const Frame &x) noexcept
{
    const Frame b = abs(Frame(10.0f) * clamp(x, -4.0f, 4.0f));
    const auto above = b > Frame(1.0f);
    // Above 1 the identity atan(b) = pi/2 - atan(1/b) keeps the polynomial's argument within 0 to
    // 1. The final factor is 1 / atan(10), so x = 1 maps to about 1, while the input limit of 4
    // reaches about 1.05.
    const Frame u = select<float, 4>(above, dsp::fastReciprocal(b), b);
    const Frame p = dsp::atanPolynomial(u);
    return copySign(select<float, 4>(above, Frame(kHalfPi) - p, p), x) * Frame(0.679750741f);
}

Frame curveSineFold(const Frame &x) noexcept
{
    // Inputs of 1, 2 and 3 give 1, 0 and -1. The fold is at a peak when x is 9, so holding 1
    // beyond it, and -1 below -9, causes no jump.
    const Frame folded = dsp::sineApprox(reduceAngle(Frame(kHalfPi) * x, x * Frame(0.25f)));
    return select<float, 4>(x > Frame(9.0f), Frame(1.0f), select<float, 4>(x < Frame(-9.0f), Frame(-1.0f), folded));
}

Frame waveshaperTransfer(const Frame &v, const WaveshaperTerms &t) noexcept
{
    const Frame v2 = v * v;
    const Frame harmonic = dsp::sineApprox(reduceAngle(Frame(6.2831f) * t.curve * v2));
    const Frame ripple = dsp::sineApprox(reduceAngle((Frame(188.49556f) * t.period + Frame(3.1415927f)) * v));
    const Frame n = harmonic + t.depth * Frame(0.5f) * ripple + t.linearity * v;
    // Damping acts only near zero: at full damping q is 65 for v = 0 but about 1.006 for v = 1.
    const Frame q = Frame(1.0f) + Frame(64.0f) * t.damping * dsp::fastReciprocal(Frame(1.0f) + Frame(10000.0f) * (v2 * v2));
    return v + t.drive * (n * dsp::fastReciprocal(q) - v);
}

Frame curveWaveshaper(const Frame &x, const WaveshaperTerms &t) noexcept
{
    // The step is 10 / 2048, so x = 0 lands on point 2048. Both neighbouring points are evaluated
    // afresh each time, so changed terms apply at once with no table to rebuild.
    const Frame g = clamp(x, -10.0f, 10.0f) * Frame(204.8f) + Frame(2048.0f);
    const Frame n = dsp::floor(g);
    const Frame f = g - n;
    const Frame t0 = waveshaperTransfer(n * Frame(0.0048828125f) - Frame(10.0f), t);
    const Frame t1 = waveshaperTransfer(n * Frame(0.0048828125f) - Frame(9.99511719f), t);
    return t0 + (t1 - t0) * f;
}

Saturator::Saturator(float sampleRate) : m_sampleRate(sampleRate), m_oversampler(saturatorOversamplingFilterParameters())
{
    // Scaling the exponents by 44100 / sampleRate keeps each filter's decay per second the same at
    // every rate.
    const double r = 44100.0 / static_cast<double>(sampleRate);
    m_r1 = Frame(static_cast<float>(std::exp2(-0.0072315624 * r)));
    m_r2 = Frame(static_cast<float>(std::exp2(-0.004334620666 * r)));
    m_rp = Frame(static_cast<float>(std::exp2(-0.0014433983 * r)));
    m_dry.assign(saturatorLatency(), Frame(0.0f));
    // The table must be filled before select() picks from it.
    m_ticker.fillTable(this);
    select();
}

// The constant is log2(10) / 20, so 20 dB gives a factor of about 10.
void Saturator::setDrive(float decibels) noexcept { m_drive = Frame(dsp::fastExp2(decibels * 0.1660964f)); }

void Saturator::setOutputGain(float decibels) noexcept { m_outputGain = Frame(dsp::fastExp2(decibels * 0.1660964f)); }

void Saturator::setCurve(SaturatorCurve curve) noexcept
{
    // Index 6 passes this test and selects a routine that leaves the signal unshaped.
    if (static_cast<std::uint32_t>(curve) > 7u)
        return;
    m_curve = curve;
    select();
}

void Saturator::setPostClipMode(PostClipMode mode) noexcept
{
    if (static_cast<std::uint32_t>(mode) > 2u)
        return;
    m_postClip = mode;
    select();
}

void Saturator::setDcBlocking(bool on) noexcept
{
    m_dcBlocking = on;
    select();
}

void Saturator::setOversampling(bool on) noexcept
{
    m_oversampling = on;
    select();
}

void Saturator::reset() noexcept
{
    m_preDc = {};
    m_postDc = {};
    m_oversampler.reset();
    // Only the contents are cleared, as the length is the oversampler's delay.
    for (Frame &f : m_dry)
        f = Frame(0.0f);
    m_dryIndex = 0;
}

std::size_t Saturator::tickerIndex() const noexcept
{
    // The arguments must follow the order of m_ticker's template parameters, or another
    // combination's routine would run.
    return decltype(m_ticker)::indexOf(m_postClip, m_dcBlocking, m_oversampling, m_curve);
}

void Saturator::select() noexcept { m_ticker.select(tickerIndex()); }

} // namespace kelmara::blocks::saturator
