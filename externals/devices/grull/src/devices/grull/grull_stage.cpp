/*
 * Distorts and filters four-lane samples in a stage whose shaper and filter can run in either
 * order, followed by a latency delay. The shaper adds a gated bias, applies pre-gain, runs one of
 * twelve curves, applies post-gain and removes the resulting DC offset. Most curves are plain
 * functions of the input, but the diode, tube, noise and shards types carry state from sample to
 * sample. The diode and tube solve implicit circuit equations by Newton iteration, starting from
 * the previous sample's solution.
 */
#include "externals/devices/grull/blocks/devices/grull/grull_stage.h"

#include <cmath>

#include "externals/dsp/oversampling/iir_oversampler.h"

namespace kelmara::blocks::grull {

namespace detail {

namespace {

constexpr ShaperGainLinearRange range(float preLow, float preHigh, float postLow, float postHigh) noexcept
{
    return ShaperGainLinearRange{}.withPreGainRange(preLow, preHigh).withPostGainRange(postLow, postHigh);
}

// Indexed by ShaperType.
constexpr std::array<ShaperGainLinearRange, 12> kGainRanges{
    range(-2.32f, 36.0f, 0.0f, -6.0f), range(0.0f, 36.0f, 0.0f, -6.0f),  range(0.0f, 3.0f, 0.0f, -1.0f),
    range(0.0f, 36.0f, 3.0f, -1.0f),   range(0.0f, 42.0f, 0.0f, -12.0f), range(0.0f, 36.0f, 5.0f, -1.0f),
    range(0.0f, 30.0f, 1.0f, 0.0f),    range(-6.0f, 30.0f, 0.0f, -6.0f), range(0.0f, 1.0f, 0.0f, -1.0f),
    range(0.0f, 32.0f, 0.0f, -5.0f),   range(6.0f, 40.0f, 0.0f, -6.0f),  range(0.0f, 9.0f, 0.0f, 3.0f),
};

} // namespace

std::pair<float, float> computeShaperPreAndPostGain(ShaperType type, float amount) noexcept
{
    // An out-of-range type, including a negative one turned into a large unsigned index, gets
    // unity gains.
    const auto index = static_cast<unsigned>(type);
    if (index >= kGainRanges.size())
        return {1.0f, 1.0f};
    const ShaperGainLinearRange &r = kGainRanges[index];
    // The tube's drive rises faster at first: amount 0.5 acts as 0.625, while 0 and 1 stay put.
    const float a = type == ShaperType::TubePreamp ? 1.5f * amount - 0.5f * amount * amount : amount;
    // Interpolates in decibels and converts afterwards, so a 0 to 36 dB range gives 18 dB at the
    // midpoint, about 7.9 times.
    const float pre = dsp::fastDbToAmp(r.preLow * (1.0f - a) + r.preHigh * a);
    float post = dsp::fastDbToAmp(r.postLow * (1.0f - a) + r.postHigh * a);
    // Starts from a factor of 1 at 0.85, so there is no jump, and falls to 0.55 at full amount.
    if (type == ShaperType::BitCrusher && amount > 0.85f)
        post *= 1.0f - 3.0f * (amount - 0.85f);
    return {pre, post};
}

} // namespace detail

// Lowest power first; polynomialShaper evaluates it by Horner's rule from the last entry down.
const std::array<float, 10> kPolynomial{0.0f, 13984.0f, 21.941f, -9338.5f, -7.6385f,
                                        1545.7f, -1.1192f, -72.292f, 0.08f, 1.0f};

Vec4 polynomialShaper(const Vec4 &x) noexcept
{
    // Keeps the ninth power near 1e27 at most, inside float range. With a leading coefficient of 1
    // the quotient tends to -1 or 1 for large input, and the constant 7000 keeps the divisor away
    // from zero.
    const Vec4 u = clampLanes(x, -1000.0f, 1000.0f);
    Vec4 p(kPolynomial[9]);
    for (int i = 8; i >= 0; --i)
        p = p * u + Vec4(kPolynomial[static_cast<std::size_t>(i)]);
    const Vec4 a = dsp::abs(u);
    const Vec4 a2 = a * a, a4 = a2 * a2;
    return p / (a4 * a4 * a + Vec4(7000.0f));
}

// Built once, on the first call. For a filter delay d the entries are 0, 2d + 1 and 3d + 1,
// rounded: d = 3 gives 0, 7 and 10.
const std::array<int, 3> &grullStageLatencyInSamples()
{
    static const std::array<int, 3> table = [] {
        const double d = dsp::IirOversamplingFilterParameters<2>::defaultParameters().stages[0].delay(0.05);
        return std::array<int, 3>{0, static_cast<int>(std::round(d + d + 1.0)),
                                  static_cast<int>(std::round((d + d / 2.0) + (d + d / 2.0) + 1.0))};
    }();
    return table;
}

// ---------------------------------------------------------------- triode

namespace {

constexpr float kSupply = 300.0f;

Vec4 softplus(const Vec4 &z) noexcept { return dsp::fastLog2(Vec4(1.0f) + dsp::fastExp(z)) * 0.693147f; }
// The derivative of softplus, which is why the solver's Jacobian uses it.
Vec4 logistic(const Vec4 &z) noexcept { return Vec4(1.0f) / (Vec4(1.0f) + dsp::fastExp(-z)); }

struct Currents {
    Vec4 i0, i1;
};

Currents triodeCurrents(const Vec4 &vg, const Vec4 &vp) noexcept
{
    const Vec4 ik = Vec4(7.03947386e-4f) * softplus(Vec4(3.04f) * (vg + vp / 100.8f));
    const Vec4 ig = Vec4(4.35971233e-5f) * softplus(Vec4(13.9f) * vg);
    // The two currents add up to -ik, the sum that drives m_s0 in the constructor and in tick.
    return {-ig, ig - ik};
}

} // namespace

// Finds the vg and vp that satisfy both circuit equations, with p0 and p1 as the known parts and k
// as the 2x2 matrix applied to the currents. All lanes iterate together until the slowest is
// within tolerance. The count is tested after it is raised, so a limit of 10 allows eleven
// updates.
GrullTubePreAmp::Solution GrullTubePreAmp::solveNonlinearity(const Vec4 &p0, const Vec4 &p1,
                                                             const std::array<float, 4> &k, const Vec4 &startVg,
                                                             const Vec4 &startVp, float tolerance, int limit) noexcept
{
    Vec4 vg = startVg, vp = startVp;
    const Vec4 k00(k[0]), k01(k[1]), k10(k[2]), k11(k[3]);
    int updates = 0;
    for (;;) {
        const Currents c = triodeCurrents(vg, vp);
        const Vec4 f0 = p0 + k00 * c.i0 + k01 * c.i1 - vg;
        const Vec4 f1 = p1 + k10 * c.i0 + k11 * c.i1 - vp;
        // D = [[-dIg/dVg, 0], [-dIk/dVg, -dIk/dVp]]; J = K D - I.
        const Vec4 dig = Vec4(4.35971233e-5f * 13.9f) * logistic(Vec4(13.9f) * vg);
        const Vec4 dikg = Vec4(7.03947386e-4f * 3.04f) * logistic(Vec4(3.04f) * (vg + vp / 100.8f));
        const Vec4 dikp = dikg / 100.8f;
        const Vec4 j00 = -(k00 * dig) - k01 * dikg - Vec4(1.0f);
        const Vec4 j01 = -(k01 * dikp);
        const Vec4 j10 = -(k10 * dig) - k11 * dikg;
        const Vec4 j11 = -(k11 * dikp) - Vec4(1.0f);
        const Vec4 det = j00 * j11 - j01 * j10;
        // Cramer's rule for the correction J d = f, which is then subtracted from the voltages.
        const Vec4 d0 = (f0 * j11 - j01 * f1) / det;
        const Vec4 d1 = (j00 * f1 - j10 * f0) / det;
        vg -= d0;
        vp -= d1;
        ++updates;
        const Vec4 t(tolerance);
        const bool within = !anyLane(dsp::abs(d0) > t) && !anyLane(dsp::abs(d1) > t);
        if (within || updates > limit)
            break;
    }
    // The currents in c belong to the voltages before the last update, so they are computed again
    // to match the result.
    const Currents c = triodeCurrents(vg, vp);
    return {vg, vp, c.i0, c.i1, updates};
}

// Members are initialised in declaration order, so m_gamma, m_a and m_b must be declared before
// m_e and m_r, and those before m_k.
GrullTubePreAmp::GrullTubePreAmp(float fs)
    : m_gamma(0.02538f * fs), m_a(0.044f * fs), m_b(0.0044f * fs), m_g(4.4e-8f * fs), m_e(1.0f + m_a + m_b),
      m_r(2700.0f / (1.0f + m_gamma)),
      m_k{63670.41f + m_r, m_r, m_r, m_r + 1e5f * (1.0f + m_a) / m_e}
{
    // The operating point with the capacitors open.
    const Vec4 p0(0.0f), p1(kSupply);
    // This matrix is m_k with m_gamma, m_a and m_b set to zero: 63670.41 + 2700 = 66370.41 and
    // 100000 + 2700 = 102700.
    const Solution dc = solveNonlinearity(p0, p1, {66370.41f, 2700.0f, 2700.0f, 102700.0f}, p0, p1, 1e-6f, 100);
    // These two states are the fixed points of the updates in tick, so a silent input stays at the
    // operating point instead of producing a start-up transient.
    m_dc0 = Vec4(-m_gamma) * (dc.i0 + dc.i1);
    m_dc1 = Vec4(m_g * kSupply) + Vec4(m_b) * dc.i1;
    m_s0 = m_dc0;
    m_s1 = m_dc1;
    m_vg = dc.vg;
    m_vp = dc.vp;
    m_last = dc;
}

// Returns to the operating point. m_vg and m_vp can stay as they are, since they serve merely as
// the solver's starting guess.
void GrullTubePreAmp::clear() noexcept
{
    m_s0 = m_dc0;
    m_s1 = m_dc1;
}

Vec4 GrullTubePreAmp::tick(const Vec4 &u) noexcept
{
    const Vec4 rs0 = Vec4(m_r) * m_s0;
    const Vec4 p0 = Vec4(0.936329603f) * u - rs0;
    const Vec4 p1 = Vec4(1e5f / m_e) * m_s1 + Vec4((1.0f + m_a) / m_e * kSupply) - rs0;
    m_last = solveNonlinearity(p0, p1, m_k, m_vg, m_vp, 0.001f, 10);
    const Vec4 i0 = m_last.i0, i1 = m_last.i1;
    // Has to use m_s1 before it is updated below. At the operating point the terms cancel, because
    // 1e6 * m_g equals m_a, so silence gives zero output.
    const Vec4 out = Vec4(-1e6f / m_e) * m_s1 + Vec4(m_a / m_e * kSupply) + Vec4(1e6f * m_b / m_e) * i1;
    m_s0 = Vec4((m_gamma - 1.0f) / (m_gamma + 1.0f)) * m_s0 - Vec4(2.0f * m_gamma / (1.0f + m_gamma)) * (i0 + i1);
    m_s1 = Vec4((m_e - 2.0f) / m_e) * m_s1 + Vec4(2.0f * m_g / m_e * kSupply) + Vec4(2.0f * m_b / m_e) * i1;
    m_vg = m_last.vg;
    m_vp = m_last.vp;
    return out;
}

// ---------------------------------------------------------------- shaper

namespace {

constexpr float kDiodeR = 1000.0f, kDiodeC = 3.3e-8f, kDiodeIs = 1e-15f, kDiodeVt = 0.025f,
                kDiodeLimit = 0.762583f;
constexpr float kFractalRatio = 4.9f;

// sin(pi x / 2) for any x, folded onto one period.
template <typename T> T fractalSine(const T &x) noexcept
{
    using std::floor;
    const T t = x * T(0.25f);
    return dsp::sineFullPeriod(t - floor(t));
}

} // namespace

// The time constants become sample counts and coefficients here: at 48 kHz the shards interval is
// 24 samples and the gate hold 48. setAmount runs last and fills in the values derived from amount
// and bias.
GrullShaper::GrullShaper(float fs)
    : m_sampleRate(fs), m_rcFs(kDiodeR * kDiodeC * fs), m_tube(fs), m_injectG(warped(120.0f, fs)),
      m_injectRelease(1.0f - dsp::fastExp(-1.0f / (0.01f * fs))), m_injectLpG(warped(4000.0f, fs)),
      m_shardsInterval(static_cast<int>(std::lround(0.0005f * fs))),
      m_rise(1.0f - dsp::fastExp(-1.0f / (0.05f * fs))), m_fall(1.0f - dsp::fastExp(-1.0f / (0.25f * fs))),
      m_hold(static_cast<std::uint64_t>(std::lround(0.001f * fs)))
{
    for (Vec4 &entry : m_shards)
        entry = m_shardsNoise.tick();
    // Coefficients of the first-order highpass that ends tick, set at 20 Hz.
    const float g20 = warped(20.0f, fs);
    m_dcB0 = Vec4(2.0f / (g20 + 2.0f));
    m_dcA1 = Vec4((g20 - 2.0f) / (g20 + 2.0f));
    setAmount(0.0f);
}

void GrullShaper::setAmount(float a) noexcept
{
    // Stored first because setBias reads it. The gains also depend on m_type, so a change of type
    // requires computing them again.
    m_amount = a;
    m_gains = detail::computeShaperPreAndPostGain(m_type, m_amount);
    setBias(m_bias);
    m_crushA = dsp::fastExp((0.2f + 0.6f * a) * 4.472784f);
    m_crushInvA = 1.0f / m_crushA;
    m_crushK = 1.0f + dsp::fastLog2(m_crushA) * 0.693147f;
    // From 10 bits at amount 0 to 1 bit at amount 1, where m_crushH is 0.5 and just the levels -1
    // and 1 remain.
    const float bits = 10.0f - 9.0f * std::sqrt(a);
    m_crushH = dsp::fastExp2(bits - 1.0f) - 0.5f;
    m_crushO = 0.5f / m_crushH;
    m_fractalM = 0.8f * a;
    const float m = m_fractalM, k = kFractalRatio;
    // The same sum as in fractal, taken at an input of 1, so that full-scale input gives
    // full-scale output.
    m_fractalN = fractalSine(1.0f) + m * fractalSine(k) + m * m * fractalSine(k * k) +
                 m * m * m * fractalSine(k * k * k);
}

void GrullShaper::setBias(float b) noexcept
{
    m_bias = b;
    // Squares the bias but keeps its sign, and weakens it as the amount grows: -0.5 at full amount
    // becomes -0.25 * 0.3 = -0.075.
    m_effectiveBias = (1.0f - 0.7f * m_amount) * std::copysign(b * b, b);
}

// Drops signal history but keeps the settings and the contents of the shards table. The bias
// factor restarts at zero, so the bias fades in again with the next signal.
void GrullShaper::clear() noexcept
{
    m_diodeS = m_diodeV = Vec4(0.0f);
    m_tube.clear();
    m_injectS1 = m_injectS2 = m_injectEnv = m_injectLpS = Vec4(0.0f);
    m_shardsCountdown = 0;
    m_shardsIndex = 0;
    m_gateCount = kNoSignal;
    m_biasFactor = 0.0f;
    m_dcX1 = m_dcY1 = Vec4(0.0f);
}

Vec4 GrullShaper::bitCrusher(const Vec4 &u) const noexcept
{
    const Vec4 au = dsp::abs(u);
    const Vec4 scaled = Vec4(m_crushA) * au;
    const Vec4 logBranch = Vec4(1.0f) + dsp::fastLog2(scaled) * 0.693147f;
    // An A-law style curve, linear below 1 / m_crushA and logarithmic above. Both branches are
    // computed for every lane, so the logarithm of a zero input is discarded here.
    Vec4 cv = dsp::select<float, 4>(au < Vec4(m_crushInvA), scaled, logBranch);
    cv = dsp::min(cv / m_crushK, Vec4(1.0f));
    const Vec4 z = (dsp::copySign(cv, u) - Vec4(m_crushO)) * m_crushH;
    // Rounds to nearest by adding almost one half, with the sign of z, and truncating. A full 0.5
    // would push the float just below one half up to 1.
    const Vec4 n = dsp::convert<float>(dsp::convert<int>(z + dsp::copySign(Vec4(0.49999997f), z)));
    const Vec4 q = clampLanes(n / m_crushH + Vec4(m_crushO), -1.0f, 1.0f);
    // The grid is shifted by half a step and has no level at zero, so very small values are forced
    // to zero to keep silence silent.
    Vec4 v = dsp::select<float, 4>(cv > Vec4(1e-4f), q, Vec4(0.0f));
    v = dsp::select<float, 4>(u >= Vec4(1.0f), Vec4(1.0f), v);
    return dsp::select<float, 4>(u <= Vec4(-1.0f), Vec4(-1.0f), v);
}

Vec4 GrullShaper::diode(const Vec4 &u) noexcept
{
    const Vec4 b(2.0f * m_rcFs + 1.0f);
    const Vec4 w = u + m_diodeS;
    Vec4 v = m_diodeV;
    int updates = 0;
    while (updates < 10) {
        // The clamp below holds v / kDiodeVt within about 30.5, so the exponential stays finite.
        const Vec4 e = dsp::fastExp(v / kDiodeVt);
        const Vec4 ie = Vec4(1.0f) / e;
        const Vec4 f = w - b * v - Vec4(kDiodeIs * kDiodeR) * (e - ie);
        const Vec4 fd = -b - Vec4(kDiodeIs / kDiodeVt * kDiodeR) * (e + ie);
        const Vec4 next = clampLanes(v - f / fd, -kDiodeLimit, kDiodeLimit);
        ++updates;
        const bool settled = !anyLane(dsp::abs(next - v) > Vec4(0.001f) * dsp::abs(v) + Vec4(1e-6f));
        v = next;
        if (settled)
            break;
    }
    m_diodeUpdates = updates;
    // Trapezoidal state update; it needs the old m_diodeS, the same value that went into w.
    m_diodeS = Vec4(4.0f * m_rcFs) * v - m_diodeS;
    m_diodeV = v;
    return v;
}

Vec4 GrullShaper::fractal(const Vec4 &x) const noexcept
{
    const Vec4 u = clampLanes(x, -1.0f, 1.0f);
    const float m = m_fractalM, k = kFractalRatio;
    const Vec4 sum = fractalSine(u) + Vec4(m) * fractalSine(u * k) + Vec4(m * m) * fractalSine(u * (k * k)) +
                     Vec4(m * m * m) * fractalSine(u * (k * k * k));
    return sum / m_fractalN;
}

Vec4 GrullShaper::noiseInject(const Vec4 &u) noexcept
{
    const Vec4 k(1.4142135f);
    const auto o = dsp::stateVariableTick(m_injectG, k, m_injectS1, m_injectS2, u);
    const Vec4 in = dsp::abs(u - k * o.bp - o.lp);
    // The envelope jumps up at once and decays with a 10 ms time constant, so the noise follows
    // the input's highpassed level in each lane.
    m_injectEnv = dsp::select<float, 4>(in > m_injectEnv, in, m_injectEnv + m_injectRelease * (in - m_injectEnv));
    const Vec4 noise = dsp::onePoleTick(m_injectLpG, m_injectLpS, m_injectNoise.tick());
    const float depth = 0.04f * (1.0f - m_amount) + 0.1f * m_amount;
    return (u + noise * m_injectEnv * depth) / (dsp::abs(u) + Vec4(1.0f));
}

Vec4 GrullShaper::shards(const Vec4 &u) noexcept
{
    const Vec4 t = dsp::fastTanh(u);
    const float hi = laneMax(t), lo = laneMin(t);
    const float p = std::fabs(hi) > std::fabs(lo) ? hi : lo;
    const float span = dsp::fastExp2(2.0f + 6.0f * m_amount) - 1.0f;
    // Maps p from -1..1 to 0..span, with one table index shared by all lanes. The span is 3 at
    // amount 0 and 255 at amount 1, so more entries come into play as the amount rises.
    const float at = span * (0.5f * p + 0.5f);
    const int j = static_cast<int>(std::trunc(at + std::copysign(0.49999997f, at)));
    const Vec4 r = m_shards[static_cast<std::size_t>(j) & 255u];
    // Replaces one entry per interval, so the curve drifts slowly instead of changing all at once.
    if (m_shardsCountdown == 0) {
        m_shardsCountdown = m_shardsInterval;
        m_shards[m_shardsIndex] = m_shardsNoise.tick();
        ++m_shardsIndex;
    }
    --m_shardsCountdown;
    const float spread = 0.1f + 0.4f * std::sqrt(m_amount);
    return clampLanes(t * (Vec4(1.0f + 2.0f * m_amount) + Vec4(spread) * r), -1.0f, 1.0f);
}

Vec4 GrullShaper::tickShapers(const Vec4 &u) noexcept
{
    switch (m_type) {
    case ShaperType::SoftSine: return dsp::sineApprox(clampLanes(u, -1.0f, 1.0f) * 1.5707963267948966f);
    case ShaperType::HardClip: return clampLanes(u, -1.0f, 1.0f);
    case ShaperType::BitCrusher: return bitCrusher(u);
    case ShaperType::DiodeClipper: return diode(u);
    case ShaperType::TubePreamp: {
        // Positive input above 50 is bent towards a ceiling of 100: 100 becomes 75. Lower input
        // passes unchanged, and the select discards the bent value for it, including the division
        // by zero at u = 0.
        const Vec4 over = u - Vec4(50.0f);
        const Vec4 limited = Vec4(50.0f) + over / (Vec4(1.0f) + over / 50.0f);
        return -m_tube.tick(dsp::select<float, 4>(u <= Vec4(50.0f), u, limited)) / 55.0f;
    }
    case ShaperType::HalfWaveRectifier:
        return dsp::select<float, 4>(u > Vec4(0.0f), dsp::fastTanh(u), Vec4(0.0f));
    case ShaperType::FullWaveRectifier: return dsp::fastTanh(dsp::abs(u));
    case ShaperType::Polynomial: return polynomialShaper(u);
    case ShaperType::Fractal: return fractal(u);
    case ShaperType::FoldTri: {
        // A triangle fold with period 4: inputs 0, 1, 2 and 3 give 0, 1, 0 and -1.
        const Vec4 t = u * 0.25f + Vec4(0.25f);
        return Vec4(4.0f) * dsp::abs(t - roundHalfAway(t)) - Vec4(1.0f);
    }
    case ShaperType::NoiseInject: return noiseInject(u);
    case ShaperType::Shards: return shards(u);
    }
    failUnknownValue(__FILE__, __LINE__);
}

Vec4 GrullShaper::tick(const Vec4 &x) noexcept
{
    const auto [pre, post] = m_gains;
    // A single active lane keeps the gate open for all. After kNoSignal the counter stands still
    // until a signal arrives.
    if (anyLane(dsp::abs(x) > Vec4(1e-6f)))
        m_gateCount = 0;
    else if (m_gateCount != kNoSignal)
        ++m_gateCount;
    // Once silence outlasts the hold, the bias fades out with a 250 ms time constant; otherwise it
    // fades in with 50 ms. Without the fade, switching the bias would send a step through the
    // shaper.
    if (m_gateCount > m_hold)
        m_biasFactor = (1.0f - m_fall) * m_biasFactor;
    else
        m_biasFactor = (1.0f - m_rise) * m_biasFactor + m_rise;
    const Vec4 u = Vec4(pre) * (x + Vec4(m_biasFactor * m_effectiveBias));
    const Vec4 w = Vec4(post) * m_level * tickShapers(u);
    // Removes the offset left by the bias and by one-sided curves such as the rectifiers.
    const Vec4 y = m_dcB0 * (w - m_dcX1) - m_dcA1 * m_dcY1;
    m_dcX1 = w;
    m_dcY1 = y;
    return y;
}

// ---------------------------------------------------------------- stage

GrullStage::GrullStage(float fs)
    : shaper(fs), filter(fs), latency(static_cast<std::size_t>(grullStageLatencyInSamples()[2]))
{
}

void GrullStage::updateLatencyCompensation()
{
    const std::size_t n = shaperEnabled ? 0 : static_cast<std::size_t>(grullStageLatencyInSamples()[0]);
    latency.clear();
    latency.setLength(n);
}

void GrullStage::reset() noexcept
{
    shaper.clear();
    filter.reset();
    latency.clear();
}

Vec4 GrullStage::tick(const Vec4 &v) noexcept
{
    // A disabled stage outputs silence, not its input, and its parts do not advance, so they
    // resume from their old state unless reset is called.
    if (!enabled)
        return Vec4(0.0f);
    Vec4 y = v;
    // The order is audible because the shaper is nonlinear: a filter in front changes which
    // frequencies get distorted, one behind it also filters the added harmonics.
    if (filterPre) {
        if (filterEnabled)
            y = filter.tick(y);
        if (shaperEnabled)
            y = shaper.tick(y);
    } else {
        if (shaperEnabled)
            y = shaper.tick(y);
        if (filterEnabled)
            y = filter.tick(y);
    }
    return latency.tick(y);
}

} // namespace kelmara::blocks::grull
