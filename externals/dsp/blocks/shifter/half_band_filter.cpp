/*
 * Filters two channels at once through two all-pass branches, one in each half of the lanes, whose
 * average is the low-pass output. The base-rate, up-sampling and down-sampling ticks share the
 * section memories but use them differently, so an instance needs a reset before it changes role.
 * The oscillator methods set the steps that rotate applies; the oversampled-pair setter also moves
 * a phasor.
 */
#include "externals/dsp/blocks/shifter/half_band_filter.h"

#include <cmath>

namespace kelmara::blocks::shifter {

ShifterHalfBandFilter::ShifterHalfBandFilter() noexcept
{
    constexpr float first[4] = {0.077115081f, 0.48207062f, 0.79682046f, 0.94125146f};
    constexpr float second[4] = {0.26596853f, 0.66510415f, 0.88410151f, 0.98200542f};
    for (int k = 0; k < 4; ++k)
        sections[k].a = V(first[k], first[k], second[k], second[k]);
}

V ShifterHalfBandFilter::tick(const V &in) noexcept
{
    V x = lanes::firstTwice(in);
    for (Section &s : sections) {
        // Uses the memories of two samples back, so it must come before they move on. A constant
        // input settles to itself: y = x solves the equation.
        const V y = (x - s.y2) * s.a + s.x2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        x = y;
    }
    // The second branch's output one sample back.
    const V out = (x + lanes::secondTwice(previous)) * 0.5f;
    previous = x;
    // Lanes 2 and 3 of out hold the second branch averaged with its own past, so lanes 0 and 1 are
    // copied over them.
    return lanes::firstTwice(out);
}

V ShifterHalfBandFilter::tickUpSample(const V &in) noexcept
{
    V x = lanes::firstTwice(in);
    for (Section &s : sections) {
        // One sample back here is two at the doubled rate, so each branch runs once per input
        // sample. The branches aren't summed: their outputs are the two interleaved phases.
        const V y = (x - s.y1) * s.a + s.x1;
        s.x1 = x;
        s.y1 = y;
        x = y;
    }
    return x;
}

V ShifterHalfBandFilter::tickDownSample(const V &in) noexcept
{
    // The second phase comes from the call before, which gives its branch the one-sample delay at
    // the doubled rate. Here previous holds input, whereas in tick it holds section output.
    V x = lanes::firstOfSecondOf(in, previous);
    previous = in;
    for (Section &s : sections) {
        const V y = (x - s.y1) * s.a + s.x1;
        s.x1 = x;
        s.y1 = y;
        x = y;
    }
    return (lanes::firstTwice(x) + lanes::secondTwice(x)) * 0.5f;
}

void ShifterHalfBandFilter::reset() noexcept
{
    // The coefficients stay; clearing them too would change the filter.
    for (Section &s : sections)
        s.x1 = s.x2 = s.y1 = s.y2 = V(0.0f);
    previous = V(0.0f);
}

void QuadratureOscillator::setFrequencyRadiansOf2XOversampledPair(int index, float w) noexcept
{
    // A base-rate sample spans two oversampled ones, hence 2w. At 48,000 Hz a 1,000 Hz carrier has
    // w = 0.0654 and steps by 0.1309 rad.
    const float c = std::cos(2.0f * w), s = std::sin(2.0f * w);
    for (int lane : {index, index + 2}) {
        cosStep.loadAtIndex(c, lane);
        sinStep.loadAtIndex(s, lane);
    }
    const float cw = std::cos(w), sw = std::sin(w);
    const float r = re[index], i = im[index];
    re.loadAtIndex(r * cw - i * sw, index + 2);
    im.loadAtIndex(r * sw + cw * i, index + 2);
}

void QuadratureOscillator::setStepTurned(int to, int from, float angle) noexcept
{
    const float c = std::cos(angle), s = std::sin(angle);
    // Copied before the writes, so to and from may be the same lane. The products are the
    // angle-sum formulas.
    const float fc = cosStep[from], fs = sinStep[from];
    cosStep.loadAtIndex(fc * c - fs * s, to);
    sinStep.loadAtIndex(fs * c + fc * s, to);
}

void QuadratureOscillator::setStep(int to, float angle) noexcept
{
    // The phasor is left where it is, so a new step causes no phase jump.
    cosStep.loadAtIndex(std::cos(angle), to);
    sinStep.loadAtIndex(std::sin(angle), to);
}

} // namespace kelmara::blocks::shifter
