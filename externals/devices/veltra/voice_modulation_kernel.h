#pragma once

// The modulation kernels' definition: included only by the files that
// instantiate them.

#include "externals/devices/veltra/voice_modulation.h"
#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::veltra {

namespace detail {

/// A gain target's law on x in [0, 1]: depth |a|, inverted for a negative a.
inline Vec4 gainLaw(const Vec4 &x, const Vec4 &a) noexcept
{
    const Vec4 depth = abs4(a);
    return pick(a > 0.0f, x, 1.0f - x) * depth + (1.0f - depth);
}

} // namespace detail

template <bool Envelope2Cycling, bool CyclingFollowsPitch, bool LfoFollowsPitch, bool Osc1Gain, bool Osc2Gain,
          bool NoiseGain, bool Osc2Detune, bool HighPass, bool LfoRate, bool CyclingRate, bool Resonance>
void VeltraVoiceModulation::tickInternal(const ModulationSourceValues &sources)
{
    using S = ModulationSources;
    using T = ModMatrixModulationTarget;
    const auto &matrix = state.modulationMatrix;

    rawSources = sources;
    centredSources = sources;
    centredSources[S::Velocity] = sources[S::Velocity] - 0.503937006f;
    unipolarSources = sources;
    if (state.lfo.shape != LfoShapes::LinearEnvelope && state.lfo.shape != LfoShapes::ExponentialEnvelope)
        unipolarSources[S::Lfo] = (sources[S::Lfo] + 1.0f) * 0.5f;

    // Sum of source * amount over the slots aimed at target.
    const auto matrixSum = [&matrix](const ModulationSourceValues &from, T target) {
        Vec4 sum(0.0f);
        for (const auto &slot : matrix)
            if (slot.target == target)
                sum += from[slot.source] * slot.amount;
        return sum;
    };
    const auto matrixGain = [this, &matrix](T target) {
        Vec4 gain(1.0f);
        for (const auto &slot : matrix)
            if (slot.target == target)
                gain *= detail::gainLaw(unipolarSources[slot.source], slot.amount);
        return gain;
    };

    // Pitch-following modulators move the phase, not the pitch.
    constexpr bool cyclingToPhase = Envelope2Cycling && CyclingFollowsPitch;
    static constexpr std::array<float, 8> scale = {4.0f, cyclingToPhase ? 0.0f : 4.0f, LfoFollowsPitch ? 0.0f : 2.0f,
                                                   10.0f, 4.0f, 2.0f, 2.0f, 2.0f};
    const auto s0 = state.oscillatorsModSources[0];
    const auto s1 = state.oscillatorsModSources[1];
    const Vec4 &a0 = state.oscillatorsModAmounts[0];
    const Vec4 &a1 = state.oscillatorsModAmounts[1];
    pitchRatio = dsp::fastExp2(centredSources[s1] * a1 * scale[static_cast<std::size_t>(s1)] +
                               centredSources[s0] * a0 * scale[static_cast<std::size_t>(s0)]);

    Vec4 phase(0.0f);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto source = state.oscillatorsModSources[i];
        if constexpr (LfoFollowsPitch)
            if (source == S::Lfo)
                phase += centredSources[S::Lfo] * state.oscillatorsModAmounts[i];
        if constexpr (cyclingToPhase)
            if (source == S::Envelope2)
                phase += (2.0f * (centredSources[S::Envelope2] - 0.5f)) * state.oscillatorsModAmounts[i];
    }
    phaseModulation = phase;

    oscillator1Gain = Osc1Gain ? matrixGain(T::Oscillator1Gain) : Vec4(1.0f);
    oscillator2Gain = Osc2Gain ? matrixGain(T::Oscillator2Gain) : Vec4(1.0f);
    noiseGain = NoiseGain ? matrixGain(T::NoiseGain) : Vec4(1.0f);

    oscillator1Shape = rawSources[state.oscillator1ShapeModSource] * state.oscillator1ShapeModAmount +
                       matrixSum(centredSources, T::Oscillator1Shape);
    oscillator2DetuneRatio = Osc2Detune ? dsp::fastExp2(matrixSum(rawSources, T::Oscillator2Detune)) : Vec4(1.0f);

    const auto f0 = state.filterModSources[0];
    const auto f1 = state.filterModSources[1];
    lowPassRatio = dsp::fastExp2(10.0f * (centredSources[f1] * state.filterModAmounts[1] +
                                          centredSources[f0] * state.filterModAmounts[0] +
                                          matrixSum(centredSources, T::LowPassFrequency)));
    resonanceOffset = Resonance ? matrixSum(centredSources, T::LowPassResonance) : Vec4(0.0f);
    highPassRatio = HighPass ? dsp::fastExp2(10.0f * matrixSum(centredSources, T::HighPassFrequency)) : Vec4(1.0f);

    const Vec4 &v2v = state.global.velocityToVolume;
    mainVolume = rawSources[S::Envelope1] * (rawSources[S::Velocity] * v2v + (1.0f - v2v)) * matrixGain(T::MainVolume);

    lfoRateRatio = LfoRate ? dsp::fastExp2(4.0f * matrixSum(rawSources, T::LfoRate)) : Vec4(1.0f);
    cyclingEnvelopeRateRatio =
        CyclingRate ? dsp::fastExp2(4.0f * matrixSum(rawSources, T::CyclingEnvelopeRate)) : Vec4(1.0f);
}

} // namespace kelmara::blocks::veltra

// The 256 kernels below three given leading flags.
#define VELTRA_KERNEL0(...)                                                                                          \
    template void kelmara::blocks::veltra::VeltraVoiceModulation::tickInternal<__VA_ARGS__>(                         \
        const kelmara::blocks::veltra::ModulationSourceValues &);
#define VELTRA_KERNEL1(...) VELTRA_KERNEL0(__VA_ARGS__, false) VELTRA_KERNEL0(__VA_ARGS__, true)
#define VELTRA_KERNEL2(...) VELTRA_KERNEL1(__VA_ARGS__, false) VELTRA_KERNEL1(__VA_ARGS__, true)
#define VELTRA_KERNEL3(...) VELTRA_KERNEL2(__VA_ARGS__, false) VELTRA_KERNEL2(__VA_ARGS__, true)
#define VELTRA_KERNEL4(...) VELTRA_KERNEL3(__VA_ARGS__, false) VELTRA_KERNEL3(__VA_ARGS__, true)
#define VELTRA_KERNEL5(...) VELTRA_KERNEL4(__VA_ARGS__, false) VELTRA_KERNEL4(__VA_ARGS__, true)
#define VELTRA_KERNEL6(...) VELTRA_KERNEL5(__VA_ARGS__, false) VELTRA_KERNEL5(__VA_ARGS__, true)
#define VELTRA_KERNEL7(...) VELTRA_KERNEL6(__VA_ARGS__, false) VELTRA_KERNEL6(__VA_ARGS__, true)
#define VELTRA_KERNEL_INSTANCES(A, B, C) VELTRA_KERNEL7(A, B, C, false) VELTRA_KERNEL7(A, B, C, true)
