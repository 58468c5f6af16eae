/*
 * Joins the settings record to the voices: setters write into state, the voice manager reads it
 * while rendering, and MIDI goes straight to the manager. Inline setters need no further step
 * here, while those defined in the source file also refresh something derived from the setting.
 * Both members are public, so code that writes state directly has to do that refresh itself. Slot
 * arguments index fixed arrays without a check.
 */
#pragma once

// The synthesizer block: the shared settings, the voice manager, one stereo
// sample per tick, MIDI in, and a setter per setting. The setters convert
// units once per change and re-select the voices' routines where a setting
// picks one; they check nothing (the device filters what it passes).

#include <cstdint>

#include "externals/devices/veltra/state.h"
#include "externals/devices/veltra/voice_manager.h"
#include "externals/dsp/midi/messages.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::veltra {

// Not copyable, because the voice manager is constructed on this object's own state.
class Veltra {
  public:
    explicit Veltra(float sampleRate);
    Veltra(const Veltra &) = delete;
    Veltra &operator=(const Veltra &) = delete;

    // Resets through the voice manager only; no setting is put back to its default here.
    void reset() { voiceManager.reset(); }
    dsp::StereoPair<float> tick()
    {
        const dsp::StereoPair<float> y = voiceManager.tick();
        // The gain is applied after the voices are summed and without smoothing, so a new value
        // takes full effect on the next sample.
        return {y.left * state.global.outputGain, y.right * state.global.outputGain};
    }
    void onMidi(const midi::Message &message) { voiceManager.onMidi(message); }

    // Each oscillator type has its own voice routine, so this is costlier than a plain setting:
    // every voice block selects again.
    void setOscillator1Type(OscillatorTypes t);
    void setOscillator1Octave(int octaves) noexcept { state.oscillator1.setOctave(octaves); }
    void setOscillator1Shape(float s) noexcept { state.oscillator1.setShape(s); }
    // Also moves the clipping threshold, as do the on switch and the same two setters of
    // oscillator 2.
    void setOscillator1Gain(float g) noexcept;
    void enableOscillator1(bool on) noexcept;
    void setOscillator1ShapeModSource(ModulationSources s) noexcept { state.oscillator1ShapeModSource = s; }
    void setOscillator1ShapeModAmount(float a) noexcept { state.oscillator1ShapeModAmount = a; }
    void setOscillator2Type(OscillatorTypes t);
    void setOscillator2Octave(int octaves) noexcept { state.oscillator2.setOctave(octaves); }
    // Combines with the octave by multiplication, so the two may be set in either order.
    void setOscillator2Detune(float semitones) noexcept { state.oscillator2.setDetune(semitones); }
    void setOscillator2Gain(float g) noexcept;
    void enableOscillator2(bool on) noexcept;
    // slot is 0 or 1.
    void setOscillatorsModulationSource(std::size_t slot, ModulationSources s) noexcept
    {
        state.oscillatorsModSources[slot] = s;
    }
    void setOscillatorsModulationAmount(std::size_t slot, float a) noexcept { state.oscillatorsModAmounts[slot] = a; }
    // Leaves the clipping threshold alone, which depends on the oscillators only.
    void setNoiseGain(float g) noexcept { state.mixer.setNoiseGain(g); }
    void enableNoise(bool on) noexcept { state.mixer.enableNoise(on); }
    void setFilterFrequency(float hz) noexcept { state.filter.setLpFrequency(hz); }
    void setFilterResonance(float r) noexcept { state.filter.setLpResonance(r); }
    void setHPFFrequency(float hz) noexcept { state.filter.setHpFrequency(hz); }
    void setFilterTracking(float t) noexcept { state.filter.setTracking(t); }
    // False sends the source around the filter; it does not mute it.
    void routeOscillator1ThroughFilter(bool on) noexcept { state.mixer.setOscillator1Routing(routing(on)); }
    void routeOscillator2ThroughFilter(bool on) noexcept { state.mixer.setOscillator2Routing(routing(on)); }
    void routeNoiseThroughFilter(bool on) noexcept { state.mixer.setNoiseRouting(routing(on)); }
    void setFilterModulationSource(std::size_t slot, ModulationSources s) noexcept { state.filterModSources[slot] = s; }
    void setFilterModulationAmount(std::size_t slot, float a) noexcept { state.filterModAmounts[slot] = a; }
    // Times shorter than one sample, zero included, act as one sample.
    void setEnvelope1AttackTime(float s) noexcept { state.envelope1.setAttackTime(s); }
    // The time is the length of a fall to -60 dB, not a time constant: after 0.1 s a decay set to
    // 0.1 s has 0.001 of its distance left.
    void setEnvelope1DecayTime(float s) noexcept { state.envelope1.setDecayTime(s); }
    void setEnvelope1SustainLevel(float l) noexcept { state.envelope1.setSustainLevel(l); }
    void setEnvelope1ReleaseTime(float s) noexcept { state.envelope1.setReleaseTime(s); }
    void setEnvelope2AttackTime(float s) noexcept { state.envelope2.setAttackTime(s); }
    void setEnvelope2DecayTime(float s) noexcept { state.envelope2.setDecayTime(s); }
    void setEnvelope2SustainLevel(float l) noexcept { state.envelope2.setSustainLevel(l); }
    void setEnvelope2ReleaseTime(float s) noexcept { state.envelope2.setReleaseTime(s); }
    void setLfoShape(LfoShapes s) noexcept { state.lfo.setShape(s); }
    void setLfoSpeedForFrequencyMode(float hz) noexcept { state.lfo.setSpeedForFrequencyMode(hz); }
    void setLfoAmount(float a) noexcept { state.lfo.setAmount(a); }
    void enableLfoRetrigger(bool on) noexcept { state.lfo.enableRetrigger(on); }
    void setCyclingEnvelopeSpeedForFrequencyMode(float hz) noexcept
    {
        state.cyclingEnvelope.setSpeedForFrequencyMode(hz);
    }
    void setCyclingEnvelopeMidPoint(float m) noexcept { state.cyclingEnvelope.setMidPoint(m); }
    void setCyclingEnvelopeHold(float h) noexcept { state.cyclingEnvelope.setHold(h); }
    void setLfoModulationSource(ModulationSources s) noexcept { state.lfoModSource = s; }
    void setLfoModulationAmount(float a) noexcept { state.lfoModAmount = a; }
    // slot is 0 to 2. Unlike a change of target, a change of source does not make the voices
    // select a routine again.
    void setModulationMatrixSource(std::size_t slot, ModulationSources s) noexcept
    {
        state.modulationMatrix[slot].source = s;
    }
    void setModulationMatrixTarget(std::size_t slot, ModMatrixModulationTarget t);
    void setModulationMatrixAmount(std::size_t slot, float a) noexcept { state.modulationMatrix[slot].amount = a; }
    void setGlobalGain(float g) noexcept { state.global.setOutputGain(g); }
    // Switches envelope 2 between one-shot and cycling use, which changes the routine the voice
    // blocks run.
    void setEnvelope2Mode(Envelope2Modes m);
    void enableOscillatorReset(bool on) noexcept { state.global.enableOscillatorPhaseReset(on); }
    void enableLegato(bool on) noexcept { state.global.enableLegato(on); }
    // Goes through the voice manager rather than writing state.global directly like its
    // neighbours, so use this call and not the record's own setter.
    void enableNotePitchBend(bool on) noexcept { voiceManager.enableNotePitchBend(on); }
    // Also resets the voice manager, even when the mode is unchanged.
    void setVoiceMode(VoiceModes m);
    // Applies the count to the handler of the current mode and records it in the manager.
    void setVoiceCount(VoiceCounts c);
    void setStereoVoiceDepth(float d);
    void setMonoVoiceDepth(float d);
    void setUnisonVoiceDepth(float d);
    void setVelocityToVolumeMod(float a) noexcept { state.global.setVelocityToVolume(a); }
    // Takes effect at once only while glide is on; otherwise the time is stored for when it is
    // enabled.
    void setGlideTime(float s) noexcept { state.global.setGlideTime(s); }
    void setGlobalTranspose(int semitones) noexcept { state.global.setTranspose(semitones); }
    void setVeltraDepth(float d);
    void setPitchBendRange(float semitones) noexcept { state.global.setPitchBendRange(semitones); }

    // Must stay declared before voiceManager: members are constructed in declaration order, and
    // the manager is constructed from state.
    State state;
    VoiceManager voiceManager;

  private:
    static SourceRouting routing(bool throughFilter) noexcept
    {
        return throughFilter ? SourceRouting::ThroughFilter : SourceRouting::AroundFilter;
    }
    // Has to run after any change to an oscillator's gain or on flag, since the voices read the
    // stored threshold.
    void updateClippingThreshold() noexcept;
    // Has to run after a change of oscillator type or envelope 2 mode, or the voice blocks would
    // go on with the routine chosen for the old setting.
    void updateTickFunctions();
};

/// The post-filter clipping threshold for the two oscillators' mixer settings.
Vec4 clippingThreshold(const MixerState &mixer) noexcept;

} // namespace kelmara::blocks::veltra
