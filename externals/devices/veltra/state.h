/*
 * Keeps the settings of one synthesizer in plain fields, with derived values stored beside the
 * inputs they come from. Scalars given to a Vec4 field fill its four lanes, so the voices of a
 * block start from the same setting. State hands its sample rate down to the sub-records that need
 * it, and their setters use that copy. Nothing here locks, so the caller must keep setter calls
 * from overlapping the per-sample reads.
 */
#pragma once

// The synthesizer's shared settings record: the block's setters write it
// and every voice reads it each sample. The sub-records' setters convert
// units once per change, so per-sample code only multiplies and adds.

#include <array>
#include <cstdint>
#include <random>

#include "externals/devices/veltra/types.h"
#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::veltra {

/// The per-sample factor r of a one-pole decay falling to -60 dB after t seconds.
float decayFactor(float seconds, float sampleRate) noexcept;

// The setters keep ratio equal to the product of the two factors; a direct write to either factor
// leaves ratio stale. One octave down and 12 semitones of detune give 0.5 * 2 = 1.
struct OscillatorStateBase {
    OscillatorTypes type = OscillatorTypes::Saw;
    Vec4 ratio{1.0f}; // octaveRatio * detuneRatio
    Vec4 octaveRatio{1.0f};
    Vec4 detuneRatio{1.0f};

    void setType(OscillatorTypes t) noexcept { type = t; }
    void setOctave(int octaves) noexcept;
    void setDetune(float semitones) noexcept;
};

// Only oscillator 1 has a shape; State uses the plain base for oscillator 2.
struct Oscillator1State : OscillatorStateBase {
    Vec4 shape{0.5f};
    void setShape(float s) noexcept { shape = s; }
};

// Values are stored as given, with no conversion or range check, so a frequency must already be in
// a range the filter can take.
struct FilterState {
    FilterTypes type = FilterTypes::SallenKey;
    float tracking = 0.0f;
    Vec4 lpFrequency{1000.0f};
    Vec4 lpResonance{0.0f};
    Vec4 hpFrequency{20.0f};

    void setLpFrequency(float hz) noexcept { lpFrequency = hz; }
    void setLpResonance(float r) noexcept { lpResonance = r; }
    void setHpFrequency(float hz) noexcept { hpFrequency = hz; }
    void setTracking(float t) noexcept { tracking = t; }
};

// Coefficients start at 0, which for a one-pole step means no movement, so the time setters have
// to run before the envelope is used. They convert with the current sampleRate and do not rerun if
// it changes.
struct EnvelopeState {
    float sampleRate;
    Vec4 attackIncrement{0.0f};
    Vec4 attackSamples{0.0f};
    // One minus decayFactor, the share of the remaining distance covered per sample: about 0.00144
    // for 0.1 s at 48000 Hz.
    Vec4 decayCoefficient{0.0f};
    Vec4 releaseCoefficient{0.0f};
    Vec4 sustainLevel{0.0f};

    explicit EnvelopeState(float rate) noexcept : sampleRate(rate) {}
    void setAttackTime(float seconds) noexcept;
    void setDecayTime(float seconds) noexcept;
    void setSustainLevel(float level) noexcept { sustainLevel = level; }
    void setReleaseTime(float seconds) noexcept;
};

struct LfoStateBase {
    bool modeFlag = false; // the rate follows the pitch (rate mode 2)
    std::uint8_t rateMode = 0; // 0: a frequency in Hz, the only mode any setter gives
    float sampleRate;
    float speed = 1.0f;
    float rateValue1 = 1.0f;
    float rateValue2 = 1.0f;
    // Cycles per sample. The constructor's 1 / rate agrees with the default speed of 1 Hz, and 2
    // Hz at 48000 Hz gives about 0.0000417.
    Vec4 phaseIncrement;
    Vec4 ratio{1.0f};

    explicit LfoStateBase(float rate) noexcept : sampleRate(rate), phaseIncrement(1.0f / rate) {}
    void setSpeedForFrequencyMode(float hz) noexcept;
};

struct LfoState : LfoStateBase {
    bool retrigger = false;
    LfoShapes shape = LfoShapes::Sine;
    Vec4 amount{0.0f};

    using LfoStateBase::LfoStateBase;
    void setShape(LfoShapes s) noexcept { shape = s; }
    void setAmount(float a) noexcept { amount = a; }
    void enableRetrigger(bool on) noexcept { retrigger = on; }
};

// Has its own speed and phase increment, so changing the LFO's rate leaves this one alone.
struct CyclingEnvelopeState : LfoStateBase {
    Vec4 midPoint{0.5f};
    Vec4 hold{0.0f};

    using LfoStateBase::LfoStateBase;
    void setMidPoint(float m) noexcept { midPoint = m; }
    void setHold(float h) noexcept { hold = h; }
};

// Oscillator gains and on flags are kept apart, so switching an oscillator off does not lose its
// gain. Veltra derives the clipping threshold from these fields, so oscillator changes should go
// through its setters, which refresh it.
struct MixerState {
    float sampleRate;
    // The gain as requested, kept while noise is off so that enableNoise(true) can restore it.
    float noiseGainSetting = 0.0f;
    float noiseScale;
    bool oscillator1On = true;
    bool oscillator2On = true;
    bool noiseOn = true;
    SourceRouting oscillator1Routing = SourceRouting::ThroughFilter;
    SourceRouting oscillator2Routing = SourceRouting::ThroughFilter;
    SourceRouting noiseRouting = SourceRouting::ThroughFilter;
    Vec4 oscillator1Gain{0.0f};
    Vec4 oscillator2Gain{0.0f};
    // The setting after the on flag, floor and noiseScale are applied. It stays 0 until
    // enableNoise or setNoiseGain first runs.
    Vec4 noiseGain{0.0f};

    explicit MixerState(float rate) noexcept;
    void enableOscillator1(bool on) noexcept { oscillator1On = on; }
    void enableOscillator2(bool on) noexcept { oscillator2On = on; }
    void enableNoise(bool on) noexcept;
    void setOscillator1Gain(float g) noexcept { oscillator1Gain = g; }
    void setOscillator2Gain(float g) noexcept { oscillator2Gain = g; }
    void setNoiseGain(float g) noexcept;
    void setOscillator1Routing(SourceRouting r) noexcept { oscillator1Routing = r; }
    void setOscillator2Routing(SourceRouting r) noexcept { oscillator2Routing = r; }
    void setNoiseRouting(SourceRouting r) noexcept { noiseRouting = r; }

  private:
    // Must follow every change to noiseOn or noiseGainSetting, because noiseGain is not computed
    // on reading.
    void updateNoiseGain() noexcept;
};

/// The random source of the voices' random tuning: seeded once from the
/// system's random device; reset replays the same sequence.
struct RandomState {
    // Kept because the engine cannot give its seed back, and reset needs it to start the sequence
    // again.
    std::uint32_t seed = 0;
    std::mt19937 engine;
    std::uniform_real_distribution<double> distribution;

    RandomState();
    void reset();
    /// Four draws, lane 0 first, each 2 (u - 0.5) for u in [0, 1).
    Vec4 tick();
};

struct GlobalState {
    bool envelope2Cycling = false;
    bool oscillatorPhaseReset = false;
    bool legato = false;
    bool glideEnabled = false;
    bool notePitchBend = true;
    float sampleRate;
    float outputGain = 1.0f;
    // In octaves, so it can be used as a power-of-two exponent: the default is 5 semitones, and
    // setPitchBendRange(12) stores 1.
    float pitchBendRange = 5.0f / 12.0f;
    float randomTuningDepth = 0.0f;
    float glideCoefficientSetting = 1.0f;
    // Written by Veltra::updateClippingThreshold; the default of 1 holds until an oscillator gain
    // or on flag is first set there, after which it lies between 0.27 and 0.34.
    Vec4 postFilterClippingThreshold{1.0f};
    // The coefficient in force: the stored setting while glide is on, or 1 while it is off, which
    // for a one-pole step means reaching the target at once.
    Vec4 glideCoefficient{1.0f};
    Vec4 velocityToVolume{0.0f};
    Vec4 modWheel{0.0f};
    Vec4 transposeRatio{1.0f};

    explicit GlobalState(float rate) noexcept : sampleRate(rate) {}
    void setEnvelope2Mode(Envelope2Modes mode) noexcept { envelope2Cycling = mode == Envelope2Modes::Cycling; }
    void enableOscillatorPhaseReset(bool on) noexcept { oscillatorPhaseReset = on; }
    void enableLegato(bool on) noexcept { legato = on; }
    void enableNotePitchBend(bool on) noexcept { notePitchBend = on; }
    void setOutputGain(float g) noexcept { outputGain = g; }
    void setPitchBendRange(float semitones) noexcept { pitchBendRange = semitones / 12.0f; }
    void setVeltraDepth(float depth) noexcept { randomTuningDepth = depth; }
    void setGlideTime(float seconds) noexcept;
    void enableGlide(bool on) noexcept;
    void setVelocityToVolume(float amount) noexcept { velocityToVolume = amount; }
    /// value is 0 to 1 (a controller value / 127).
    void setModWheelValue(float value) noexcept { modWheel = value; }
    // A frequency ratio: 12 semitones give about 2 and -12 about 0.5.
    void setTranspose(int semitones) noexcept { transposeRatio = dsp::fastExp2(static_cast<float>(semitones) / 12.0f); }
    void setPostFilterClippingThreshold(float t) noexcept { postFilterClippingThreshold = t; }
};

// Source and amount can change freely, but a new target also needs the voices' modulation routine
// selected again, as Veltra::setModulationMatrixTarget does.
struct ModulationSlot {
    ModulationSources source = ModulationSources::Envelope1;
    ModMatrixModulationTarget target = ModMatrixModulationTarget::None;
    Vec4 amount{0.0f};
};

// The rate is copied into the envelopes, both LFO-type records, the mixer and the global record,
// so changing sampleRate here alone would not reach them.
struct State {
    float sampleRate;
    Oscillator1State oscillator1;
    OscillatorStateBase oscillator2;
    FilterState filter;
    EnvelopeState envelope1;
    EnvelopeState envelope2;
    LfoState lfo;
    CyclingEnvelopeState cyclingEnvelope;
    MixerState mixer;
    RandomState random;
    GlobalState global;
    ModulationSources oscillator1ShapeModSource = ModulationSources::Lfo;
    Vec4 oscillator1ShapeModAmount{0.0f};
    ModulationSources lfoModSource = ModulationSources::Envelope2;
    Vec4 lfoModAmount{0.0f};
    // Two slots, indexed 0 and 1; the amounts below use the same index. The setters in Veltra do
    // not check it.
    std::array<ModulationSources, 2> oscillatorsModSources{ModulationSources::Envelope1, ModulationSources::Envelope2};
    std::array<Vec4, 2> oscillatorsModAmounts{};
    std::array<ModulationSources, 2> filterModSources{ModulationSources::Envelope1, ModulationSources::Envelope2};
    std::array<Vec4, 2> filterModAmounts{};
    std::array<ModulationSlot, 3> modulationMatrix{};

    explicit State(float rate);
    // The voice manager is built on one particular State, so a copy would hold settings that its
    // voices do not read.
    State(const State &) = delete;
    State &operator=(const State &) = delete;
};

} // namespace kelmara::blocks::veltra
