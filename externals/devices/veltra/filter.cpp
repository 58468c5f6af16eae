/*
 * Runs the two-stage low-pass sample by sample in four lanes and can put it into its resting
 * state. SetSampleRate derives the fixed conductances and limits, updateCoefficients then derives
 * the cutoff and feedback values from them, and Tick and warmup use both, so that order must hold.
 * The four integrators carry the capacitor states between samples, while couplingNode, node2 and
 * outputNode give the starting point of the next solve. VeltraFilter holds the cutoff and
 * resonance and drives both stages with them.
 */
#include "externals/devices/veltra/filter.h"

#include <cstdlib>

#include "externals/dsp/debugging/failed_assertion.h"

namespace kelmara::blocks::veltra {

namespace {

using Tables = Tessaly_Filters::SallenK_MS2_Tables<f32x4>;

f32x4 diode(const f32x4 &x) noexcept { return Tables::diodeshaper(x); }
f32x4 buffer(const f32x4 &x) noexcept { return Tables::buffershaper(x); }

/// The saturation factor of the input pair at p.
f32x4 pairFactor(const f32x4 &p) noexcept { return f32x4(1.0f) - 0.25f * (p * p) + abs4(p) * p * 0.0625f * p; }

} // namespace

// The buffer curve at 0 is just its table offset, about -0.894; the solver treats the buffer as
// this constant shift between two nodes.
SallenK_MS2_SD_LP::SallenK_MS2_SD_LP() : bufferOffset(buffer(f32x4(0.0f))) {}

void SallenK_MS2_SD_LP::SetSampleRate(const f32x4 &fs) noexcept
{
    // Each value after the ones it is made of.
    const f32x4 k = f32x4(1.0f) / halfStep;
    // halfStep is 0.5, so k is 2 and this is the trapezoidal conductance 2 fs C: 2.2e-9 at 48000
    // gives about 2.11e-4.
    gC3 = k * fs * dsp::max(capacitance3, capacitanceFloor);
    gC1 = k * fs * dsp::max(capacitance1, capacitanceFloor);
    gC2 = k * fs * dsp::max(capacitance2, capacitanceFloor);
    gC4 = k * fs * dsp::max(capacitance4, capacitanceFloor);
    gR1 = f32x4(1.0f) / dsp::max(resistance1, resistanceFloor);
    gR2 = f32x4(1.0f) / dsp::max(resistance2, resistanceFloor);
    inputCoupling = f32x4(1.0f) / (gR1 + gC3);
    inputCouplingFeed = -inputCoupling * gC3;
    outputCoupling = f32x4(1.0f) / (gR2 + gC4);
    outputCouplingFeed = -outputCoupling * gC4;
    cutoffLimit = 0.48f * fs;
    thermalScale = electronCharge * 0.0107632f / ((temperature + 273.15f) * boltzmann * ideality);
    outputGain = f32x4(1.0f) / inputGain;
    integrationGain = k;
    cutoffScale = f32x4(1.02038f) / thermalScale;
    railInverse = f32x4(1.0f) / rail;
    sampleTime = f32x4(1.0f) / fs;
    railLow = -rail;
    bufferLow = buffer(-4.0f * rail);
    wideRailLow = -4.0f * rail;
    bufferHigh = buffer(4.0f * rail);
    wideRailHigh = 4.0f * rail;
}

void SallenK_MS2_SD_LP::setCutoff(const f32x4 &fc) noexcept
{
    // The limit holds w to 0.48 pi, about 1.508, short of the tangent's pole at pi / 2.
    f32x4 w = dsp::min(dsp::max(fc, f32x4(1.0f)), cutoffLimit) * (piValue * sampleTime);
    w = clamp4(w, f32x4(-1.54f), f32x4(1.54f));
    const f32x4 w2 = w * w;
    // A rational fit of tan(w): w = 0.5 gives about 0.5465, against 0.5463.
    const f32x4 t = w * (1.00110996f - 0.075020999f * w2) / (1.0f - 0.405097008f * w2);
    cutoffConductance = t * (cutoffScale * gC1);
    scaledConductance = thermalScale * cutoffConductance;
    bufferGain = f32x4(1.0f) / (scaledConductance + gC2);
    bufferFeed = bufferGain * -scaledConductance;
    inverseConductance = f32x4(1.0f) / scaledConductance;
    warmupNodeGain = inverseConductance * -scaledConductance;
    bufferBias = bufferOffset * -scaledConductance;
    warmupOffset = bufferBias * inverseConductance;
}

// Linearizes the input pair and the diode around the previous estimates, solves the feedback loop
// in closed form, then derives the nodes from diodeNode. Tick hands in node2 and outputNode by
// reference as n2Prev and outPrev, so both must be read before they are assigned here.
void SallenK_MS2_SD_LP::pass(const f32x4 &g, const f32x4 &gPrev, const f32x4 &n2Prev, const f32x4 &outPrev,
                             const f32x4 &e, const f32x4 &o) noexcept
{
    const f32x4 across = gPrev - n2Prev;
    // At the clamp limit 2, s is 1 - 1 + 0.5 = 0.5, so the drive p * s levels off at 1.
    const f32x4 p = clamp4(thermalScale * across + 0.015f, f32x4(-2.0f), f32x4(2.0f));
    const f32x4 s = pairFactor(p);

    const f32x4 y = feedback * outPrev + 0.009f;
    f32x4 poly;
    const f32x4 dv = Tables::diodeshaper.valueAndPolynomial(y, poly);
    const f32x4 slope = feedback * poly;
    // dc makes the line slope * out + dc meet the diode value at outPrev; inside the table range
    // it reduces to 0.009 * poly.
    const f32x4 dc = dv - outPrev * slope;

    const f32x4 a = s * scaledConductance;
    const f32x4 n = f32x4(1.0f) / (a + gC1);
    const f32x4 pv = (p * s * cutoffConductance - across * a + integrator2 - a * bufferOffset) * n;
    const f32x4 f = -(outputCouplingFeed * slope) * bufferFeed;
    const f32x4 numerator = slope * o + outputCouplingFeed * slope * (-bufferOffset - e) +
                            (-a * n * g - bufferOffset - pv) * f + dc;
    // Putting node1 to node4 and the output into that line leaves diodeNode on both sides; the
    // divisor gathers its terms. The solve ignores the clamps, which are applied to its results.
    diodeNode = clamp4(numerator / (1.0f - f * (-n * gC1)), railLow, rail);
    node1 = clamp4(pv + a * n * g + diodeNode * n * gC1, wideRailLow, wideRailHigh);
    node2 = clamp4(node1 + bufferOffset, bufferLow, bufferHigh);
    node3 = clamp4(e - bufferFeed * node2, wideRailLow, wideRailHigh);
    node4 = clamp4(node3 + bufferOffset, bufferLow, bufferHigh);
    outputNode = o - node4 * outputCouplingFeed;
}

f32x4 SallenK_MS2_SD_LP::Tick(const f32x4 &x) noexcept
{
    inputNode = inputGain * x;
    const f32x4 g = -inputCoupling * integrator1 - inputCouplingFeed * inputNode;
    const f32x4 e = (bufferBias + integrator3) * bufferGain;
    const f32x4 o = -outputCoupling * integrator4;

    const f32x4 gPrev = couplingNode;
    couplingNode = g;
    pass(g, gPrev, node2, outputNode, e, o);
    // Refines from the node2 and outputNode the first pass left, now with this sample's g as the
    // previous one.
    pass(g, g, node2, outputNode, e, o);

    const f32x4 &k = integrationGain;
    // With k = 2 a state becomes 2 gC v minus its old value, so it stays put once it equals gC v.
    integrator1 += k * ((inputNode - g) * gC3 - integrator1);
    integrator2 += k * ((node1 - diodeNode) * gC1 - integrator2);
    integrator3 += k * (node3 * gC2 - integrator3);
    integrator4 += k * ((node4 - outputNode) * gC4 - integrator4);
    return outputNode * outputGain;
}

void SallenK_MS2_SD_LP::warmup() noexcept
{
    integrator1 = integrator2 = integrator3 = integrator4 = f32x4(0.0f);
    inputNode = couplingNode = node1 = node2 = node3 = node4 = outputNode = f32x4(0.0f);
    diodeNode = clamp4(diode(f32x4(0.009f)), railLow, rail);
    f32x4 z(0.0f);
    for (int i = 0; i < 8; ++i) {
        // Unclamped, the conductances cancel and a step gives node2 = z + p / thermalScale. From z
        // = 0, p is 0.015 and node2 lands on 0.015 / thermalScale, about 0.036 with the default
        // constants, where the next p is 0.
        const f32x4 p = clamp4(0.015f - thermalScale * z, f32x4(-2.0f), f32x4(2.0f));
        const f32x4 s = pairFactor(p);
        node1 = clamp4((z * (s * scaledConductance) + p * s * cutoffConductance) / (s * scaledConductance) -
                           bufferOffset,
                       wideRailLow, wideRailHigh);
        node2 = z = clamp4(bufferOffset + node1, bufferLow, bufferHigh);
        node3 = clamp4(warmupOffset - warmupNodeGain * node2, wideRailLow, wideRailHigh);
        node4 = clamp4(bufferOffset + node3, bufferLow, bufferHigh);
    }
    // Each state is set to gC times its capacitor's resting voltage, so the updates in Tick find
    // nothing to correct while the input is silent.
    integrator1 = gC3 * 0.0f;
    integrator2 = gC1 * (node1 - diodeNode);
    integrator3 = gC2 * node3;
    integrator4 = node4 * gC4;
}

void SallenK_MS2_SD_LP::WarmupAtIndex(unsigned long lane) noexcept
{
    // Warms a copy in every lane and takes over one lane, so the other voices keep sounding
    // undisturbed.
    SallenK_MS2_SD_LP rest(*this);
    rest.warmup();
    const int l = static_cast<int>(lane);
    f32x4 *const fields[] = {&integrator1, &integrator2, &integrator3, &integrator4, &inputNode, &couplingNode,
                             &node1,       &node2,       &node3,       &node4,       &outputNode, &diodeNode};
    // Must list the same members in the same order as fields; a new state member belongs in both.
    const f32x4 *const rested[] = {&rest.integrator1, &rest.integrator2, &rest.integrator3, &rest.integrator4,
                                   &rest.inputNode,   &rest.couplingNode, &rest.node1,       &rest.node2,
                                   &rest.node3,       &rest.node4,       &rest.outputNode,  &rest.diodeNode};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        fields[i]->loadAtIndex((*rested[i])[l], l);
}

VeltraMS2SDLP::VeltraMS2SDLP(float fs) noexcept : sampleRate(fs), sampleTime(1.0f / fs)
{
    const float mark = 10000.0f * (1.0f / fs) + 0.25f;
    highCutoffMark = mark < 0.5f ? mark : 0.5f;
    highCutoffMarkCubeInverse = f32x4(1.0f) / (highCutoffMark * highCutoffMark * highCutoffMark);
}

void VeltraMS2SDLP::updateCoefficients(const f32x4 &fc, const f32x4 &r) noexcept
{
    const f32x4 rb = dsp::min(r, resonanceLimit);
    const f32x4 over = dsp::max(rb - 1.0f, f32x4(0.0f));
    // Resonance 0 gives q = 0, 0.5 gives 0.8, 1 gives 1, and the limit 2 gives 4 + 8 / 7, about
    // 5.14.
    f32x4 q = 4.0f * (over * over) + 4.0f * rb / (3.0f * rb + 1.0f);
    const f32x4 d = dsp::min(highCutoffMark, fc * sampleTime) - highCutoffMark;
    // d is never positive, so the cap is 1 + (q - 1) |d / mark|^3 for q above 1: at half the mark
    // an excess of 4.14 shrinks to 0.52, and from the mark upward q is held to 1.
    q = dsp::min(q, 1.0f + d * d * ((1.0f - dsp::max(q, f32x4(1.0f))) * highCutoffMarkCubeInverse * d));
    stage1.setCutoff(fc);
    stage2.setCutoff(fc);
    stage1.feedback = q * stage1.feedbackScale;
    stage2.feedback = (0.7f * r + 0.5f * (1.0f - r)) * q * stage2.feedbackScale;
}

void VeltraMS2SDLP::Warmup(const f32x4 &cutoff, const f32x4 &resonance) noexcept
{
    updateCoefficients(cutoff, resonance);
    stage1.warmup();
    stage2.warmup();
}

VeltraFilter<true>::VeltraFilter(float fs) noexcept : sampleRate(fs), ms2(fs)
{
    // The stages do not get the rate from the ms2 constructor, and Warmup needs the values derived
    // here.
    ms2.stage1.SetSampleRate(f32x4(fs));
    ms2.stage2.SetSampleRate(f32x4(fs));
    if (type != 1) {
        type = 1;
        ms2.Warmup(cutoff, resonance);
    }
}

f32x4 VeltraFilter<true>::tick(const f32x4 &v) noexcept
{
    ms2.updateCoefficients(cutoff, resonance);
    return ms2.tick(v);
}

void VeltraFilter<true>::wakeup(const f32x4 &resonanceSetting) noexcept
{
    switch (type) {
    case 0:
    case 1:
        ms2.Warmup(cutoff, resonance);
        if (anyLane(resonanceSetting > f32x4(0.99f))) {
            // A step of 0.25 followed by 0 leaves energy in the integrators of all four lanes,
            // whichever lane asked for it.
            warmupForResonance(1.0f);
            warmupForResonance(0.0f);
        }
        break;
    default:
        debugging::detail::handleFailedAssertion("0", "kelmara/blocks/devices/veltra/VeltraFilter", 128);
        std::abort();
    }
}

void VeltraFilter<true>::warmupForResonance(float a) noexcept
{
    // Leaves the coefficients at this cutoff; tick and resetAtIndex recompute them before using
    // them.
    ms2.updateCoefficients(0.5f * sampleRate, resonance);
    ms2.stage2.Tick(ms2.stage1.Tick(f32x4(0.25f * a)));
}

void VeltraFilter<true>::resetAtIndex(unsigned long lane) noexcept
{
    switch (type) {
    case 0:
    case 1:
        ms2.updateCoefficients(cutoff, resonance);
        ms2.stage1.WarmupAtIndex(lane);
        ms2.stage2.WarmupAtIndex(lane);
        break;
    default:
        debugging::detail::handleFailedAssertion("0", "kelmara/blocks/devices/veltra/VeltraFilter", 106);
        std::abort();
    }
}

} // namespace kelmara::blocks::veltra
