/*
 * Multiplies the input by quadrature carriers, either at twice the rate for ring modulation or in
 * two mixing stages for a frequency shift. Both classes hold references to filters and an
 * oscillator that must outlive them. Their setFrequency sets the steps, and their ticks rotate the
 * phasors once per sample before using them. Phase alignment is steered by step sizes and its
 * direction is chosen at the call, so setFrequency has to be repeated even when the frequency is
 * unchanged.
 */
#include "externals/dsp/blocks/shifter/ring_modulator.h"

#include <algorithm>
#include <cmath>

namespace kelmara::blocks::shifter {

namespace {

constexpr float pi = 3.14159265f;

V pairTwice(const Pair &x) noexcept { return V(x.left, x.right, x.left, x.right); }
Pair firstPair(const V &x) noexcept { return {x[0], x[1]}; }

// b - (4/27) b^3 after a clamp to +-1.5, which it maps to +-1.
V saturate(const V &x) noexcept
{
    const V b = dsp::min(dsp::max(x, V(-1.5f)), V(1.5f));
    // At b = 1.5 this is 1.5 - 0.5 = 1 with slope 0, so the curve meets the clamp without a
    // corner.
    return b - V(4.0f / 27.0f) * b * b * b;
}

// Lane `chaser`'s step becomes lane `leader`'s turned 1/rate towards it.
void chase(QuadratureOscillator &o, int chaser, int leader, float inverseRate) noexcept
{
    // Equal phases count as not leading and turn the chaser back, so it hovers around the leader.
    // Between calls it can overshoot by 1/rate per sample.
    o.setStepTurned(chaser, leader, o.leads(leader, chaser) ? inverseRate : -inverseRate);
}

} // namespace

RingModulator::RingModulator(float rate, ShifterHalfBandFilter &u, ShifterHalfBandFilter &d,
                             QuadratureOscillator &o) noexcept
    : inverseRate(1.0f / rate), up(u), down(d), oscillator(o)
{
}

void RingModulator::setFrequency(const Pair &hz) noexcept
{
    QuadratureOscillator &o = oscillator;
    if (hz.left == 0.0f && hz.right == 0.0f) {
        // Phase 0 is a carrier of 1, which leaves the signal unmodulated. A phasor above the real
        // axis turns back, another forward.
        for (int lane = 0; lane < 4; ++lane)
            o.setStep(lane, o.im[lane] > 0.0f ? -inverseRate : inverseRate);
        return;
    }
    // Pi rather than 2 pi, because w is the angle of one oversampled sample.
    o.setFrequencyRadiansOf2XOversampledPair(0, hz.left * pi * inverseRate);
    if (hz.left != hz.right) {
        o.setFrequencyRadiansOf2XOversampledPair(1, hz.right * pi * inverseRate);
        return;
    }
    // The right phasors are steered, not set, so going from unequal to equal frequencies doesn't
    // make them jump. The left steps must be in place first, since chase copies them.
    chase(o, 1, 0, inverseRate);
    chase(o, 3, 2, inverseRate);
}

void RingModulator::setDriveDb(float db) noexcept { drive = V(std::pow(10.0f, db / 20.0f)); }

Pair RingModulator::tick(const Pair &x) noexcept
{
    const V u = up.tickUpSample(pairTwice(x));
    oscillator.rotate();
    return firstPair(down.tickDownSample(u * oscillator.re));
}

Pair RingModulator::tickSaturated(const Pair &x) noexcept
{
    const V u = saturate(up.tickUpSample(pairTwice(x) * drive));
    oscillator.rotate();
    // With a carrier of 1, a first stage at its limit of 1 leaves the second at 1 - 4/27, about
    // 0.85.
    return firstPair(down.tickDownSample(saturate(u * oscillator.re)));
}

FrequencyShifter::FrequencyShifter(float rate, ShifterHalfBandFilter &a, ShifterHalfBandFilter &b,
                                   QuadratureOscillator &o) noexcept
    : sampleRate(rate), inverseRate(1.0f / rate), first(a), second(b), oscillator(o)
{
}

void FrequencyShifter::setFrequency(const Pair &hz) noexcept
{
    // The factor 2 makes up for the half lost in mixing: the low-pass keeps one of two
    // half-amplitude products.
    const float l = 2.0f * std::pow(10.0f, -hz.left / 20000.0f), r = 2.0f * std::pow(10.0f, -hz.right / 20000.0f);
    gain = V(l, r, l, r);
    const float q = sampleRate / 4.0f, k = 2.0f * pi / sampleRate;
    QuadratureOscillator &o = oscillator;
    // The shift is the second carrier's frequency minus the first's. +100 Hz gives q and q + 100,
    // -100 Hz gives q + 100 and q, so neither carrier falls below a quarter of the rate.
    o.setStep(0, (q - std::min(hz.left, 0.0f)) * k);
    if (hz.left != 0.0f || hz.right != 0.0f)
        o.setStep(2, (q + std::max(hz.left, 0.0f)) * k);
    else
        chase(o, 2, 0, inverseRate);
    // With no shift on either side, lane 2 has just been set to chase lane 0: once the two mixings
    // share a phase, the second undoes the first.
    if (hz.left != hz.right) {
        o.setStep(1, (q - std::min(hz.right, 0.0f)) * k);
        o.setStep(3, (q + std::max(hz.right, 0.0f)) * k);
        return;
    }
    chase(o, 1, 0, inverseRate);
    chase(o, 3, 2, inverseRate);
}

Pair FrequencyShifter::tick(const Pair &x) noexcept
{
    oscillator.rotate();
    const V in = pairTwice(x);
    const V a = first.tick(in * oscillator.re);
    const V b = second.tick(in * oscillator.im);
    // Adding the two products keeps the wanted sideband and cancels its mirror image.
    return firstPair((b * lanes::secondTwice(oscillator.im) + lanes::secondTwice(oscillator.re) * a) * gain);
}

} // namespace kelmara::blocks::shifter
