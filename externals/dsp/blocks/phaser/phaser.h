#pragma once

// The phaser-flanger block behind the phaser, flanger and doubler objects:
// the modulation, a split at the safe-bass frequency that keeps the low
// band out of the effect, the mode's core (all-pass cascade or modulated
// delay), a warmth stage (low-pass, soft saturation, DC blocker) and a
// linear dry/wet mix, one stereo sample at a time.

#include <cstdint>
#include <utility>

#include "externals/dsp/blocks/phaser/flanger_core.h"
#include "externals/dsp/blocks/phaser/phaser_core.h"
#include "externals/dsp/blocks/phaser/phaser_modulation.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::phaser {

enum class PhaserFlangerMode : std::int32_t { phaser, flanger, doubler };

class Phaser {
  public:
    using Pair = dsp::StereoPair<float>;

    explicit Phaser(float sampleRate);

    Pair tick(const Pair &x) noexcept;

    /// Clears both cores, the warmth filters and the doubler's smoothing;
    /// the mode, the safe-bass split, the LFOs and the envelope run on.
    void reset() noexcept;
    /// Another mode clears as reset does; flanger mode offsets the LFO part by one.
    void setMode(PhaserFlangerMode m) noexcept;
    void setSampleRate(float rate);

    void setAllpassNumber(std::uint64_t n) noexcept { phaserCore.setAllpassNumber(n); }
    void setCenterFrequency(float hz) noexcept { phaserCore.setCenterFrequency(Vec4(hz)); }
    /// Q 2 at 0, 0.5 at 0.5, 0.1 at 1, linear between.
    void setSpread(float s) noexcept;
    void setFeedback(float gain) noexcept
    {
        phaserCore.setFeedback(Vec4(gain));
        flangerCore.setFeedback(Vec4(gain));
    }
    void invertWetSignal(bool on) noexcept
    {
        phaserCore.invertWetSignal(on);
        flangerCore.invertWetSignal(on);
    }
    void setWarmthBlend(float w) noexcept { warmth = Vec4(w); }
    void setSafeBassFrequency(float hz) noexcept { safeBassFrequency = Vec4(hz); }
    void setDryWet(float m) noexcept { mix = Vec4(m); }
    void setFlangerDelayTime(float seconds) noexcept { flangerDelay = Vec4(seconds * sampleRate); }
    void setDoublerDelayTime(float seconds) noexcept { doublerDelay = Vec4(seconds * sampleRate); }

    void setModulationLfoAmount(float a) noexcept { modulation.lfoAmount = a; }
    void setModulationWaveform(StereoLfoWaveform w) noexcept { modulation.setWaveform(w); }
    void setModulationFrequencies(std::pair<float, float> hz) noexcept { modulation.setFrequencies(hz); }
    void setModulationPhaseOffset(float degrees) noexcept { modulation.setPhaseOffset(degrees); }
    void setModulationSpin(bool on) noexcept { modulation.setSpin(on); }
    void setModulationSpinAmount(float a) noexcept { modulation.setSpinAmount(a); }
    void setModulationDutyCycle(float d) noexcept { modulation.setDutyCycle(d); }
    void setModulationLfoBlend(float b) noexcept { modulation.lfoBlend = b; }
    void setModulationEnvelope(bool on) noexcept { modulation.envelopeOn = on; }
    void setModulationEnvelopeAmount(float a) noexcept { modulation.envelopeAmount = a; }
    void setModulationEnvelopeAttack(float seconds) noexcept { modulation.setEnvelopeAttack(seconds); }
    void setModulationEnvelopeRelease(float seconds) noexcept { modulation.setEnvelopeRelease(seconds); }

    PhaserFlangerMode mode() const noexcept { return currentMode; }
    const PhaserCore &allpassCore() const noexcept { return phaserCore; }
    const FlangerCore &delayCore() const noexcept { return flangerCore; }
    const PhaserModulation &modulationSource() const noexcept { return modulation; }

  private:
    PhaserFlangerMode currentMode = PhaserFlangerMode::phaser;
    PhaserCore phaserCore;
    FlangerCore flangerCore;
    PhaserModulation modulation;
    float sampleRate;
    Vec4 warmth = Vec4(0.0f);
    Vec4 warmthCoefficient;
    Vec4 dcCoefficient;
    Vec4 warmthBand = Vec4(0.0f), warmthLow = Vec4(0.0f);
    Vec4 dcState;
    Vec4 flangerDelay = Vec4(4000.0f);
    Vec4 doublerDelay = Vec4(8000.0f);
    Vec4 doublerState = Vec4(0.0f);
    Vec4 doublerCoefficient;
    Vec4 safeBassFrequency = Vec4(100.0f);
    Vec4 safeBassState = Vec4(0.0f);
    Vec4 mix = Vec4(1.0f);
};

} // namespace kelmara::blocks::phaser
