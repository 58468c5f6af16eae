/*
 * Runs the control side of four voices at once, one per Vec4 lane. Note, bend and pressure calls
 * write single lanes and rebuild the ratios that depend on them. For each sample calcModulations
 * steps the envelopes, gathers the modulation sources, ticks the modulation and then advances the
 * LFO and cycling phases with the rates just computed. init must fill the tick tables before they
 * are used, and updateTickFunction must follow a change to anything tickIndex reads.
 */
#include "externals/devices/veltra/voice_block.h"

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::veltra {

namespace {

// Just under 0.5, so a phase below 1 ends below 1.5 and a single subtraction wraps it.
constexpr float kMaxStep = 0.49999988f;

/// One phase step clamped to under half a cycle; wraps at 1.
void advancePhase(Vec4 &phase, Vec4 &increment, const Vec4 &step) noexcept
{
    // The caller gets the clamped step back in increment. A phase of 0.8 with a step of 0.4
    // reaches 1.2 and wraps to 0.2.
    increment = clamp4(step, Vec4(-kMaxStep), Vec4(kMaxStep));
    const Vec4 next = phase + increment;
    phase = pick(next >= 1.0f, next - 1.0f, next);
}

} // namespace

namespace detail {

// Blends a triangle, whose peak lies at v, with a quartic curve. With midPoint 0.5 and no hold, v
// is 0.5 and u is 1, so phase 0.25 gives 0.5.
Vec4 cyclingEnvelopeOutput(const Vec4 &p, const CyclingEnvelopeState &settings) noexcept
{
    const Vec4 &m = settings.midPoint;
    const Vec4 &h = settings.hold;
    const Vec4 v = clamp4((m - 0.2f) / 0.6f, Vec4(0.0f), Vec4(1.0f));
    // The picks replace the lanes where v is 0 or 1 and the division has a zero divisor.
    const Vec4 rise = pick(v == 0.0f, Vec4(0.0f), p / v);
    const Vec4 fall = pick(v == 1.0f, Vec4(1.0f), (1.0f - p) / (1.0f - v));
    const Vec4 triangle = pick(p < v, rise, fall);
    const Vec4 w = pick(m < 0.5f, 1.0f - p, p);
    const Vec4 quartic = cyclingEnvelopeQuartic(w);
    // Full triangle for midpoints from 0.2 to 0.8, fading to the pure quartic at 0 and 1.
    const Vec4 u = clamp4(5.0f * dsp::min(m, 1.0f - m), Vec4(0.0f), Vec4(1.0f));
    // Hold shrinks the divisor from 1 to 0.05, and the clamp cuts the enlarged curve into a flat
    // top: at hold 0.5, everything above 0.525 becomes 1.
    return clamp4((u * triangle + (1.0f - u) * quartic) / (0.05f * h + (1.0f - h)), Vec4(0.0f), Vec4(1.0f));
}

// Stage 0 is idle or release, 1 attack, 2 decay and sustain. Masks replace branches because each
// lane may be in a different stage.
void envelopeStep(VeltraEnvelope &e, const EnvelopeState &s, const Vec4 &gate) noexcept
{
    e.gate = gate;
    // A held gate starts an attack only from stage 0, which is why retriggerEnvelopes clears the
    // stage.
    const Mask4 start = (e.stage == 0.0f) & (e.gate == 1.0f);
    e.stage = pick(start, Vec4(1.0f), e.stage);
    e.attackCounter = pick(start, s.attackSamples, e.attackCounter);
    // The climb covers only what is left to 1: from level 0.4, a setting of 0.01 gives 0.006 per
    // sample.
    e.attackIncrement = pick(start, (1.0f - e.level) * s.attackIncrement, e.attackIncrement);
    // Tested before the countdown, so an attack of zero samples goes straight to decay.
    e.stage = pick((e.stage == 1.0f) & (e.attackCounter == 0.0f), Vec4(2.0f), e.stage);
    // Comes after the stage changes, so a closed gate wins over them and releases from any stage.
    e.stage = pick(e.gate == 0.0f, Vec4(0.0f), e.stage);
    e.attackCounter = pick(e.attackCounter > 0.0f, e.attackCounter - 1.0f, Vec4(0.0f));
    const Mask4 attack = e.stage == 1.0f;
    const Mask4 decay = e.stage == 2.0f;
    const Vec4 target = pick(decay, s.sustainLevel, Vec4(0.0f));
    const Vec4 coefficient = pick(attack, Vec4(0.0f), pick(decay, s.decayCoefficient, s.releaseCoefficient));
    const Vec4 step = pick(attack, e.attackIncrement, Vec4(0.0f));
    // Moves a fraction of the remaining distance: from 1 towards 0.5 with coefficient 0.1, the
    // next levels are 0.95 and 0.905.
    e.level = clamp4(e.level + (target - e.level) * coefficient + step, Vec4(0.0f), Vec4(1.0f));
}

} // namespace detail

// Ramps last 20 ms, about 960 samples at 48000 Hz.
VeltraVoiceBlock::VeltraVoiceBlock(const State &s)
    : filter(s.sampleRate), sampleRate(s.sampleRate), state(s),
      rampSamples(static_cast<unsigned int>(s.sampleRate * 0.02f)), modulation(s)
{
}

// Every setting listed here selects a different specialised tick.
std::size_t VeltraVoiceBlock::tickIndex() const noexcept
{
    return TickSwitcher::indexOf(state.oscillator1.type, state.oscillator2.type, state.filter.type,
                                 state.global.envelope2Cycling, state.cyclingEnvelope.modeFlag, state.lfo.modeFlag);
}

void VeltraVoiceBlock::init()
{
    // The table must be filled before an entry can be selected.
    tickSwitcher.fillTable(this);
    tickSwitcher.select(tickIndex());
    modulation.initTickerTable();
    initialised = true;
}

void VeltraVoiceBlock::updateTickFunction()
{
    modulation.updateTickFunction();
    tickSwitcher.select(tickIndex());
}

void VeltraVoiceBlock::updateModulationTickFunction() { modulation.updateTickFunction(); }

// Outputs silence but keeps the LFO phase moving, so it does not stand still between notes. The
// modulation is not ticked here, so lfoRateRatio keeps its last value.
Vec4 VeltraVoiceBlock::tickInactive() noexcept
{
    const Vec4 rate = state.lfo.modeFlag ? state.lfo.ratio * voice.phaseIncrement : state.lfo.phaseIncrement;
    advancePhase(lfo.phase, lfo.increment, rate * modulation.lfoRateRatio);
    return Vec4(0.0f);
}

Mask4 VeltraVoiceBlock::voiceActivity() const noexcept
{
    // The gate covers a note whose envelope has not started, the stage an attack still near zero,
    // and the level the release tail down to 0.001.
    return (envelope1.level > 0.001f) | (envelope1.stage != 0.0f) | (gate != 0.0f);
}

void VeltraVoiceBlock::processGateOn(unsigned long lane, const NoteData &note)
{
    const int l = static_cast<int>(lane);
    const int n = note.note;
    const float f = 440.0f * dsp::fastExp2(static_cast<float>(n - 69) / 12.0f);
    const float s = calcSkewFactor(n, state.global.randomTuningDepth);
    // The tuning skew is added in semitones, so the stored note number can be fractional.
    voice.note.loadAtIndex(static_cast<float>(n) + 12.0f * dsp::fastLog2(s), l);
    voice.targetFrequency.loadAtIndex(f * s, l);
    // With tracking 0.5, a note at 880 Hz gives 1.5; with tracking 0, each note gives 1.
    keyTracking.loadAtIndex(((f * s) / 440.0f - 1.0f) * state.filter.tracking + 1.0f, l);
    gate.loadAtIndex(1.0f, l);
    // Must be read before retriggerEnvelopes clears the stage. A sounding lane ramps to its new
    // velocity; a silent one can jump.
    const bool sounding = envelope1.level[l] > 0.001f || envelope1.stage[l] != 0.0f;
    if (sounding)
        velocity.rampToAtIndex(lane, note.velocity, rampSamples);
    else
        velocity.setValueAtIndex(lane, note.velocity);
    noteGain.loadAtIndex(computeNoteGain(f), l);
    // Octaves from A 440 divided by ten: note 81 gives 0.1.
    key.loadAtIndex(dsp::fastLog2(f / 440.0f) / 10.0f, l);
    if (state.global.oscillatorPhaseReset && !sounding) {
        resetOscillatorPhase(lane);
        filter.resetAtIndex(lane);
        highPassState[0].loadAtIndex(0.0f, l);
        highPassState[1].loadAtIndex(0.0f, l);
    }
    const LfoShapes shape = state.lfo.shape;
    if (shape == LfoShapes::LinearEnvelope || shape == LfoShapes::ExponentialEnvelope || state.lfo.retrigger)
        lfo.resetPhaseAtIndex(shape, lane);
    // With legato a running envelope carries on; an idle one is in stage 0 and starts from the
    // gate alone.
    if (!state.global.legato)
        retriggerEnvelopes(lane);
    cyclingEnvelopePhase.loadAtIndex(0.0f, l);
    // Makes setChannelPressure and setSlide jump instead of ramp for this lane.
    setImmediately[lane] = 1;
    pressure.setValueAtIndex(lane, globalPressure);
    slide.setValueAtIndex(lane, 0.0f);
    voice.noteBendRatio.loadAtIndex(1.0f, l);
    // Last, since it multiplies the key tracking and bend ratio written above.
    ConsolidateAllDetunes();
}

void VeltraVoiceBlock::setVoiceGate(unsigned long lane, bool on) noexcept
{
    gate.loadAtIndex(on ? 1.0f : 0.0f, static_cast<int>(lane));
}

// Leaves the level alone, so the new attack rises from where the sound is.
void VeltraVoiceBlock::retriggerEnvelopes(unsigned long lane) noexcept
{
    const int l = static_cast<int>(lane);
    envelope1.gate.loadAtIndex(0.0f, l);
    envelope1.stage.loadAtIndex(0.0f, l);
    envelope2.gate.loadAtIndex(0.0f, l);
    envelope2.stage.loadAtIndex(0.0f, l);
}

void VeltraVoiceBlock::resetOscillatorPhase(unsigned long lane) noexcept
{
    const int l = static_cast<int>(lane);
    oscillator1.phase.loadAtIndex(0.0f, l);
    oscillator1.phaseOffset.loadAtIndex(0.0f, l);
    oscillator2.phase.loadAtIndex(0.0f, l);
    oscillator2.phaseOffset.loadAtIndex(0.0f, l);
}

// Must follow a write to any of these factors, because the products are stored.
void VeltraVoiceBlock::consolidateRatios() noexcept
{
    voice.bendRatio = voice.noteBendRatio * voice.globalBendRatio;
    voice.oscillator1Ratio = voice.oscillator1RandomRatio * voice.voiceModeRatio;
    voice.oscillator2Ratio = voice.voiceModeRatio * voice.oscillator2RandomRatio;
}

void VeltraVoiceBlock::ConsolidateAllDetunes() noexcept
{
    cutoffRatio = filterRandomRatio * keyTracking;
    consolidateRatios();
}

void VeltraVoiceBlock::setRandomDetunes(const Vec4 &t1, const Vec4 &t2, const Vec4 &t3) noexcept
{
    voice.oscillator1RandomRatio = t1;
    voice.oscillator2RandomRatio = t2;
    filterRandomRatio = t3;
    ConsolidateAllDetunes();
}

void VeltraVoiceBlock::setVoiceModeDetunes(const Vec4 &r) noexcept
{
    voice.voiceModeRatio = r;
    consolidateRatios();
}

void VeltraVoiceBlock::setGlobalPitchBendDetune(float r) noexcept
{
    voice.globalBendRatio = r;
    consolidateRatios();
}

void VeltraVoiceBlock::setPerNotePitchBendDetune(unsigned long lane, float r) noexcept
{
    voice.noteBendRatio.loadAtIndex(r, static_cast<int>(lane));
    consolidateRatios();
}

void VeltraVoiceBlock::resetPerNotePitchBendDetunes() noexcept
{
    voice.noteBendRatio = 1.0f;
    voice.bendRatio = voice.globalBendRatio;
    voice.oscillator1Ratio = voice.oscillator1RandomRatio * voice.voiceModeRatio;
    voice.oscillator2Ratio = voice.voiceModeRatio * voice.oscillator2RandomRatio;
}

void VeltraVoiceBlock::setChannelPressure(unsigned long lane, float p) noexcept
{
    if (setImmediately[lane])
        pressure.setValueAtIndex(lane, p);
    else
        pressure.rampToAtIndex(lane, p, rampSamples);
}

void VeltraVoiceBlock::setSlide(unsigned long lane, float s) noexcept
{
    if (setImmediately[lane])
        slide.setValueAtIndex(lane, s);
    else
        slide.rampToAtIndex(lane, s, rampSamples);
}

// Kept for later notes too: processGateOn starts each lane from globalPressure.
void VeltraVoiceBlock::setGlobalPressure(float p) noexcept
{
    for (unsigned long lane = 0; lane < 4; ++lane)
        pressure.rampToAtIndex(lane, p, rampSamples);
    globalPressure = p;
}

void VeltraVoiceBlock::reset() noexcept
{
    for (VeltraEnvelope *e : {&envelope1, &envelope2}) {
        e->level = 0.0f;
        e->gate = 0.0f;
        e->stage = 0.0f;
    }
    cyclingEnvelopePhase = 0.0f;
    lfo.reset(state.lfo.shape);
    oscillator1.phase = oscillator1.phaseOffset = 0.0f;
    oscillator2.phase = oscillator2.phaseOffset = 0.0f;
    filter.ms2.Warmup(filter.cutoff, filter.resonance);
    highPassState = {};
    gate = 0.0f;
    voice.noteBendRatio = 1.0f;
    oscillator1GainValue = oscillator1ShapeValue = oscillator2GainValue = oscillator2RatioValue = noiseGainValue =
        Vec4(0.0f);
}

// The flags are compile-time copies of three tickIndex inputs, so each version contains only its
// own branch.
template <bool Envelope2Cycling, bool CyclingFollowsPitch, bool LfoFollowsPitch>
void VeltraVoiceBlock::calcModulations()
{
    using S = ModulationSources;
    detail::envelopeStep(envelope1, state.envelope1, gate);
    Vec4 second;
    if constexpr (Envelope2Cycling) {
        envelope2.gate = gate;
        second = detail::cyclingEnvelopeOutput(cyclingEnvelopePhase, state.cyclingEnvelope);
    } else {
        detail::envelopeStep(envelope2, state.envelope2, gate);
        second = envelope2.level;
    }
    // The sources see the ramps before their step.
    const Vec4 vel = velocity.value;
    const Vec4 press = pressure.value;
    const Vec4 sl = slide.value;
    velocity.advance();
    pressure.advance();
    slide.advance();

    ModulationSourceValues sources;
    sources.values = {envelope1.level, second, Vec4(0.0f), key, vel, state.global.modWheel, press, sl};

    const Vec4 r = lfo.calc(state.lfo.shape);
    const Vec4 m = sources[state.lfoModSource];
    const Vec4 &a = state.lfoModAmount;
    const Vec4 x = pick(a > 0.0f, m, 1.0f - m);
    const Vec4 depth = abs4(a);
    // At depth 0 the factor is 1. With source 0.2, an amount of 0.5 gives 0.6, and -0.5 uses the
    // inverted source and gives 0.9.
    sources[S::Lfo] = (x * depth + (1.0f - depth)) * state.lfo.amount * r;

    // Needs the finished LFO value, and must precede the phase steps, which use the rate ratios.
    modulation.tick(sources);

    const Vec4 lfoRate = LfoFollowsPitch ? state.lfo.ratio * voice.phaseIncrement : state.lfo.phaseIncrement;
    advancePhase(lfo.phase, lfo.increment, lfoRate * modulation.lfoRateRatio);
    if constexpr (Envelope2Cycling) {
        const Vec4 rate = CyclingFollowsPitch ? state.cyclingEnvelope.ratio * voice.phaseIncrement
                                              : state.cyclingEnvelope.phaseIncrement;
        advancePhase(cyclingEnvelopePhase, cyclingEnvelopeIncrement, rate * modulation.cyclingEnvelopeRateRatio);
    }
}

// The template body is in this source file, so all eight flag combinations are instantiated here
// for other units to link.
template void VeltraVoiceBlock::calcModulations<false, false, false>();
template void VeltraVoiceBlock::calcModulations<false, false, true>();
template void VeltraVoiceBlock::calcModulations<false, true, false>();
template void VeltraVoiceBlock::calcModulations<false, true, true>();
template void VeltraVoiceBlock::calcModulations<true, false, false>();
template void VeltraVoiceBlock::calcModulations<true, false, true>();
template void VeltraVoiceBlock::calcModulations<true, true, false>();
template void VeltraVoiceBlock::calcModulations<true, true, true>();

} // namespace kelmara::blocks::veltra
