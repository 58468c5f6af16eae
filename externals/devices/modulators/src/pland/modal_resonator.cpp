/*
 * Drives two modal filter banks, a plate and a membrane, as tuned resonators. The setters store a
 * value and mark what depends on it as out of date; the bank's periodic update then calls
 * frequencyUpdate, which hands the model's mode ratios to updateFrequencies. Resonator passes
 * frequency and decay to both models, whichever type is chosen, so a change of type finds its bank
 * up to date.
 */
#include "externals/devices/modulators/blocks/pland/modal_resonator.h"

#include "externals/dsp/fast_math.h"

#include <cmath>

namespace kelmara::blocks::pland {

// The 32 smallest zeros of J0 to J8 over the first zero of J0.
const std::array<double, 32> modal_resonator_config::kCircularMembraneModes = {
    1.0,                1.5933405056951104, 2.135548786649403,  2.295417267427694,  2.6530664045492154,
    2.917295455117222,  3.155464815408363,  3.5001474903090277, 3.598484673958114,  3.6474511791052775,
    4.058931883331434,  4.131738159726708,  4.2304391279052345, 4.601044534433108,  4.610051645437306,
    4.831885262930599,  4.903280573212369,  5.083567173877822,  5.1307689067016575, 5.412118429982583,
    5.540398509853064,  5.650842376925685,  5.976540221648715,  6.152609171589257,  6.163136731303887,
    6.208732130572547,  6.528612451522298,  6.668996900654446,  6.746213299505838,  6.848991602808509,
    7.070708149038693,  7.325257332462772};

float plateModeRatio(std::size_t i, float x) noexcept
{
    // b stretches one axis from 1 at x = 0 to 10 at x = 1. The divisor is the mode with m = n = 1,
    // so entry 1 has ratio 1; at x = 0 entry 8, with m = n = 2, has ratio 2.
    const float b = 1.0f / (1.0f - 0.9f * x);
    const auto m = static_cast<float>(i % 6);
    const auto n = static_cast<float>(i / 6 + 1);
    return std::sqrt(m * m + n * n * b * b) / std::sqrt(1.0f + b * b);
}

template <ResonatorModel Model> PlandModalResonator<Model>::PlandModalResonator(float rate) : sampleRate(rate), bank(rate, 32)
{
    bank.onUpdate = [this] { frequencyUpdate(); };
}

template <ResonatorModel Model> void PlandModalResonator<Model>::frequencyUpdate() noexcept
{
    // Runs at every bank update, so several setter calls in between cost one recalculation.
    if (!frequenciesDirty)
        return;
    if constexpr (Model == ResonatorModel::Plate) {
        const float x = modelParameter;
        updateFrequencies([x](std::size_t i) { return plateModeRatio(i, x); });
    } else {
        updateFrequencies(
            [](std::size_t i) { return static_cast<float>(modal_resonator_config::kCircularMembraneModes[i]); });
    }
    frequenciesDirty = false;
}

template class PlandModalResonator<ResonatorModel::Plate>;
template class PlandModalResonator<ResonatorModel::Membrane>;

Resonator::Resonator(float rate)
    : plate(std::make_unique<PlandModalResonator<ResonatorModel::Plate>>(rate)),
      membrane(std::make_unique<PlandModalResonator<ResonatorModel::Membrane>>(rate))
{
}

void Resonator::setFrequency(float f) noexcept
{
    frequency = f;
    plate->frequency = membrane->frequency = f;
    plate->frequenciesDirty = membrane->frequenciesDirty = true;
}

void Resonator::setDecay(float d) noexcept
{
    decay = d;
    // Keeps the base of the power above 0. The scale runs from 0.045 to 9, and a decay of 0.5
    // gives about 1.16.
    const float c = d > 0.000001f ? d : 0.000001f;
    const ModalFilterBank::Vec4 q(0.045f + 8.955f * dsp::fastPower(c, 3.0f));
    plate->bank.qScale = membrane->bank.qScale = q;
    plate->bank.coefficientsDirty = membrane->bank.coefficientsDirty = true;
}

void Resonator::setRatio(float x) noexcept
{
    ratio = x;
    plate->modelParameter = x;
    plate->frequenciesDirty = true;
}

void Resonator::setDamping(float x) noexcept
{
    damping = x;
    membrane->modelParameter = x;
    membrane->bank.qBlend = ModalFilterBank::Vec4(x);
    membrane->bank.coefficientsDirty = true;
    membrane->frequenciesDirty = true;
}

void Resonator::setType(int t) noexcept
{
    // Other numbers are ignored and the last type stays.
    if (t == 0 || t == 1)
        type = t;
}

void Resonator::reset() noexcept
{
    plate->bank.reset();
    membrane->bank.reset();
}

} // namespace kelmara::blocks::pland
