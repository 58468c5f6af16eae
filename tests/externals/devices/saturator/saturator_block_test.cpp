// The saturator block in-process: its curves against their formulas in
// double, the DC blockers' impulse responses, the oversampler's latency and
// response, the routine table's index, and the state kept across switches.
#include "externals/devices/saturator/blocks/devices/saturator/saturator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace {

using namespace kelmara::blocks::saturator;

constexpr double kPi = 3.14159265358979323846;

// The formulas in double.
// The exponent's bias is added in single precision, as the block does: the
// sum's rounding is the larger part of the block's error.
double E(double v)
{
    // The sum is 2's exponent with the bias added, limited to 0 to 255. Its whole part picks the
    // power of two and its fraction goes through the polynomial: v = 0.5 gives 127.5, so scale 1
    // and a polynomial value of about 1.41421.
    double t = std::clamp(static_cast<double>(static_cast<float>(v) + 127.0f), 0.0, 255.0);
    const double n = std::floor(t), f = t - n;
    // A whole part of 0 gives exactly 0 rather than a tiny number, which is why the exponential
    // curve can reach exactly 1 for large inputs.
    const double scale = n == 0.0 ? 0.0 : std::exp2(n - 127.0);
    return scale * (1 + f * (0.6930500865 + f * (0.2412874848 + f * (0.0521745011 + f * 0.0134879034))));
}
// An odd polynomial close to the sine between -pi/2 and pi/2 only. It drifts away outside that
// range, so callers clamp or reduce the angle first. At pi/2 it gives about 1.0000018, slightly
// over 1.
double S(double p)
{
    const double p2 = p * p;
    return p * (0.999998331 + p2 * (-0.166649491 + p2 * (0.00830482505 - 0.000182845673 * p2)));
}
// Folds an angle into -pi/2 to pi/2 without changing its sine. For 0.75 pi, turns is 0.375 and the
// floor is 1, so the sum is -0.75 pi, its magnitude 0.75 pi, and the result 0.25 pi. The turns
// come separately because a caller may work them out from its own input, as ref5 does with x *
// 0.25.
double reduce(double theta, double turns)
{
    const double phi = std::fabs(theta + kPi / 2 - 2 * kPi * std::floor(turns + 0.75)) - kPi / 2;
    // The clamp catches angles that land just outside the range when rounding in turns puts the
    // floor on the neighbouring period.
    return std::clamp(phi, -kPi / 2, kPi / 2);
}
double reduce(double theta) { return reduce(theta, theta * 0.15915494); }
double sgn(double x) { return std::signbit(x) ? -1.0 : 1.0; }

double ref0(double x)
{
    const double m = std::min(std::fabs(x), 2.0);
    // The threshold is the single-precision constant widened to double, not 0.7079 itself, so an
    // input next to the knee falls on the side that a float comparison would choose.
    if (m < static_cast<double>(0.7079f))
        return x;
    // The magnitude was limited to 2 above, so everything beyond holds the polynomial's value
    // there, 0.9993.
    return sgn(x) * ((((-0.2274 * m + 1.5589) * m - 4.0289) * m + 4.6832) * m - 1.0843);
}
double ref1(double x) { return S(kPi / 2 * std::clamp(x, -1.0, 1.0)); }
// E is a power of two, and 1.44269502 is 1 / ln 2, so this is 1 - e^-|x| with the sign put back.
double ref2(double x) { return sgn(x) * (1 - E(-std::fabs(x) * 1.44269502)); }
double ref3(double x)
{
    const double a = std::fabs(x);
    const double low = static_cast<double>(0.333f), high = static_cast<double>(0.666f);
    const double y = a < low ? 2 * a : a < high ? 1 - (2 - 3 * a) * (2 - 3 * a) * 0.333333343 : 1.0;
    return sgn(x) * y;
}
double ref4(double x)
{
    const double b = std::fabs(10 * std::clamp(x, -4.0, 4.0));
    // The polynomial is used for arguments up to 1 only. Above that the identity atan(b) = pi/2 -
    // atan(1/b) applies: an input of 1 makes b = 10 and u = 0.1, the angle is about 1.4711, and
    // the final factor brings it to 1.
    const double u = b > 1 ? 1 / b : b, u2 = u * u;
    const double p =
        u * (1 + u2 * (-0.333073169 + u2 * (0.196004033 + u2 * (-0.121899635 + u2 * (0.0579506718 - 0.0135837486 * u2)))));
    return sgn(x) * (b > 1 ? kPi / 2 - p : p) * 0.679750741;
}
double ref5(double x)
{
    // The sine is already at 1 for x = 9, since 9 quarter turns end on a peak, so holding 1 beyond
    // it leaves no jump.
    if (x > 9)
        return 1;
    if (x < -9)
        return -1;
    return S(reduce(kPi / 2 * x, x * 0.25));
}
// Filled by position in the test cases: drive, linearity, curve, damping, period and depth of
// WaveshaperTerms. That struct takes period and depth already squared, while these are squared in
// refT.
struct Terms {
    double w, lin, c, m, p, d; // p and d as given, squared below
};
double refT(double v, const Terms &t)
{
    const double P = t.p * t.p, D = t.d * t.d;
    const double n = S(reduce(6.2831 * t.c * v * v)) + D / 2 * S(reduce((188.49556 * P + 3.1415927) * v)) + t.lin * v;
    // The divisor matters near zero only. With m = 1 it is 65 at v = 0 but about 1.0064 at v = 1,
    // so quiet input is pulled down and loud input hardly changes.
    const double q = 1 + 64 * t.m / (1 + 10000 * v * v * v * v);
    return v + t.w * (n / q - v);
}
double ref7(double x, const Terms &t)
{
    // The transfer is sampled on 4096 steps between -10 and 10 and interpolated linearly. For x =
    // 1, g is 2252.8, so the result lies 0.8 of the way from the value at 0.99609375 to the one at
    // 1.00097656. Evaluating refT directly would miss the interpolation error that belongs to the
    // curve.
    const double g = std::clamp(x, -10.0, 10.0) * 204.8 + 2048;
    const double n = std::floor(g), f = g - n;
    const double t0 = refT(n * 0.0048828125 - 10, t), t1 = refT(n * 0.0048828125 - 9.99511719, t);
    return t0 + (t1 - t0) * f;
}

std::vector<double> sweep(double lo, double hi, int count)
{
    std::vector<double> xs;
    for (int i = 0; i <= count; ++i)
        xs.push_back(lo + (hi - lo) * i / count);
    // Added whatever lo and hi are: the points where the curves change pieces, with near
    // neighbours. 87 and 88 straddle the place where the exponential's biased exponent drops below
    // 1: 88 gives about 0.04, so E returns 0 and the curve exactly 1.
    for (double x : {0.0, 0.333, 0.3329, 0.666, 0.6659, 0.7079, 0.7078, 1.0, 2.0, 4.0, 9.0, 9.0001, 10.0, 87.0, 88.0})
        for (double s : {1.0, -1.0})
            xs.push_back(s * x);
    return xs;
}

double lane(const Frame &f, int i) { return static_cast<double>(f[i]); }

TEST(saturator_curves, each_curve_follows_its_formula_in_both_lanes)
{
    const struct {
        const char *name;
        std::function<Frame(const Frame &)> curve;
        std::function<double(double)> ref;
    } rows[] = {
        {"polynomial soft clip", curvePolynomialSoftClip, ref0},
        {"sine", curveSine, ref1},
        {"exponential", curveExponential, ref2},
        {"quadratic", curveQuadratic, ref3},
        {"arctangent", curveArctangent, ref4},
        {"sine fold", curveSineFold, ref5},
    };
    for (const auto &r : rows)
        for (double x : sweep(-12.0, 12.0, 2400)) {
            const float xf = static_cast<float>(x);
            // Opposite signs share one call, so a curve that mixed up its lanes or took one sign
            // for all of them would fail. The references get xf rather than x, which keeps the
            // rounding to float out of the error.
            const Frame y = r.curve(Frame(xf, -xf, 0.0f, 0.0f));
            EXPECT_NEAR(lane(y, 0), r.ref(xf), 2e-6) << r.name << " at " << x;
            EXPECT_NEAR(lane(y, 1), r.ref(-xf), 2e-6) << r.name << " at " << -x;
            EXPECT_EQ(lane(y, 2), 0.0) << r.name;
        }
}

TEST(saturator_curves, limits_hold_exactly_where_the_curves_saturate)
{
    const auto at = [](Frame (*curve)(const Frame &), float x) { return curve(Frame(x))[0]; };
    EXPECT_NEAR(at(curvePolynomialSoftClip, 2.0f), 0.9993, 2e-6);
    EXPECT_NEAR(at(curvePolynomialSoftClip, -50.0f), -0.9993, 2e-6);
    EXPECT_EQ(at(curvePolynomialSoftClip, 0.7f), 0.7f) << "linear below -3 dB";
    EXPECT_FLOAT_EQ(at(curveSine, 3.0f), 1.0000018f);
    EXPECT_EQ(at(curveExponential, 88.0f), 1.0f);
    EXPECT_EQ(at(curveExponential, -100.0f), -1.0f);
    EXPECT_EQ(at(curveQuadratic, 0.666f), 1.0f);
    EXPECT_EQ(at(curveQuadratic, -5.0f), -1.0f);
    EXPECT_NEAR(at(curveArctangent, 4.0f), 1.0508, 1e-4);
    EXPECT_NEAR(at(curveArctangent, 1.0f), 1.0, 2e-6);
    EXPECT_EQ(at(curveArctangent, 40.0f), at(curveArctangent, 4.0f));
    EXPECT_EQ(at(curveSineFold, 9.5f), 1.0f);
    EXPECT_EQ(at(curveSineFold, -9.5f), -1.0f);
    for (auto *curve : {curvePolynomialSoftClip, curveSine, curveExponential, curveQuadratic, curveArctangent,
                        curveSineFold})
        EXPECT_EQ(at(curve, 0.0f), 0.0f);
}

TEST(saturator_curves, the_waveshaper_follows_its_grid_and_holds_beyond_ten)
{
    const Terms cases[] = {
        {0, 0, 0, 0, 0, 0},       {1, 0, 0, 0, 0, 0},         {1, 1, 0, 0, 0, 0},       {1, 0.3, 0.7, 0, 0, 0},
        {0.5, 0.2, 0.4, 1, 0, 0}, {1, 0.5, 0.1, 0.3, 0.2, 1}, {0.8, 0, 0, 0, 0.05, 0.5},
    };
    for (const Terms &t : cases) {
        WaveshaperTerms w;
        w.drive = Frame(static_cast<float>(t.w));
        w.linearity = Frame(static_cast<float>(t.lin));
        w.curve = Frame(static_cast<float>(t.c));
        w.damping = Frame(static_cast<float>(t.m));
        w.period = Frame(static_cast<float>(t.p * t.p));
        w.depth = Frame(static_cast<float>(t.d * t.d));
        for (double x : sweep(-11.0, 11.0, 1100)) {
            const float xf = static_cast<float>(x);
            // The ripple's angle grows with the input: float rounds it
            // by a part in 2^24 of its size.
            const double v = std::clamp(x, -10.0, 10.0);
            const double ripple = t.d > 0 ? (188.49556 * t.p * t.p + 3.1415927) * std::fabs(v) : 0.0;
            // At v = 10 with c = 0.1 and p = 0.2 the two angles come to about 62.8 and 106.8,
            // which allows an error of about 1.7e-4. Near zero the allowance is 2e-6.
            const double tolerance = 2e-6 + 1e-6 * (ripple + 6.2831 * t.c * v * v);
            EXPECT_NEAR(lane(curveWaveshaper(Frame(xf), w), 0), ref7(xf, t), tolerance) << x << " w " << t.w;
        }
        EXPECT_EQ(curveWaveshaper(Frame(10.0f), w)[0], waveshaperTransfer(Frame(10.0f), w)[0]);
        EXPECT_EQ(curveWaveshaper(Frame(25.0f), w)[0], waveshaperTransfer(Frame(10.0f), w)[0]);
        EXPECT_EQ(curveWaveshaper(Frame(-25.0f), w)[0], waveshaperTransfer(Frame(-10.0f), w)[0]);
        EXPECT_EQ(curveWaveshaper(Frame(0.0f), w)[0], 0.0f);
    }
}

// A block that passes small signals through unchanged except for the path
// under test: 0 dB drive and output, fully wet, curve 0 (linear below 0.7).
struct Plain : Saturator {
    Plain(float rate, bool dc, bool os) : Saturator(rate)
    {
        setDrive(0.0f);
        setOutputGain(0.0f);
        setDryWet(1.0f);
        setDcBlocking(dc);
        setOversampling(os);
    }
};

// The default height of 0.1 stays in curve 0's linear part, and dividing by it scales the result
// to a unit impulse. The block's state is not reset here, so pass one that has not run yet.
std::vector<double> impulseResponse(Saturator &s, int n, float height = 0.1f)
{
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
        out.push_back(lane(s.tick(Frame(i == 0 ? height : 0.0f, i == 0 ? height : 0.0f, 0.0f, 0.0f)), 0) / height);
    return out;
}

// The transform at a single frequency w, in radians per sample. It is the filter's true response
// only if h is long enough to have died away.
std::complex<double> dft(const std::vector<double> &h, double w)
{
    std::complex<double> sum;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar(1.0, -w * static_cast<double>(n));
    return sum;
}

TEST(saturator_block, the_dc_blockers_follow_their_one_pole_prototypes_at_each_rate)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        Plain s(rate, true, false);
        const auto h = impulseResponse(s, 1 << 17);
        const double r = 44100.0 / rate;
        // Raising the poles to 44100 / rate keeps their decay the same in seconds: at 96000 the
        // exponent is about 0.459 and 0.995 becomes about 0.9977.
        const double r1 = std::pow(0.995, r), r2 = std::pow(0.997, r);
        for (double w : {0.001, 0.01, 0.1, 1.0, 3.0}) {
            const std::complex<double> z = std::polar(1.0, -w);
            const std::complex<double> expected = (1.0 - z) / (1.0 - r1 * z) * (1.0 - z) / (1.0 - r2 * z);
            EXPECT_LT(std::abs(dft(h, w) - expected), 2e-4) << rate << " at " << w;
        }
        // A constant input decays to nothing at the curve's input.
        Plain held(rate, true, false);
        double last = 1.0;
        for (int i = 0; i < 40000; ++i)
            last = lane(held.tick(Frame(0.3f)), 0);
        EXPECT_LT(std::fabs(last), 1e-6) << rate;
    }
}

TEST(saturator_block, the_waveshaper_curve_removes_a_constant_after_it)
{
    // DC blocking is off here, so the constant must be removed by the Waveshaper routine itself.
    Plain s(44100.0f, false, false);
    s.setCurve(SaturatorCurve::Waveshaper);
    s.setWaveshaperDrive(1.0f);
    s.setWaveshaperCurve(0.5f);
    double last = 1.0;
    for (int i = 0; i < 200000; ++i)
        last = lane(s.tick(Frame(0.4f)), 0);
    EXPECT_LT(std::fabs(last), 1e-5);
}

TEST(saturator_block, oversampling_delays_by_three_frames_and_passes_the_band)
{
    EXPECT_EQ(saturatorLatency(), 3u);
    EXPECT_NEAR(saturatorOversamplingFilterParameters().delayUpAndDown(2).first, 2.97856, 1e-5);
    Plain dry(44100.0f, false, true);
    dry.setDryWet(0.0f);
    // The inputs count up from 1, so each output names the frame it came from: frame 3 gives 1,
    // the input of frame 0.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(lane(dry.tick(Frame(static_cast<float>(i + 1))), 0), i < 3 ? 0.0 : i - 2.0) << i;

    Plain wet(44100.0f, false, true);
    const auto h = impulseResponse(wet, 512);
    for (double w : {0.01, 0.1, 0.5, 1.0, 2.0}) {
        const auto v = dft(h, w);
        EXPECT_NEAR(std::abs(v), 1.0, 1e-3) << w;
    }
    // Low in the band the group delay is close to the latency.
    const double dw = 1e-3, w = 0.1 * kPi;
    // The group delay is the negative slope of the phase, taken from a central difference. Taking
    // the angle of the ratio, about 0.006 radians, avoids the jumps that subtracting two wrapped
    // phases could bring.
    const double delay = -(std::arg(dft(h, w + dw) / dft(h, w - dw))) / (2 * dw);
    EXPECT_NEAR(delay, 2.98, 0.05);

    Plain direct(44100.0f, false, false);
    direct.setDryWet(0.0f);
    EXPECT_EQ(lane(direct.tick(Frame(0.25f)), 0), 0.25);
}

TEST(saturator_block, the_routine_index_follows_every_option)
{
    Saturator s(44100.0f);
    // The index is curve + 8 for oversampling + 16 for DC blocking + 32 times the post-clip mode,
    // so a new block has oversampling alone. Values outside the enumerations must be ignored, as
    // they would point at another routine or past the table.
    EXPECT_EQ(s.tickerIndex(), 8u);
    s.setPostClipMode(PostClipMode::Hard);
    s.setDcBlocking(true);
    s.setCurve(SaturatorCurve::SineFold);
    EXPECT_EQ(s.tickerIndex(), 64u + 16u + 8u + 5u);
    s.setPostClipMode(static_cast<PostClipMode>(3));
    EXPECT_EQ(s.postClipMode(), PostClipMode::Hard);
    EXPECT_EQ(s.tickerIndex(), 93u);
    s.setCurve(static_cast<SaturatorCurve>(8));
    EXPECT_EQ(s.curve(), SaturatorCurve::SineFold) << "no routine for it";
    s.setOversampling(false);
    s.setPostClipMode(PostClipMode::Soft);
    EXPECT_EQ(s.tickerIndex(), 32u + 16u + 5u);
}

TEST(saturator_block, gains_and_dry_wet_mix)
{
    Plain s(44100.0f, false, false);
    s.setDrive(6.0f);
    // 0.1660964 is log2(10) / 20, which turns decibels into a power of two: 6 dB gives a factor of
    // about 1.995.
    const float g = static_cast<float>(E(6.0 * 0.1660964));
    EXPECT_FLOAT_EQ(s.tick(Frame(0.1f))[0], 0.1f * g);
    s.setDrive(0.0f);
    s.setOutputGain(-70.6f);
    EXPECT_NEAR(s.tick(Frame(0.5f))[0], 0.5 * 0.000295, 0.5 * 0.000002);
    s.setOutputGain(0.0f);
    s.setDryWet(0.5f);
    s.setCurve(SaturatorCurve::Quadratic);
    EXPECT_FLOAT_EQ(s.tick(Frame(0.8f))[0], 0.8f + 0.5f * (1.0f - 0.8f));
}

TEST(saturator_block, post_clipping_runs_after_the_curve)
{
    Plain s(44100.0f, false, false);
    s.setCurve(SaturatorCurve::Unused); // passes the driven signal
    // 20 dB makes the input of 1 a 10, far over both clippers' limits, so the three modes give
    // clearly different results: 0.9993, 1 in magnitude, and more than 9.
    s.setDrive(20.0f);
    s.setPostClipMode(PostClipMode::Soft);
    EXPECT_NEAR(s.tick(Frame(1.0f))[0], 0.9993, 2e-6);
    s.setPostClipMode(PostClipMode::Hard);
    EXPECT_EQ(s.tick(Frame(-1.0f))[0], -1.0f);
    s.setPostClipMode(PostClipMode::None);
    EXPECT_GT(s.tick(Frame(1.0f))[0], 9.0f);
}

TEST(saturator_block, silence_gives_zeros_for_every_routine)
{
    // Three modes, four flag pairs and eight curves make 96 combinations, indices 0 to 95. The
    // waveshaper terms are set so that its curve is active when its turn comes.
    for (int post = 0; post < 3; ++post)
        for (int flags = 0; flags < 4; ++flags)
            for (int curve = 0; curve < 8; ++curve) {
                Saturator s(48000.0f);
                s.setPostClipMode(static_cast<PostClipMode>(post));
                s.setDcBlocking(flags & 1);
                s.setOversampling(flags & 2);
                s.setCurve(static_cast<SaturatorCurve>(curve));
                s.setWaveshaperDrive(1.0f);
                s.setWaveshaperCurve(0.5f);
                s.setWaveshaperDepth(0.5f);
                for (int i = 0; i < 16; ++i) {
                    const Frame y = s.tick(Frame(0.0f));
                    for (int l = 0; l < 4; ++l)
                        ASSERT_EQ(y[l], 0.0f) << post << " " << flags << " " << curve;
                }
            }
}

TEST(saturator_block, switching_options_keeps_the_states_and_reset_clears_them)
{
    Plain s(44100.0f, false, true);
    s.setDryWet(0.0f);
    for (float x : {1.0f, 2.0f, 3.0f})
        s.tick(Frame(x));
    s.setOversampling(false);
    // With oversampling off the dry path has no delay and the ring does not move. Had the 10
    // entered it, the next oversampled tick would give 2 instead of 1.
    EXPECT_EQ(s.tick(Frame(10.0f))[0], 10.0f);
    s.setOversampling(true);
    EXPECT_EQ(s.tick(Frame(4.0f))[0], 1.0f) << "the dry ring resumes";
    s.reset();
    EXPECT_EQ(s.tick(Frame(5.0f))[0], 0.0f);

    // A non-finite input stays in the filters until reset.
    Plain n(44100.0f, true, true);
    n.setCurve(SaturatorCurve::Unused); // the curves map NaN to a number
    n.tick(Frame(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(n.tick(Frame(0.0f))[0]));
    // Turning the option off and on again must not clear the filters; only reset does.
    n.setDcBlocking(false);
    n.setDcBlocking(true);
    EXPECT_TRUE(std::isnan(n.tick(Frame(0.0f))[0]));
    n.reset();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(n.tick(Frame(0.0f))[0], 0.0f);
}

TEST(saturator_block, the_latency_is_computed_once_for_blocks_built_together)
{
    // Sized before any thread starts, so the references stay valid, and each thread writes its own
    // element. All are joined before the values are read.
    std::vector<std::size_t> seen(8);
    std::vector<std::thread> threads;
    for (auto &v : seen)
        threads.emplace_back([&v] { v = Saturator(44100.0f).latency(); });
    for (auto &t : threads)
        t.join();
    for (auto v : seen)
        EXPECT_EQ(v, 3u);
}

} // namespace
