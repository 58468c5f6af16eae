/*
 * Runs a bank of resonant band-pass filters, four to a vector, on one input and sums them. At each
 * update the trigger calls onUpdate, which may set new mode frequencies, and then turns changed
 * settings into filter coefficients if coefficientsDirty is set.
 */
#include "externals/devices/modulators/blocks/pland/modal_filter_bank.h"

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::pland {

ModalFilterBank::ModalFilterBank(float rate, std::size_t updatePeriod)
    : sampleRate(rate), coefficientTrigger(updatePeriod)
{
    coefficientTrigger.remaining = 1;
    // The callback keeps this, so the bank must stay at the address where it was built.
    coefficientTrigger.callback = [this] { updateCoefficients(); };
}

void ModalFilterBank::updateCoefficients() noexcept
{
    onUpdate();
    if (!coefficientsDirty)
        return;
    const Vec4 nyquist = sampleRate * 0.5f;
    inputOut = Vec4(0.0f);
    for (std::size_t g = 0; g < kGroups; ++g) {
        Group &group = groups[g];
        const Vec4 f0 = modeFrequencies[g];
        // A mode at 0 or from half the rate up is silent and runs at 1 Hz, stable.
        const auto valid = (f0 > Vec4(0.0f)) & (f0 < nyquist);
        const Vec4 f = dsp::select<float, 4>(valid, f0, Vec4(1.0f));
        group.bandGain = dsp::select<float, 4>(valid, modeGain, Vec4(0.0f));
        // At qBlend 0 q follows the frequency, so modes ring equally long; at 1 it is that of 100
        // Hz for all. With f = 400 and qBlend 0.5 the bracket is 250.
        const Vec4 q = qScale * (f + qBlend * (Vec4(100.0f) - f));
        group.dampingCoefficient = Vec4(1.0f) / q;
        group.tuning = dsp::prewarp(Vec4(6.2831855f) * f / sampleRate);
        group.lowMix = Vec4(0.0f);
        group.bandMix = Vec4(1.0f);
        group.highMix = Vec4(0.0f);
        group.lowOut = group.bandGain * (group.lowMix - group.highMix);
        group.bandOut = group.bandGain * (group.bandMix - group.highMix * group.dampingCoefficient);
        inputOut = inputOut + group.bandGain * group.highMix;
    }
    coefficientsDirty = false;
}

float ModalFilterBank::tick(float x) noexcept
{
    coefficientTrigger.tick();
    const Vec4 in(x);
    Vec4 sum = inputOut * in;
    for (Group &g : groups) {
        const auto y = dsp::stateVariableTick(g.tuning, g.dampingCoefficient, g.state1, g.state2, in);
        sum = sum + g.lowOut * y.lp + g.bandOut * y.bp;
    }
    return sum[0] + sum[1] + sum[2] + sum[3];
}

void ModalFilterBank::reset() noexcept
{
    for (Group &g : groups)
        g.state1 = g.state2 = Vec4(0.0f);
    // Has the coefficients worked out afresh along with the cleared filter states.
    coefficientsDirty = true;
    coefficientTrigger.remaining = 1;
}

} // namespace kelmara::blocks::pland
