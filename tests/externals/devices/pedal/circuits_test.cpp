// The pedal's circuit models in-process: the warping closed forms, every
// companion coefficient derived again from the circuit's formulas, each
// Newton solution checked against its own equation, and the behaviour the
// circuits must show (rails, quiescent point, bounded output).
#include "externals/devices/pedal/blocks/devices/pedal/distortion.h"
#include "externals/devices/pedal/blocks/devices/pedal/fuzz.h"
#include "externals/devices/pedal/blocks/devices/pedal/overdrive.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace kelmara::blocks::pedal;
constexpr double kPi = std::numbers::pi;
// Each circuit's coefficient test runs at all three rates, since every k is a constant divided by
// fs and so every coefficient moves with the rate.
constexpr double kRates[] = {44100.0, 48000.0, 96000.0};

// The closed forms, written out again.
double refM(double k)
{
    // With P = pi^2/4, q rises from 0 towards P, about 2.467, as k grows, so 4 - q stays above 1.5
    // and the division is sound for every k. For k = 1, q is about 0.7116, M about 0.8656 and G,
    // its root, about 0.930.
    const double s = k * k, p = 1 / (s + kPi * kPi / 4), q = s * p * kPi * kPi / 4;
    return 4 * q / (4 - q);
}
double refG(double k) { return std::sqrt(refM(k)); }
double refZ(double k, double g)
{
    // g weighs the constant term here and the k^2 term in refY. With g = 1 the ratio is 1 and the
    // root is 1 at every k; with g = 0 the radicand is still not negative, because pi^2/4 is below
    // 4.
    const double a = (g * g * kPi * kPi / 4 + k * k) / (k * k + kPi * kPi / 4);
    return std::sqrt((a - 1) * refM(k) / 4 + a);
}
double refY(double k, double g)
{
    // With g = 1 this is 1 at every k. With g = 0 the ratio falls from 1 as k grows, which is why
    // Y(k, 0) is about 1 at small k.
    const double b = (g * g * k * k + kPi * kPi / 4) / (k * k + kPi * kPi / 4);
    return std::sqrt((b - g * g) * refM(k) / 4 + b);
}
// The equations are solved with the fast exponential: their residuals are
// taken with it too.
double fexp(double y) { return kelmara::dsp::fastExp(y); }
// The current of two opposed diodes, 2 is sinh(v / nvt), from one exponential: it is taken at |v|,
// its reciprocal gives the other diode, and the sign of v is put back last. The function is
// therefore exactly odd in v.
double diode(double v, double is, double nvt)
{
    const double r = fexp(std::fabs(v) / nvt);
    return std::copysign(is * (r - 1 / r), v);
}

// The bound scales with the expected value, so a coefficient near 1e-6 is held to the same number
// of digits as one near 1. The 1e-300 only keeps the bound above zero when the expected value is
// 0.
void expectRelative(double actual, double expected, const char *what, double tolerance = 1e-12)
{
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected) + 1e-300) << what;
}

double lane(const Sample &s, int i) { return s[i]; }

// The step one more Newton iteration would take from v on the equation f,
// its slope taken numerically: within the solve's own tolerance wherever
// the solve converged.
template <typename F> double correction(F f, double v)
{
    // A central difference over 2e-7, far narrower than the nvt of either clipper (about 0.05), so
    // the exponential is nearly straight across it. The residual divided by this slope is a step
    // in volts, which can be compared with the solver's tolerance whatever the scale of the
    // currents.
    const double h = 1e-7;
    return f(v) / ((f(v + h) - f(v - h)) / (2 * h));
}
// For v = 0.5 and absolute = 1e-6 a step of up to 0.000501 passes. The absolute part keeps the
// test meaningful when v is near 0, where the relative part vanishes.
bool withinTolerance(double step, double v, double absolute) { return std::fabs(step) <= 0.001 * std::fabs(v) + absolute; }

TEST(pedal_warping, the_closed_forms_hold_over_the_audio_band)
{
    // g = 0 is in the inner list because the coefficient tests below use Z(k, 0) and Y(k, 0) as
    // well as the large gains.
    for (double k : {1e-4, 0.001, 0.05, 0.3, 1.0, 2.0, 3.0}) {
        SCOPED_TRACE(k);
        expectRelative(warpG(k), refG(k), "G");
        for (double g : {0.0, 0.5, 1.0, 2.5, 5.545, 213.77}) {
            expectRelative(warpZ(k, g), refZ(k, g), "Z");
            expectRelative(warpY(k, g), refY(k, g), "Y");
        }
    }
    // Small k: G is about k, Y(k, 0) about 1, and K about 2 fs.
    EXPECT_NEAR(warpG(1e-4), 1e-4, 1e-9);
    EXPECT_NEAR(warpY(1e-4, 0.0), 1.0, 1e-8);
    // K is w0 / tan(w0 / (2 fs)), with 96000 as twice the rate. At 100 Hz it is almost 96000; at
    // 15 kHz the angle is 0.982 and K has dropped to about 62970, so the upper frequencies test
    // the tangent itself.
    for (double f : {100.0, 1000.0, 5000.0, 15000.0}) {
        const double w0 = 2 * kPi * f;
        EXPECT_NEAR(warpK(w0, 48000.0), w0 / std::tan(w0 / 96000.0), 2e-5 * w0 / std::tan(w0 / 96000.0)) << f;
    }
    // The angle stops below Nyquist.
    EXPECT_EQ(warpK(2 * kPi * 30000.0, 48000.0) / (2 * kPi * 30000.0), warpK(2 * kPi * 40000.0, 48000.0) / (2 * kPi * 40000.0));
}

TEST(pedal_overdrive, coefficients_follow_the_circuit_at_each_rate)
{
    for (double fs : kRates) {
        SCOPED_TRACE(fs);
        PedalOverdrive o;
        o.setSampleRate(fs);
        // rmax is the feedback resistance at full drive, 1e6 + 33000, and gmax = 1 + rmax / 4700,
        // about 220.8, the gain it gives. The coefficients are fitted at that end of the drive
        // range and do not depend on drive.
        const double rmax = 1033000, gmax = 1 + rmax / 4700, k1 = 4526.935264825714 / fs;
        const double z = refZ(k1, gmax), h = refG(k1), a = 1 / ((h + 2) * rmax);
        expectRelative(o.cg, (2 * z - 2) * a, "cg");
        // cg1 is exactly -cg. With the update s = cg1 * t - cg2 * i, a steady input then settles
        // at i * (1 + cg2) = 0: the branch passes no direct current, as a series capacitor
        // demands.
        expectRelative(o.cg1, (2 - 2 * z) * a, "cg1");
        expectRelative(o.cg2, (h - 2) / (h + 2), "cg2");
        const double k2 = 19607843137.2549 / (fs * rmax), r = refG(k2), y = refY(k2, gmax);
        const double t = (gmax * r - (r + 2) + 2 * y) * 4700, u = (gmax * r - (2 * y + r - 2)) * 4700;
        // This is (r + 2) / t - 1 / rmax: the resistor's own conductance is taken out, because
        // tick's equation adds 1 / (drive * 1e6 + 33000) back. At drive 1 the two cancel and the
        // whole feedback conductance is (r + 2) / t.
        expectRelative(o.cf, ((r + 2) * rmax - t) / (rmax * t), "cf", 1e-9);
        expectRelative(o.cf1, ((r - 2) * rmax - u) / (rmax * t), "cf1", 1e-9);
        expectRelative(o.cf2, u / t, "cf2", 1e-9);
    }
}

// One overdrive sample checked against its three equations, with the
// sources it started from.
void expectOverdriveSolved(const PedalOverdrive &before, const PedalOverdrive &after, const Sample &x)
{
    // limit is the largest voltage a solve may end on. A solution held there, or one that used all
    // 24 steps, need not satisfy its equation, so both cases are passed over below.
    const double is = 4e-9, nvt = 0.0494, limit = 0.7895398554717389;
    const double gfb = 1 / (before.drive * 1e6 + 33000) + before.cf;
    for (int l = 0; l < 2; ++l) {
        const double sg = lane(before.sg, l), sf = lane(before.sf, l);
        const double va = lane(after.vA, l), vb = lane(after.vB, l), vc = lane(after.vC, l);
        // Two solves ask what the feedback voltage would be with the output exactly at a rail. The
        // unknown also sets the inverting input, vout - u, so it appears in the input branch as
        // well as in the feedback and the diodes.
        for (const auto &[vout, v, steps] : {std::tuple{-4.5, va, after.steps[0]}, std::tuple{4.5, vb, after.steps[1]}}) {
            const auto f = [&, vout](double u) { return (vout - u) * before.cg + sg - (gfb * u + sf) - diode(u, is, nvt); };
            if (steps < 24 && std::fabs(v) != limit) {
                ASSERT_TRUE(withinTolerance(correction(f, v), v, 1e-6)) << "rail " << vout << " lane " << l;
            }
        }
        // An output at the rail means an input of rail minus feedback voltage, so these are the
        // inputs beyond which the op-amp can no longer follow. Clamping here, before the third
        // solve, is what limits the output.
        const double t = std::min(std::max(lane(x, l), -4.5 - va), 4.5 - vb);
        // With t known the input branch's current is fixed, so the third equation has u only in
        // the feedback and the diodes.
        const double i = before.cg * t + sg;
        const auto f = [&](double u) { return gfb * u + (sf - i) + diode(u, is, nvt); };
        if (after.steps[2] < 24 && std::fabs(vc) != limit) {
            ASSERT_TRUE(withinTolerance(correction(f, vc), vc, 1e-6)) << "feedback lane " << l;
        }
        // The next sample's source must come from the clamped t, not from the raw input, or the
        // capacitor would charge from a voltage the node never reached.
        ASSERT_NEAR(lane(after.sg, l), before.cg1 * t - i * before.cg2, 1e-15);
    }
}

TEST(pedal_overdrive, every_converged_solve_satisfies_its_equation)
{
    for (double drive : {0.0, 0.4, 1.0}) {
        PedalOverdrive o;
        o.setSampleRate(48000.0);
        o.drive = drive;
        int converged = 0;
        for (int n = 0; n < 4800; ++n) {
            // The right lane gets half the level and the opposite sign, so a mix-up of lanes or
            // rails fails. The copy in before is taken ahead of tick because the equations hold
            // for the sources the sample started from, which tick overwrites.
            const double x = 0.8 * std::sin(2 * kPi * 220.0 * n / 48000.0);
            const PedalOverdrive before = o;
            const Sample y = o.tick(Sample(x, -0.5 * x));
            ASSERT_EQ(y[0], std::min(std::max(x, -4.5 - o.vA[0]), 4.5 - o.vB[0]) + o.vC[0]);
            ASSERT_TRUE(std::isfinite(y[0]) && std::isfinite(y[1]));
            for (int s : o.steps)
                ASSERT_LE(s, 24);
            // Only the third solve is counted. The floor of 4700 out of 4800 keeps the test from
            // passing merely because the checks were skipped.
            converged += o.steps[2] < 24;
            expectOverdriveSolved(before, o, Sample(x, -0.5 * x));
        }
        EXPECT_GT(converged, 4700) << drive;
    }
}

// At the clamp t is 4.5 - vB and vC then solves nearly the same equation as vB, so their sum comes
// back to the rail. One second of samples lets the capacitor sources settle first.
TEST(pedal_overdrive, a_large_input_settles_at_the_rails)
{
    for (double x : {20.0, -20.0, 1000.0, -1000.0}) {
        PedalOverdrive o;
        o.setSampleRate(44100.0);
        o.drive = 1.0;
        Sample y;
        for (int n = 0; n < 44100; ++n)
            y = o.tick(Sample(x));
        EXPECT_NEAR(y[0], std::copysign(4.5, x), 1e-3) << x;
        EXPECT_NEAR(y[1], std::copysign(4.5, x), 1e-3) << x;
    }
}

TEST(pedal_distortion, coefficients_follow_the_circuit_at_each_rate)
{
    for (double fs : kRates) {
        SCOPED_TRACE(fs);
        const PedalDistortion d(static_cast<float>(fs));
        // rmax is 100000 + 2200, the first stage's feedback at full drive, and gmax is 103.2. cg
        // and cf follow the same pattern as in the overdrive.
        const double rmax = 102200, gmax = 1 + rmax / 1000;
        {
            const double k = 5555.555555555556 / fs, z = refZ(k, gmax), m = refG(k), o = 1 / (rmax * (m + 2));
            expectRelative(d.cg, (2 * z - 2) * o, "cg");
            expectRelative(d.cg1, (2 - 2 * z) * o, "cg1");
            expectRelative(d.cg2, (m - 2) / (m + 2), "cg2");
        }
        {
            const double k = 9999999999.999998 / (rmax * fs), v = refG(k), y = refY(k, gmax);
            const double w = (gmax * v - (v + 2) + 2 * y) * 1000, g = (gmax * v - (2 * y + v - 2)) * 1000;
            expectRelative(d.cf, ((v + 2) * rmax - w) / (rmax * w), "cf", 1e-9);
            expectRelative(d.cf1, ((v - 2) * rmax - g) / (rmax * w), "cf1", 1e-9);
            expectRelative(d.cf2, g / w, "cf2", 1e-9);
        }
        {
            const double k = 1e6 / (fs * 10000), b = refG(k), c = 2 * refY(k, 0), a = 1 / (10000 * (b + 2 - c));
            expectRelative(d.cc, c * a, "cc");
            expectRelative(d.cc1, -c * a, "cc1");
            expectRelative(d.cc2, (b - 2 + c) / (b + 2 - c), "cc2", 1e-9);
        }
        {
            // The second stage's feedback: its output is a current divided by ce, so ce must not
            // be 0.
            const double k = 45454.545454545456 / fs, g = refG(k), i = refZ(k, 0), j = 1 / (2 * i + g);
            expectRelative(d.ce, (1e-6 * g + 2e-6) * j, "ce");
            expectRelative(d.ce1, (1e-6 * g - 2e-6) * j, "ce1", 1e-9);
            expectRelative(d.ce2, j * (g - 2 * i), "ce2", 1e-9);
        }
        {
            const double k = 30.003000300030003 / fs, m = refY(k, 0), n = 2 * m, o = refG(k);
            const double p = 1 / (2000 * m + (o + 2 - n) * 1.01e5);
            expectRelative(d.cd, n * p, "cd");
            expectRelative(d.cd1, -n * p, "cd1");
            expectRelative(d.cd2, p * ((o - 2 + n) * 1.01e5 - 2000 * m), "cd2", 1e-9);
        }
        {
            const double k = 45909.09090909092 / fs, u = refZ(k, 0), v = refG(k), w = 2 * u + v, up = v - 2 * u;
            expectRelative(d.ca, (1e-5 * w + (v + 2 - w) * 0.00101) / w, "ca");
            expectRelative(d.ca1, (1e-5 * up + (v - 2 - up) * 0.00101) / w, "ca1", 1e-9);
            expectRelative(d.ca2, up / w, "ca2", 1e-9);
        }
    }
}

TEST(pedal_distortion, the_stages_and_the_clipper_solve_their_equations)
{
    const double is = 3e-19, nvt = 0.052, limit = 2.046065631051334;
    for (double drive : {0.0, 0.5, 1.0}) {
        PedalDistortion d(48000.0f);
        d.drive = drive;
        int converged = 0;
        for (int n = 0; n < 4800; ++n) {
            const double x = 0.5 * std::sin(2 * kPi * 330.0 * n / 48000.0);
            const PedalDistortion b = d;
            const Sample out = d.tick(Sample(x, 0.3 * x));
            ASSERT_LE(d.steps, 12);
            for (int l = 0; l < 2; ++l) {
                const double xl = l ? 0.3 * x : x;
                // The first stage: the op-amp output, its inverting input and
                // the two sources.
                const double gfb = 1 / (drive * 100000 + 2200) + b.cf;
                // The inverting input is taken to follow xl, so the output is xl plus the branch
                // current over the feedback conductance, then clamped to the rails.
                const double y1 = std::clamp(xl + (b.cg * xl + lane(b.sg, l) - lane(b.sf, l)) / gfb, -4.5, 4.5);
                // Solved back from the clamped output: without clamping this gives xl again, while
                // at a rail the inverting input leaves the signal. The source update must use this
                // voltage.
                const double vn = (gfb * y1 + lane(b.sf, l) - lane(b.sg, l)) / (gfb + b.cg);
                ASSERT_NEAR(lane(d.sg, l), b.cg1 * vn - (b.cg * vn + lane(b.sg, l)) * b.cg2, 1e-12);
                // The second stage.
                const double c2 = 1 / ((1 - drive) * 100000 + 10000), q = 1 / (c2 + b.cc);
                // The drive resistor, 110k at drive 0 and 10k at drive 1, lies in series with the
                // capacitor branch, hence the product over the sum. Drive so raises the gain of
                // both stages.
                const double w0 = c2 * b.cc * q * y1, so = lane(b.so, l), st = lane(b.st, l);
                const double y2 = std::clamp((-(w0 + c2 * so * q) - st) / b.ce, -4.5, 4.5);
                // The clipper's equation at its solution.
                const double v = lane(out, l);
                ASSERT_EQ(v, lane(d.vD, l));
                const double h = y2 * b.cd + lane(b.sa, l) + lane(b.sd, l);
                // The conductances and the diodes all rise with u, so there is a single root, of
                // the opposite sign to h. That undoes the inversion of the second stage.
                const auto f = [&](double u) { return u * (b.ca + b.cd) + h + diode(u, is, nvt); };
                if (d.steps < 12 && std::fabs(v) != limit) {
                    ASSERT_TRUE(withinTolerance(correction(f, v), v, 1e-6)) << drive << " " << n << " lane " << l;
                    // Both lanes share one step count, so only lane 0 is counted, at most once a
                    // sample.
                    converged += l == 0;
                }
            }
        }
        EXPECT_GT(converged, 4700) << drive;
    }
}

TEST(pedal_fuzz, coefficients_follow_the_circuit_at_each_rate)
{
    for (double fs : kRates) {
        SCOPED_TRACE(fs);
        PedalFuzz z;
        z.setSampleRate(fs);
        const double rin = 110000, k = 3030303.03030303 / (rin * fs), w = refY(k, 0), a = 2 * w, v = refG(k);
        const double b = 1 / (20000 * w + (v + 2 - a) * rin);
        expectRelative(z.ci, a * b, "ci");
        expectRelative(z.ci1, -a * b, "ci1");
        expectRelative(z.ci2, b * ((v - 2 + a) * rin - 20000 * w), "ci2", 1e-9);
        const double km = 66666.66666666667 / (fs * 1000), c = 2 * refY(km, 0), l = refG(km);
        const double e = 1 / (1000 * (l + 2 - c));
        expectRelative(z.cm, c * e, "cm");
        expectRelative(z.cm1, -c * e, "cm1");
        expectRelative(z.cm2, (l - 2 + c) / (l + 2 - c), "cm2", 1e-9);
    }
}

// The four node equations of the fuzz, from the Ebers-Moll junction currents.
std::array<double, 4> fuzzResiduals(const std::array<double, 4> &j, double x, double ci, double sin, double gem,
                                    double iem)
{
    // The unknowns are junction voltages: base-emitter and base-collector of the first transistor,
    // then of the second. The first emitter is at ground, so j[0] is its base voltage and o = j[0]
    // - j[1] its collector, which is also the second base.
    const double is = 2e-14, vt = 0.026, af = 0.9939759036144578, ar = 0.6;
    const double gc1 = 1 / 33000.0, gc2 = 1 / 8200.0, gfb = 1 / 100000.0, vs = 9;
    std::array<double, 4> i;
    for (int k = 0; k < 4; ++k)
        i[k] = (fexp(j[k] / vt) - 1) * is;
    // o - j[2] is the second emitter; r is the current it feeds back to the first base through
    // 100k, and u all that leaves it. w comes from the supply through 8.2k, and m is the first
    // collector's current: the 33k's share less the second base's, u - w.
    const double o = j[0] - j[1], r = (o - j[2] - j[0]) * gfb, u = (o - j[2]) * gem + iem + r;
    const double w = gc2 * (j[3] - o + vs), m = w - u + (vs - o) * gc1;
    return {(j[0] - x) * ci - (r + sin + m + i[1]) + i[0] / af, i[0] - (i[1] / ar + m), i[2] / af - (u + i[3]),
            i[2] - (i[3] / ar + w)};
}

// x with A x = b by elimination with partial pivoting.
std::array<double, 4> eliminate(std::array<std::array<double, 4>, 4> a, std::array<double, 4> b)
{
    // The arrays are taken by value, so the swaps leave the caller's alone. The right side must be
    // swapped with its row, and the largest pivot keeps the exponentially differing junction
    // slopes from swamping the small ones.
    for (int c = 0; c < 4; ++c) {
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c]))
                p = r;
        std::swap(a[c], a[p]);
        std::swap(b[c], b[p]);
        for (int r = c + 1; r < 4; ++r) {
            const double m = a[r][c] / a[c][c];
            for (int k = c; k < 4; ++k)
                a[r][k] -= m * a[c][k];
            b[r] -= m * b[c];
        }
    }
    std::array<double, 4> x{};
    // Back substitution runs from the last row up, since each row needs the unknowns after it.
    for (int r = 3; r >= 0; --r) {
        double sum = b[r];
        for (int k = r + 1; k < 4; ++k)
            sum -= a[r][k] * x[k];
        x[r] = sum / a[r][r];
    }
    return x;
}

// The solution checked through the node equations: the Newton step they
// ask for from it, with a numerical Jacobian, is within the solve's tolerance.
void expectFuzzSolved(const PedalFuzz &before, const PedalFuzz &after, const Sample &x, const char *what)
{
    // The pot splits 1000 ohms: the lower part lies parallel to the capacitor, the upper in series
    // with both. At pot 0 or 1 one conductance is infinite and gem is not a number, so the tests
    // stay between 0.01 and 0.99.
    const double ga = 1 / (1000 * before.pot) + before.cm, gb = 1 / ((1 - before.pot) * 1000);
    const double gem = ga * gb / (ga + gb);
    if (after.steps >= 24)
        return;
    for (int l = 0; l < 2; ++l) {
        const std::array<double, 4> j{lane(after.j[0], l), lane(after.j[1], l), lane(after.j[2], l),
                                      lane(after.j[3], l)};
        // A junction held at its limit is not a root of the equations, so that lane is left out.
        if (*std::max_element(j.begin(), j.end()) == PedalFuzz::kJunctionLimit)
            continue;
        const auto residuals = [&](const std::array<double, 4> &v) {
            return fuzzResiduals(v, lane(x, l), before.ci, lane(before.sin, l), gem,
                                 gb * lane(before.sem, l) / (ga + gb));
        };
        std::array<std::array<double, 4>, 4> jacobian{};
        for (int c = 0; c < 4; ++c) {
            auto up = j, down = j;
            up[c] += 1e-7;
            down[c] -= 1e-7;
            const auto ru = residuals(up), rd = residuals(down);
            for (int r = 0; r < 4; ++r)
                jacobian[r][c] = (ru[r] - rd[r]) / 2e-7;
        }
        // This solves J * step = residual. All four steps are found together because each node
        // equation mixes several junctions.
        const auto step = eliminate(jacobian, residuals(j));
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(withinTolerance(step[k], j[k], 0.001)) << what << " lane " << l << " junction " << k;
    }
}

TEST(pedal_fuzz, every_converged_solve_satisfies_the_node_equations)
{
    for (double pot : {0.01, 0.5, 0.99}) {
        PedalFuzz z;
        z.setSampleRate(48000.0);
        z.pot = pot;
        z.bias();
        int converged = 0;
        for (int n = 0; n < 4800; ++n) {
            const double x = 0.3 * std::sin(2 * kPi * 1000.0 * n / 48000.0);
            const PedalFuzz before = z;
            const Sample y = z.tick(Sample(x, 0.05 * x));
            ASSERT_TRUE(std::isfinite(y[0]) && std::isfinite(y[1]));
            ASSERT_LE(z.steps, 24);
            converged += z.steps < 24;
            expectFuzzSolved(before, z, Sample(x, 0.05 * x), "sine");
        }
        EXPECT_GT(converged, 4700) << pot;
    }
}

TEST(pedal_fuzz, the_bias_makes_rest_the_zero_output_and_restores_the_capacitors)
{
    for (double fs : kRates) {
        for (double pot : {0.01, 0.9, 0.99}) {
            PedalFuzz z;
            z.setSampleRate(fs);
            z.pot = pot;
            // Saved first, because bias() must hand back the capacitor coefficients that
            // setSampleRate derived.
            const double ci = z.ci, cm = z.cm;
            z.bias();
            EXPECT_EQ(z.ci, ci);
            EXPECT_EQ(z.cm, cm);
            // The second collector sits between ground and the supply.
            EXPECT_GT(z.vq[0], 0.0);
            EXPECT_LT(z.vq[0], 9.0);
            EXPECT_EQ(z.vq[0], z.vq[1]);
            // Within what the bias's own solve leaves, then at rest.
            for (int n = 0; n < static_cast<int>(fs / 10); ++n) {
                const Sample y = z.tick(Sample(0.0));
                ASSERT_NEAR(y[0], 0.0, n < 100 ? 2e-3 : 1e-4) << fs << " " << pot << " " << n;
            }
            EXPECT_NEAR(z.tick(Sample(0.0))[0], 0.0, 1e-5) << fs << " " << pot;
            // Again after a signal: it comes back to rest.
            for (int n = 0; n < 4800; ++n)
                z.tick(Sample(0.2 * std::sin(0.05 * n)));
            Sample y;
            // A full second of silence, against the tenth above, because the signal has moved the
            // capacitor charges and they must drain back.
            for (int n = 0; n < static_cast<int>(fs); ++n)
                y = z.tick(Sample(0.0));
            EXPECT_NEAR(y[0], 0.0, 1e-5) << fs << " " << pot;
        }
    }
}

TEST(pedal_circuits, a_solve_that_runs_out_of_steps_keeps_its_last_iterate)
{
    int steps = 0;
    // The callback returns the next iterate, so twelve rounds of u + 1 lead from 0 to 12 and from
    // 1 to 13. A change of 1 never falls within tolerance, which forces the step limit.
    const Sample v = newton<12>(Sample(0.0, 1.0), [](const Sample &u) { return u + 1.0; }, steps);
    EXPECT_EQ(steps, 12);
    EXPECT_EQ(v[0], 12.0);
    EXPECT_EQ(v[1], 13.0);
    // One lane settled is not enough.
    steps = 0;
    newton<24>(Sample(0.0), [](const Sample &u) { return Sample(u[0], u[1] + 1.0); }, steps);
    EXPECT_EQ(steps, 24);
}

TEST(pedal_circuits, each_sample_starts_from_the_last_solution)
{
    // Two distortions alike but for where the clipper's solve starts: they
    // reach solutions within its tolerance, not the same bits.
    PedalDistortion a(44100.0f), b(44100.0f);
    b.vD = Sample(-0.3);
    const Sample ya = a.tick(Sample(0.01)), yb = b.tick(Sample(0.01));
    EXPECT_NE(ya[0], yb[0]);
    EXPECT_NEAR(ya[0], yb[0], 1e-6);
    PedalFuzz z, w;
    z.setSampleRate(44100.0);
    z.bias();
    w = z;
    // w is copied after bias(), so only the starting guess differs. A start farther from the root
    // costs more steps, which shows that j carries the last solution from sample to sample.
    w.j[2] = Sample(0.5);
    EXPECT_NE(z.tick(Sample(0.01))[0], w.tick(Sample(0.01))[0]);
    EXPECT_GT(w.steps, z.steps);
}

TEST(pedal_circuits, finite_input_gives_finite_bounded_output)
{
    const double inputs[] = {0.0, 1e-9, 0.5, -0.5, 4.0, -4.0, 60.0, -60.0, 1e6, -1e6};
    PedalOverdrive o;
    o.setSampleRate(44100.0);
    PedalDistortion d(44100.0f);
    PedalFuzz z;
    z.setSampleRate(44100.0);
    z.bias();
    for (double drive : {0.0, 1.0}) {
        o.drive = d.drive = drive;
        z.pot = drive ? 0.99 : 0.01;
        for (double a : inputs) {
            for (double b : inputs) {
                for (int n = 0; n < 64; ++n) {
                    // The lanes switch between a and b with periods of 2 and 3 samples, so they
                    // meet in every combination. The circuits are built outside the loops and keep
                    // their charge from one input pair to the next.
                    const Sample x(n % 2 ? a : b, n % 3 ? b : a);
                    const Sample yo = o.tick(x), yd = d.tick(x), yz = z.tick(x);
                    for (int l = 0; l < 2; ++l) {
                        ASSERT_LE(std::fabs(yo[l]), 4.5 + 0.7895398554717389) << a << " " << b;
                        ASSERT_LE(std::fabs(yd[l]), 2.046065631051334) << a << " " << b;
                        ASSERT_TRUE(std::isfinite(yz[l])) << a << " " << b;
                    }
                }
            }
        }
    }
}

} // namespace
