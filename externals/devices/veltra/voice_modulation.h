#pragma once

// The modulation unit of a voice block: the fixed routings and the three
// matrix slots, turned each sample into thirteen four-lane outputs. One
// kernel per combination of eleven flags, so that targets no slot uses cost
// nothing.

#include <array>

#include "externals/devices/veltra/state.h"
#include "externals/dsp/dispatch/ticker_switcher.h"

namespace kelmara::blocks::veltra {

/// One value per source, in the order of ModulationSources.
struct ModulationSourceValues {
    std::array<Vec4, 8> values{};
    Vec4 &operator[](ModulationSources s) noexcept { return values[static_cast<std::size_t>(s)]; }
    const Vec4 &operator[](ModulationSources s) const noexcept { return values[static_cast<std::size_t>(s)]; }
};

class VeltraVoiceModulation {
  public:
    using KernelSwitcher = TickerSwitcher<void(const ModulationSourceValues &), bool, bool, bool, bool, bool, bool,
                                          bool, bool, bool, bool, bool>;

    const State &state;
    ModulationSourceValues rawSources;
    ModulationSourceValues centredSources;  // velocity - 64/127
    ModulationSourceValues unipolarSources; // the LFO moved to 0 to 1
    KernelSwitcher kernelSwitcher;

    Vec4 pitchRatio{1.0f};
    Vec4 phaseModulation{0.0f};
    Vec4 oscillator1Gain{1.0f};
    Vec4 oscillator2Gain{1.0f};
    Vec4 noiseGain{1.0f};
    Vec4 oscillator1Shape{0.0f};
    Vec4 lowPassRatio{1.0f};
    Vec4 resonanceOffset{0.0f};
    Vec4 highPassRatio{1.0f};
    Vec4 oscillator2DetuneRatio{1.0f};
    Vec4 mainVolume{1.0f};
    Vec4 lfoRateRatio{1.0f};
    Vec4 cyclingEnvelopeRateRatio{1.0f};

    explicit VeltraVoiceModulation(const State &s) noexcept : state(s) {}
    VeltraVoiceModulation(const VeltraVoiceModulation &) = default;

    /// Fills the kernel table bound to this object, then selects.
    void initTickerTable();
    /// Selects the kernel of the current settings.
    void updateTickFunction();
    /// The kernel index the settings give.
    std::size_t kernelIndex() const noexcept;
    void tick(const ModulationSourceValues &sources)
    {
        const ModulationSourceValues copy = sources;
        kernelSwitcher(copy);
    }

    /// One modulation step for the flags (defined with the kernels).
    template <bool Envelope2Cycling, bool CyclingFollowsPitch, bool LfoFollowsPitch, bool Osc1Gain, bool Osc2Gain,
              bool NoiseGain, bool Osc2Detune, bool HighPass, bool LfoRate, bool CyclingRate, bool Resonance>
    void tickInternal(const ModulationSourceValues &sources);
    /// Fills the 256 kernel entries under three leading flags; each group is
    /// filled where its kernels are compiled, so the groups compile in parallel.
    template <bool Envelope2Cycling, bool CyclingFollowsPitch, bool LfoFollowsPitch> void fillKernels();

  private:
    // The parts every kernel shares.
    void prepareSources(const ModulationSourceValues &sources) noexcept;
    /// Source times amount, summed over the slots aimed at target.
    Vec4 matrixSum(const ModulationSourceValues &from, ModMatrixModulationTarget target) const noexcept;
    /// The product of the gain laws of the slots aimed at target.
    Vec4 matrixGain(ModMatrixModulationTarget target) const noexcept;
    /// The outputs every kernel computes: oscillator 1 shape, cutoff, main volume.
    void updateFixedOutputs() noexcept;
};

} // namespace kelmara::blocks::veltra
