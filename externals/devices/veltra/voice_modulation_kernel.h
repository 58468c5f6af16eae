/*
 * Turns the voice's modulation sources into per-lane outputs: a pitch ratio, a phase offset,
 * gains, rate ratios and filter offsets. The template flags drop unused routes at compile time,
 * and a dropped route yields its neutral value, 1 for a ratio or gain and 0 for an offset. Sources
 * are prepared first, since the outputs are computed from them, and the fixed outputs are updated
 * last. A separate filler binds the instantiations to a table, so a tick can run a kernel without
 * testing the route flags.
 */
#pragma once

// The modulation kernels' definition: included only by the files that fill
// the kernel table.

#include "externals/devices/veltra/voice_modulation.h"
#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::veltra {

// Envelope2Cycling and CyclingFollowsPitch matter here only when both are set; either one alone
// gives the same outputs as neither.
template <bool Envelope2Cycling, bool CyclingFollowsPitch, bool LfoFollowsPitch, bool Osc1Gain, bool Osc2Gain,
          bool NoiseGain, bool Osc2Detune, bool HighPass, bool LfoRate, bool CyclingRate, bool Resonance>
void VeltraVoiceModulation::tickInternal(const ModulationSourceValues &sources)
{
    using S = ModulationSources;
    using T = ModMatrixModulationTarget;
    prepareSources(sources);

    // Pitch-following modulators move the phase, not the pitch.
    constexpr bool cyclingToPhase = Envelope2Cycling && CyclingFollowsPitch;
    // Octaves at full amount, indexed by source number. A source that moves the phase gets 0 here,
    // so it is not counted in the pitch as well.
    static constexpr std::array<float, 8> scale = {4.0f, cyclingToPhase ? 0.0f : 4.0f, LfoFollowsPitch ? 0.0f : 2.0f,
                                                   10.0f, 4.0f, 2.0f, 2.0f, 2.0f};
    const auto s0 = state.oscillatorsModSources[0];
    const auto s1 = state.oscillatorsModSources[1];
    const Vec4 &a0 = state.oscillatorsModAmounts[0];
    const Vec4 &a1 = state.oscillatorsModAmounts[1];
    // Exponents add, so the two slots multiply as ratios: a source at 1 with amount 0.5 and scale
    // 2 gives exponent 1, an octave up.
    pitchRatio = dsp::fastExp2(centredSources[s1] * a1 * scale[static_cast<std::size_t>(s1)] +
                               centredSources[s0] * a0 * scale[static_cast<std::size_t>(s0)]);

    Vec4 phase(0.0f);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto source = state.oscillatorsModSources[i];
        if constexpr (LfoFollowsPitch)
            if (source == S::Lfo)
                phase += centredSources[S::Lfo] * state.oscillatorsModAmounts[i];
        // Maps the envelope from 0..1 to -1..1, so 0.75 becomes 0.5 and the midpoint leaves the
        // phase alone.
        if constexpr (cyclingToPhase)
            if (source == S::Envelope2)
                phase += (2.0f * (centredSources[S::Envelope2] - 0.5f)) * state.oscillatorsModAmounts[i];
    }
    phaseModulation = phase;

    oscillator1Gain = Osc1Gain ? matrixGain(T::Oscillator1Gain) : Vec4(1.0f);
    oscillator2Gain = Osc2Gain ? matrixGain(T::Oscillator2Gain) : Vec4(1.0f);
    noiseGain = NoiseGain ? matrixGain(T::NoiseGain) : Vec4(1.0f);
    oscillator2DetuneRatio = Osc2Detune ? dsp::fastExp2(matrixSum(rawSources, T::Oscillator2Detune)) : Vec4(1.0f);
    resonanceOffset = Resonance ? matrixSum(centredSources, T::LowPassResonance) : Vec4(0.0f);
    // A matrix sum of 0.1 is one octave, doubling the frequency.
    highPassRatio = HighPass ? dsp::fastExp2(10.0f * matrixSum(centredSources, T::HighPassFrequency)) : Vec4(1.0f);
    lfoRateRatio = LfoRate ? dsp::fastExp2(4.0f * matrixSum(rawSources, T::LfoRate)) : Vec4(1.0f);
    cyclingEnvelopeRateRatio =
        CyclingRate ? dsp::fastExp2(4.0f * matrixSum(rawSources, T::CyclingEnvelopeRate)) : Vec4(1.0f);
    updateFixedOutputs();
}

template <bool Envelope2Cycling, bool CyclingFollowsPitch, bool LfoFollowsPitch>
void VeltraVoiceModulation::fillKernels()
{
    // The three leading flags are fixed by the caller; the eight bools listed here are enumerated,
    // giving 2^8 kernels.
    detail::PackEnumerator<KernelSwitcher, VeltraVoiceModulation, bool, bool, bool, bool, bool, bool, bool,
                           bool>::template expand<Envelope2Cycling, CyclingFollowsPitch, LfoFollowsPitch>(kernelSwitcher,
                                                                                                          this);
}

} // namespace kelmara::blocks::veltra

// The 256 kernels under three leading flags, bound into the table there.
#define VELTRA_KERNEL_INSTANCES(A, B, C) template void kelmara::blocks::veltra::VeltraVoiceModulation::fillKernels<A, B, C>();
