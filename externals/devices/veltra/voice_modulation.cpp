#include "externals/devices/veltra/voice_modulation.h"

namespace kelmara::blocks::veltra {

void VeltraVoiceModulation::initTickerTable()
{
    kernelSwitcher.fillTable(this);
    updateTickFunction();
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
    return KernelSwitcher::indexOf(state.global.envelope2Cycling, state.cyclingEnvelope.modeFlag, state.lfo.modeFlag,
                                   targets(T::Oscillator1Gain), targets(T::Oscillator2Gain), targets(T::NoiseGain),
                                   targets(T::Oscillator2Detune), targets(T::HighPassFrequency), targets(T::LfoRate),
                                   targets(T::CyclingEnvelopeRate), targets(T::LowPassResonance));
}

void VeltraVoiceModulation::updateTickFunction() { kernelSwitcher.select(kernelIndex()); }

} // namespace kelmara::blocks::veltra
