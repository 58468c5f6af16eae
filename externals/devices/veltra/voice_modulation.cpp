/*
 * Each kernel works from three views of the same sources: raw, centred for offsets, and unipolar
 * for gains. Additive targets sum source times amount over the matrix slots, while gain targets
 * multiply one gain law per slot. The flags that choose a kernel come from the settings and the
 * slot targets, so a change to either takes effect only after updateTickFunction.
 */
#include "externals/devices/veltra/voice_modulation.h"

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::veltra {

namespace {

/// A gain target's law on x in [0, 1]: depth |a|, inverted for a negative a.
Vec4 gainLaw(const Vec4 &x, const Vec4 &a) noexcept
{
    // The gain runs between 1 - |a| and 1, and an amount of 0 gives 1. For x = 0.5 and a = 0.25 it
    // is 0.875; for x = 1 and a = -1 it is 0.
    const Vec4 depth = abs4(a);
    return pick(a > 0.0f, x, 1.0f - x) * depth + (1.0f - depth);
}

} // namespace

void VeltraVoiceModulation::initTickerTable()
{
    // Eight groups of 256 cover all 2048 flag combinations, and they are filled before one is
    // selected.
    fillKernels<false, false, false>();
    fillKernels<false, false, true>();
    fillKernels<false, true, false>();
    fillKernels<false, true, true>();
    fillKernels<true, false, false>();
    fillKernels<true, false, true>();
    fillKernels<true, true, false>();
    fillKernels<true, true, true>();
    updateTickFunction();
}

void VeltraVoiceModulation::prepareSources(const ModulationSourceValues &sources) noexcept
{
    using S = ModulationSources;
    rawSources = sources;
    centredSources = sources;
    centredSources[S::Velocity] = sources[S::Velocity] - 0.503937006f;
    unipolarSources = sources;
    // The two envelope shapes pass through unscaled; for the others -1 becomes 0 and 0 becomes
    // 0.5.
    if (state.lfo.shape != LfoShapes::LinearEnvelope && state.lfo.shape != LfoShapes::ExponentialEnvelope)
        unipolarSources[S::Lfo] = (sources[S::Lfo] + 1.0f) * 0.5f;
}

Vec4 VeltraVoiceModulation::matrixSum(const ModulationSourceValues &from, ModMatrixModulationTarget target) const noexcept
{
    Vec4 sum(0.0f);
    for (const auto &slot : state.modulationMatrix)
        if (slot.target == target)
            sum += from[slot.source] * slot.amount;
    return sum;
}

Vec4 VeltraVoiceModulation::matrixGain(ModMatrixModulationTarget target) const noexcept
{
    Vec4 gain(1.0f);
    for (const auto &slot : state.modulationMatrix)
        if (slot.target == target)
            gain *= gainLaw(unipolarSources[slot.source], slot.amount);
    return gain;
}

void VeltraVoiceModulation::updateFixedOutputs() noexcept
{
    using S = ModulationSources;
    using T = ModMatrixModulationTarget;
    oscillator1Shape = rawSources[state.oscillator1ShapeModSource] * state.oscillator1ShapeModAmount +
                       matrixSum(centredSources, T::Oscillator1Shape);
    const auto f0 = state.filterModSources[0];
    const auto f1 = state.filterModSources[1];
    // Contributions add up in the exponent, ten octaves per unit: a sum of 0.1 doubles the cutoff.
    lowPassRatio = dsp::fastExp2(10.0f * (centredSources[f1] * state.filterModAmounts[1] +
                                          centredSources[f0] * state.filterModAmounts[0] +
                                          matrixSum(centredSources, T::LowPassFrequency)));
    const Vec4 &v2v = state.global.velocityToVolume;
    // v2v fades in the velocity's effect: at 0.5 a velocity of 0.6 gives a factor of 0.8.
    mainVolume = rawSources[S::Envelope1] * (rawSources[S::Velocity] * v2v + (1.0f - v2v)) * matrixGain(T::MainVolume);
}

std::size_t VeltraVoiceModulation::kernelIndex() const noexcept
{
    const auto targets = [this](ModMatrixModulationTarget t) {
        for (const auto &slot : state.modulationMatrix)
            if (slot.target == t)
                return true;
        return false;
    };
    using T = ModMatrixModulationTarget;
    // The argument order must match the template flags of tickInternal. A slot counts by its
    // target alone, even with an amount of 0.
    return KernelSwitcher::indexOf(state.global.envelope2Cycling, state.cyclingEnvelope.modeFlag, state.lfo.modeFlag,
                                   targets(T::Oscillator1Gain), targets(T::Oscillator2Gain), targets(T::NoiseGain),
                                   targets(T::Oscillator2Detune), targets(T::HighPassFrequency), targets(T::LfoRate),
                                   targets(T::CyclingEnvelopeRate), targets(T::LowPassResonance));
}

void VeltraVoiceModulation::updateTickFunction() { kernelSwitcher.select(kernelIndex()); }

} // namespace kelmara::blocks::veltra
