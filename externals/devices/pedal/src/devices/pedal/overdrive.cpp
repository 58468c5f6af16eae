/*
 * Simulates an op-amp overdrive with diodes in its feedback path, including the limits the supply
 * puts on the output. tick() first solves the diode voltage at either rail, uses both to bound the
 * inverting input, and then solves the actual diode voltage from the current that input drives.
 * The solutions vA, vB and vC are kept as starting points for the next sample, while sg and sf
 * carry the capacitor memory.
 */
#include "externals/devices/pedal/blocks/devices/pedal/overdrive.h"

namespace kelmara::blocks::pedal {

void PedalOverdrive::setSampleRate(double fs) noexcept
{
    const double k1 = 4526.935264825714 / fs;
    const double rmax = kRpot + kRs;
    const double gmax = 1.0 + rmax / 4700.0;
    const double z = warpZ(k1, gmax);
    const double h = warpG(k1);
    const double a = 1.0 / ((h + 2.0) * rmax);
    cg = (2.0 * z - 2.0) * a;
    cg1 = (2.0 - 2.0 * z) * a;
    cg2 = (h - 2.0) / (h + 2.0);

    const double k2 = 19607843137.2549 / (fs * rmax);
    const double r = warpG(k2);
    const double y = warpY(k2, gmax);
    const double t = (gmax * r - (r + 2.0) + 2.0 * y) * 4700.0;
    const double u = (gmax * r - (2.0 * y + r - 2.0)) * 4700.0;
    cf = ((r + 2.0) * rmax - t) / (rmax * t);
    cf1 = ((r - 2.0) * rmax - u) / (rmax * t);
    cf2 = u / t;
}

void PedalOverdrive::clear() noexcept
{
    sg = sf = Sample(0.0);
    vA = vB = vC = Sample(0.0);
}

Sample PedalOverdrive::tick(const Sample &x) noexcept
{
    const double gfb = 1.0 / (drive * kRpot + kRs) + cf;
    steps = {0, 0, 0};
    // The op-amp output at each rail: the diode voltage the feedback holds there.
    const auto rail = [&](double vout) {
        // vout is captured by value because the returned lambda outlives the parameter.
        return [&, vout](const Sample &v) {
            const Sample r = kDiodes.ratio(v);
            const Sample f = (vout - v) * cg + sg - (v * gfb + sf) - kDiodes.current(v, r);
            return clampSymmetric(v + f / (gfb + cg + kDiodes.slope(r)), kLimit);
        };
    };
    vA = newton<kMaxSteps>(vA, rail(-kVs / 2.0), steps[0]);
    vB = newton<kMaxSteps>(vB, rail(kVs / 2.0), steps[1]);

    // The inverting input follows the input as far as the output can swing.
    const Sample t = dsp::min(dsp::max(x, -kVs / 2.0 - vA), kVs / 2.0 - vB);
    const Sample i = t * cg + sg;
    // The rail solves and i need the old sg, so it changes only now; sf likewise waits until vC is
    // solved.
    sg = t * cg1 - i * cg2;

    vC = newton<kMaxSteps>(vC, [&](const Sample &v) {
        const Sample r = kDiodes.ratio(v);
        const Sample f = v * gfb + (sf - i) + kDiodes.current(v, r);
        return clampSymmetric(v - f / (gfb + kDiodes.slope(r)), kLimit);
    }, steps[2]);
    sf = companion(vC, sf, cf, cf1, cf2);
    return t + vC;
}

} // namespace kelmara::blocks::pedal
