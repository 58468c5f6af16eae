/*
 * Simulates a two-transistor fuzz by solving, for each sample, four node equations in the four
 * junction voltages. setSampleRate() reduces the two capacitors to a conductance plus a remembered
 * current, bias() finds the resting point, and tick() runs Newton's method on j before advancing
 * the capacitor states sin and sem. Coefficients must exist before bias(), because bias() itself
 * runs a tick with them, and ticks then measure their output against its vq.
 */
#include "externals/devices/pedal/blocks/devices/pedal/fuzz.h"

namespace kelmara::blocks::pedal {

namespace {

struct Junction {
    Sample current; // (e - 1) Is
    Sample slope;   // e Is / Vt
};

Junction junction(const Sample &v) noexcept
{
    const Sample e = fexp(v / PedalFuzz::kVt);
    return {(e - 1.0) * PedalFuzz::kIs, e * (PedalFuzz::kIs / PedalFuzz::kVt)};
}

// The four node equations (their residuals) from the junction currents.
std::array<Sample, 4> equations(const std::array<Sample, 4> &j, const std::array<Junction, 4> &n, const Sample &x,
                                double ci, const Sample &sin, double gem, const Sample &iem) noexcept
{
    const Sample o = j[0] - j[1]; // the first collector is the second base
    // j[0] cancels here because o contains it, leaving (-j[1] - j[2]) * kGfb; hence no kGfb in the
    // first Jacobian column.
    const Sample r = (o - j[2] - j[0]) * PedalFuzz::kGfb;
    const Sample u = (o - j[2]) * gem + iem + r;
    const Sample w = (j[3] - o + PedalFuzz::kVs) * PedalFuzz::kGc2;
    const Sample m = w - u + (PedalFuzz::kVs - o) * PedalFuzz::kGc1;
    const Sample &i1 = n[0].current, &i2 = n[1].current, &i3 = n[2].current, &i4 = n[3].current;
    return {(j[0] - x) * ci - (r + sin + m + i2) + i1 / PedalFuzz::kAlphaF, i1 - (i2 / PedalFuzz::kAlphaR + m),
            i3 / PedalFuzz::kAlphaF - (u + i4), i3 - (i4 / PedalFuzz::kAlphaR + w)};
}

} // namespace

void PedalFuzz::setSampleRate(double fs) noexcept
{
    // Input capacitor, seen through the feedback resistor and 10 kOhm.
    const double rin = 1.0 / kGfb + 10000.0;
    const double k = 3030303.03030303 / (rin * fs);
    const double w = warpY(k, 0.0);
    const double a = 2.0 * w;
    const double v = warpG(k);
    const double b = 1.0 / (20000.0 * w + (v + 2.0 - a) * rin);
    ci = a * b;
    ci1 = -a * b;
    ci2 = b * ((v - 2.0 + a) * rin - 20000.0 * w);

    // Emitter capacitor.
    const double km = 66666.66666666667 / (fs * 1000.0);
    const double c = 2.0 * warpY(km, 0.0);
    const double l = warpG(km);
    const double e = 1.0 / (1000.0 * (l + 2.0 - c));
    cm = c * e;
    cm1 = -c * e;
    cm2 = (l - 2.0 + c) / (l + 2.0 - c);
}

void PedalFuzz::bias() noexcept
{
    sin = sem = Sample(0.0);
    j.fill(Sample(0.0));
    // Kept, not recomputed, so that they come back bit for bit.
    const double keptCi = ci, keptCm = cm;
    // The conductance at constant voltage. Since ci1 = -ci and cm1 = -cm, both become zero, so the
    // capacitors are open while the resting point is solved.
    ci = (ci1 + ci) / (ci2 + 1.0);
    cm = (cm1 + cm) / (1.0 + cm2);
    // tick() subtracts vq, so adding its result leaves the plain collector voltage: with vq at 4
    // and the collector at 5 it returns 1, and vq becomes 5.
    vq += tick(Sample(0.0));
    ci = keptCi;
    cm = keptCm;
}

Sample PedalFuzz::tick(const Sample &x) noexcept
{
    // pot must lie strictly between 0 and 1, or one of these two divisions has a zero denominator.
    const double ga = 1.0 / (1000.0 * pot) + cm; // upper part of the pot with the capacitor
    const double gb = 1.0 / ((1.0 - pot) * 1000.0);
    const double s = ga + gb;
    const double gem = ga * gb / s;
    const Sample iem = sem * gb / s;
    const double h = kGc1 + gem;

    steps = 0;
    for (int step = 0; step < kMaxSteps; ++step) {
        const std::array<Junction, 4> n{junction(j[0]), junction(j[1]), junction(j[2]), junction(j[3])};
        const auto r = equations(j, n, x, ci, sin, gem, iem);
        const Sample &a1 = n[0].slope, &a2 = n[1].slope, &a3 = n[2].slope, &a4 = n[3].slope;
        // Each row holds one residual of equations() differentiated by j[0] to j[3], so a change
        // there must be repeated here.
        dsp::Matrix<Sample, 4, 4> jacobian{{
            a1 / kAlphaF + (h + ci + kGc2), -a2 - (h + kGc2), Sample(-gem), Sample(-kGc2),
            a1 + (h + kGc2), -a2 / kAlphaR - (h + kGc2 + kGfb), Sample(-gem - kGfb), Sample(-kGc2),
            Sample(-gem), Sample(kGfb + gem), a3 / kAlphaF + (kGfb + gem), -a4,
            Sample(kGc2), Sample(-kGc2), a3, -a4 / kAlphaR - kGc2,
        }};
        const auto delta = dsp::solve(jacobian, dsp::Matrix<Sample, 4, 1>{{r[0], r[1], r[2], r[3]}});
        ++steps;
        bool settled = true;
        for (std::size_t k = 0; k < 4; ++k) {
            // The upper limit bounds the exponential's argument when a Newton step overshoots.
            const Sample next = dsp::min(j[k] - delta(k, 0), Sample(kJunctionLimit));
            // At 0.6 V a move of up to 1.6 mV counts as settled.
            settled = settled && bothLanes(dsp::abs(next - j[k]) <= dsp::abs(j[k]) * 0.001 + 0.001);
            j[k] = next;
        }
        if (settled)
            break;
    }

    sin = companion(x - j[0], sin, ci, ci1, ci2);
    const Sample ve = ((j[0] - j[1] - j[2]) * gb - sem) / s;
    sem = companion(ve, sem, cm, cm1, cm2);
    return j[0] - j[1] - j[3] - vq;
}

} // namespace kelmara::blocks::pedal
