/*
 * Turns a sample rate into coefficients for six reactive elements, then carries each sample
 * through two op-amp stages solved in closed form and a clipper solved iteratively. An element's
 * past lives only in its history source; its current at voltage u is c u plus that source. The
 * drive is read on every tick, so moving it needs no new coefficients.
 */
#include "externals/devices/pedal/blocks/devices/pedal/distortion.h"

namespace kelmara::blocks::pedal {

void PedalDistortion::setSampleRate(float rate) noexcept
{
    const double fs = rate;
    const double rmax = kRp + kR1;
    const double gmax = 1.0 + rmax / 1000.0;

    // Ground leg.
    const double k1 = 5555.555555555556 / fs;
    const double z = warpZ(k1, gmax);
    const double m = warpG(k1);
    const double o = 1.0 / (rmax * (m + 2.0));
    cg = (2.0 * z - 2.0) * o;
    // Being minus cg, this lets the source settle at -cg u under a constant u, so the leg passes
    // no direct current; cc1 and cd1 do the same.
    cg1 = (2.0 - 2.0 * z) * o;
    cg2 = (m - 2.0) / (m + 2.0);

    // Feedback capacitor.
    const double k2 = 9999999999.999998 / (rmax * fs);
    const double v = warpG(k2);
    const double y = warpY(k2, gmax);
    const double w = (gmax * v - (v + 2.0) + 2.0 * y) * 1000.0;
    const double gw = (gmax * v - (2.0 * y + v - 2.0)) * 1000.0;
    // Taking 1 / rmax off leaves the capacitor's share alone, since tick adds the resistor for the
    // current drive.
    cf = ((v + 2.0) * rmax - w) / (rmax * w);
    cf1 = ((v - 2.0) * rmax - gw) / (rmax * w);
    cf2 = gw / w;

    // Coupling capacitor.
    const double k3 = 1e6 / (fs * kR2);
    const double b = warpG(k3);
    const double c = 2.0 * warpY(k3, 0.0);
    // kR2 is taken out of the series branch because tick puts it back within c2.
    const double a = 1.0 / (kR2 * (b + 2.0 - c));
    cc = c * a;
    cc1 = -c * a;
    cc2 = (b - 2.0 + c) / (b + 2.0 - c);

    // Stage-2 element.
    const double k4 = 45454.545454545456 / fs;
    const double g4 = warpG(k4);
    const double i4 = warpZ(k4, 0.0);
    const double j = 1.0 / (2.0 * i4 + g4);
    ce = (1e-6 * g4 + 2e-6) * j;
    ce1 = (1e-6 * g4 - 2e-6) * j;
    ce2 = j * (g4 - 2.0 * i4);

    // Clipper element d.
    const double k5 = 30.003000300030003 / fs;
    const double m5 = warpY(k5, 0.0);
    const double n = 2.0 * m5;
    const double o5 = warpG(k5);
    const double p5 = 1.0 / (2000.0 * m5 + (o5 + 2.0 - n) * 1.01e5);
    cd = n * p5;
    cd1 = -n * p5;
    cd2 = p5 * ((o5 - 2.0 + n) * 1.01e5 - 2000.0 * m5);

    // Clipper element a.
    const double k6 = 45909.09090909092 / fs;
    const double u6 = warpZ(k6, 0.0);
    const double v6 = warpG(k6);
    const double w6 = 2.0 * u6 + v6;
    const double d6 = v6 - 2.0 * u6;
    ca = (1e-5 * w6 + (v6 + 2.0 - w6) * 0.00101) / w6;
    ca1 = (1e-5 * d6 + (v6 - 2.0 - d6) * 0.00101) / w6;
    ca2 = d6 / w6;
}

void PedalDistortion::clear() noexcept
{
    sg = sf = so = st = sd = sa = Sample(0.0);
    vD = Sample(0.0);
}

Sample PedalDistortion::tick(const Sample &x) noexcept
{
    constexpr double rail = kVs / 2.0;
    // First stage.
    const double gfb = 1.0 / (drive * kRp + kR1) + cf;
    const Sample y1 = clampSymmetric(x + (x * cg + sg - sf) / gfb, rail);
    // Equals x unless y1 was limited. It needs the previous sample's sources, so they are updated
    // only afterwards.
    const Sample vn = (y1 * gfb + sf - sg) / (gfb + cg);
    sg = companion(vn, sg, cg, cg1, cg2);
    sf = companion(y1 - vn, sf, cf, cf1, cf2);

    // Second stage, through the coupling capacitor.
    const double c2 = 1.0 / ((1.0 - drive) * kRp + kR2);
    const double q = 1.0 / (c2 + cc);
    const Sample w0 = y1 * (c2 * cc * q);
    // The output that holds the input node at 0; when limited, the node moves to w.
    const Sample y2 = clampSymmetric((-(w0 + so * (c2 * q)) - st) / ce, rail);
    const Sample w = (w0 + st + so * (c2 * q) + y2 * ce) / (c2 * cc * q + ce);
    st = companion(y2 - w, st, ce, ce1, ce2);
    // The voltage across the coupling capacitor alone, without the drop over the c2 resistor.
    const Sample wc = (w * cc + (y1 * c2 - so)) * q - w;
    so = companion(wc, so, cc, cc1, cc2);

    // The clipper.
    const Sample h = y2 * cd + sa + sd;
    const double g = ca + cd;
    steps = 0;
    vD = newton<kMaxSteps>(vD, [&](const Sample &v) {
        const Sample r = kDiodes.ratio(v);
        // The limit keeps the diode exponent within 2.046 / 0.052, about 39.3.
        return clampSymmetric(v - (v * g + h + kDiodes.current(v, r)) / (kDiodes.slope(r) + g), kLimit);
    }, steps);
    sd = companion(vD + y2, sd, cd, cd1, cd2);
    sa = companion(vD, sa, ca, ca1, ca2);
    return vD;
}

} // namespace kelmara::blocks::pedal
