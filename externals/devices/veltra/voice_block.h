#pragma once

// Four synthesizer voices computed together, one per lane: note start,
// pitch and ratio bookkeeping, value ramps, reset and wake-up, and the
// choice of the specialised per-sample routine for the current settings.

#include <array>
#include <cstdint>

#include "externals/devices/veltra/filter.h"
#include "externals/devices/veltra/lfo.h"
#include "externals/devices/veltra/oscillator.h"
#include "externals/devices/veltra/ramped_vector.h"
#include "externals/devices/veltra/state.h"
#include "externals/devices/veltra/voice_modulation.h"
#include "externals/devices/veltra/voice_pitch.h"
#include "externals/dsp/dispatch/ticker_switcher.h"
#include "externals/dsp/midi/note_data.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::veltra {

/// An envelope of four voices; how it moves is calcModulations'.
struct VeltraEnvelope {
    Vec4 level{0.0f};
    Vec4 gate{0.0f};
    Vec4 stage{0.0f}; // 0 release or idle, 1 attack, 2 decay and sustain
    Vec4 attackCounter{0.0f};
    Vec4 attackIncrement{1.0f};
};

class VeltraVoiceBlock {
  public:
    using TickSwitcher =
        TickerSwitcher<Vec4(), OscillatorTypes, OscillatorTypes, FilterTypes, bool, bool, bool>;

    VeltraEnvelope envelope1;
    VeltraEnvelope envelope2;
    Vec4 cyclingEnvelopePhase{0.0f};
    Vec4 cyclingEnvelopeIncrement{0.0f};
    VeltraLfo lfo;
    VeltraOscillator oscillator1;
    VeltraOscillator oscillator2;
    VeltraFilter<true> filter;
    Vec4 sampleRate;
    std::array<Vec4, 2> highPassState{};
    dsp::UniformNoise<Vec4> noise;
    const State &state;
    VoiceState voice;
    Vec4 filterRandomRatio{1.0f};
    Vec4 keyTracking{1.0f};
    Vec4 cutoffRatio{1.0f};
    Vec4 noteGain{1.0f};
    Vec4 gate{0.0f};
    VeltraRampedVector pressure;
    VeltraRampedVector slide;
    VeltraRampedVector velocity;
    Vec4 key{0.0f};
    float globalPressure = 0.0f;
    std::array<std::uint8_t, 4> setImmediately{1, 1, 1, 1};
    unsigned int rampSamples;
    VeltraVoiceModulation modulation;
    TickSwitcher tickSwitcher;
    bool initialised = false;
    // What the last voice sample used.
    Vec4 oscillator1GainValue{1.0f};
    Vec4 oscillator1ShapeValue{0.0f};
    Vec4 oscillator2GainValue{1.0f};
    Vec4 oscillator2RatioValue{0.0f};
    Vec4 noiseGainValue{1.0f};

    explicit VeltraVoiceBlock(const State &s);
    /// A copy calls the original's routines until init runs on it.
    VeltraVoiceBlock(const VeltraVoiceBlock &) = default;

    /// Fills both routine tables bound to this block and selects them; run
    /// once the block sits where it stays.
    void init();
    void updateTickFunction();
    void updateModulationTickFunction();
    /// The voice-routine index the settings give.
    std::size_t tickIndex() const noexcept;

    Vec4 tick() { return tickSwitcher(); }
    /// For a block with no active voice: only the LFO moves.
    Vec4 tickInactive() noexcept;
    Mask4 voiceActivity() const noexcept;
    bool hasActiveVoices() const noexcept { return anyLane(voiceActivity()); }

    void processGateOn(unsigned long lane, const NoteData &note);
    void setVoiceGate(unsigned long lane, bool on) noexcept;
    void clearGates() noexcept { gate = 0.0f; }
    void retriggerEnvelopes(unsigned long lane) noexcept;
    void resetOscillatorPhase(unsigned long lane) noexcept;

    void setRandomDetunes(const Vec4 &t1, const Vec4 &t2, const Vec4 &t3) noexcept;
    void ConsolidateAllDetunes() noexcept;
    void setVoiceModeDetunes(const Vec4 &r) noexcept;
    void setGlobalPitchBendDetune(float r) noexcept;
    void setPerNotePitchBendDetune(unsigned long lane, float r) noexcept;
    void resetPerNotePitchBendDetunes() noexcept;
    void setChannelPressure(unsigned long lane, float p) noexcept;
    void setSlide(unsigned long lane, float s) noexcept;
    void setGlobalPressure(float p) noexcept;

    void reset() noexcept;
    void wakeup() noexcept { filter.wakeup(state.filter.lpResonance); }

    /// One voice sample for one configuration (defined with the instances).
    template <OscillatorTypes Oscillator1, OscillatorTypes Oscillator2, FilterTypes Filter, bool Envelope2Cycling,
              bool CyclingFollowsPitch, bool LfoFollowsPitch>
    Vec4 tickInternal();
    /// The sources of the four voices, the modulation step, and the LFO and
    /// cycling-envelope phase advance.
    template <bool Envelope2Cycling, bool CyclingFollowsPitch, bool LfoFollowsPitch> void calcModulations();

  private:
    void consolidateRatios() noexcept;
};

namespace detail {

/// The curved part of the cycling envelope.
template <typename T> T cyclingEnvelopeQuartic(const T &w) noexcept
{
    static const float kZeroRange = 0.2f;
    static const float kInvScalingFactor = 1.0f / (1.0f - kZeroRange);
    const T x = (w - kZeroRange) * kInvScalingFactor;
    return pick(w >= kZeroRange, (x * x) * (x * x), T(0.0f));
}

/// The cycling envelope at phase p.
Vec4 cyclingEnvelopeOutput(const Vec4 &p, const CyclingEnvelopeState &settings) noexcept;
/// One sample of an envelope for the block's gate.
void envelopeStep(VeltraEnvelope &e, const EnvelopeState &settings, const Vec4 &gate) noexcept;

} // namespace detail

} // namespace kelmara::blocks::veltra
