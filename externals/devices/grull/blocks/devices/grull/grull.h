/*
 * Declares the block that owns all parts of the distortion and ties its controls to them. A
 * modulatable control goes through setTarget, which records the value as the base for modulation
 * and also applies it through the setter table; GrullModulation later calls the same table with
 * modulated values. Switches, types and modes are not targets and go straight to the part
 * concerned. Audio enters through tick, which packs a stereo pair into a four-lane frame for
 * tickInternal. Filter coefficients are kept apart from filter states throughout, so that a state
 * can be cleared without losing a setting.
 */
#pragma once

// The multi-stage distortion block: input gain and tone, three shaper and
// filter stages in one of six routings, a gated band-passed feedback path,
// a bus compressor, output gain and clip, dry/wet; two LFOs, an envelope
// follower and a noise source move any of 36 targets through the setter
// table. Built in place at one rate and never moved: the table's entries
// hold the block's address.

#include <array>
#include <cstdint>

#include "externals/devices/grull/blocks/devices/grull/grull_modulation.h"
#include "externals/devices/grull/blocks/devices/grull/grull_stage.h"
#include "externals/devices/grull/blocks/devices/grull/grull_types.h"
#include "externals/dsp/delay/delay_buffer.h"
#include "externals/dsp/delay/delay_line.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::grull {

/// Tilt shelves around the stages, the tone high-pass and the 5 Hz DC
/// blocker of the input.
struct GrullToneSection {
    struct Tilt {
        float amount = 0.0f, frequency = 200.0f;
        Vec4 lowG{0.0f}, lowA{1.0f}, highG{0.0f}, highA{1.0f};
        Vec4 lowS{0.0f}, highS{0.0f};
        // Two shelves in series, each made by splitting off a one-pole low-pass and scaling one
        // side. The low shelf scales its low part by lowA, then the high shelf splits that result
        // and scales what lies above its low-pass by highA. With both at 1 the input comes back
        // unchanged apart from rounding; with lowA = 2 and highA = 0.5 a steady input settles at
        // twice its level, while the far treble ends near half.
        Vec4 tick(const Vec4 &x) noexcept
        {
            const Vec4 lowLp = dsp::onePoleTick(lowG, lowS, x);
            const Vec4 u = (x - lowLp) + lowA * lowLp;
            const Vec4 highLp = dsp::onePoleTick(highG, highS, u);
            return highLp + highA * (u - highLp);
        }
        // Clears the two filter memories only; amount, frequency and coefficients stay as set.
        void clear() noexcept { lowS = highS = Vec4(0.0f); }
    };

    explicit GrullToneSection(float sampleRate);
    void updateAmount() noexcept;
    Vec4 tick(const Vec4 &x) noexcept;
    void reset() noexcept;

    float sampleRate;
    float amount = 0.0f;
    bool compensation = false;
    Vec4 highpassG{0.0f}, highpassS{0.0f};
    Tilt input, compensate;
    Vec4 dcB0, dcA1, dcX1{0.0f}, dcY1{0.0f};
};

class Grull {
  public:
    using Pair = dsp::StereoPair<float>;

    explicit Grull(float sampleRate);
    // m_modulation holds a reference to a setter table, so a copied block could end up driving the
    // setters of its source. Deleting the copy operations also keeps the compiler from supplying
    // moves.
    Grull(const Grull &) = delete;
    Grull &operator=(const Grull &) = delete;

    Pair tick(const Pair &in) noexcept
    {
        // Left and right travel in lanes 0 and 1; lanes 2 and 3 start at zero and are dropped on
        // return.
        const Vec4 y = tickInternal(Vec4(in.left, in.right, 0.0f, 0.0f));
        return Pair(y[0], y[1]);
    }
    Vec4 tickInternal(const Vec4 &x) noexcept;
    void reset() noexcept;

    // Modulatable setters: the value is the target's own, heard at once.
    void setInputGain(float g) noexcept { setTarget(0, g); }
    void setToneAmount(float a) noexcept { setTarget(1, a); }
    void setToneFrequency(float f) noexcept { setTarget(2, f); }
    void setBlend(float b) noexcept { setTarget(3, b); }
    // Each stage owns seven consecutive targets: stage 0 has 4 to 10, stage 1 has 11 to 17, stage
    // 2 has 18 to 24. The stage must be 0 to 2, since 4 + 7 * 3 = 25 is already the rate of the
    // first LFO.
    void setShaperAmount(float a, int stage) noexcept { setTarget(4 + 7 * stage, a); }
    void setShaperBias(float b, int stage) noexcept { setTarget(5 + 7 * stage, b); }
    void setShaperTrim(float g, int stage) noexcept { setTarget(6 + 7 * stage, g); }
    void setFilterFrequency(float f, int stage) noexcept { setTarget(7 + 7 * stage, f); }
    void setFilterResonance(float r, int stage) noexcept { setTarget(8 + 7 * stage, r); }
    void setFilterMorph(float m, int stage) noexcept { setTarget(9 + 7 * stage, m); }
    void setFilterPeakGain(float p, int stage) noexcept { setTarget(10 + 7 * stage, p); }
    void setLfo1Frequency(float f) noexcept { setTarget(25, f); }
    void setLfo1Morph(float m) noexcept { setTarget(26, m); }
    void setLfo2Frequency(float f) noexcept { setTarget(27, f); }
    void setLfo2Morph(float m) noexcept { setTarget(28, m); }
    void setNoiseFrequency(float f) noexcept { setTarget(29, f); }
    void setFeedbackAmount(float a) noexcept { setTarget(30, a); }
    void setFeedbackDelayTime(float t) noexcept { setTarget(31, t); }
    void setFeedbackFrequency(float f) noexcept { setTarget(32, f); }
    void setFeedbackBandwidth(float w) noexcept { setTarget(33, w); }
    void setOutputGain(float g) noexcept { setTarget(34, g); }
    void setDryWet(float w) noexcept { setTarget(35, w); }

    // The switches and types from here on have no target number, so no modulation amount can reach
    // them.
    void setStageEnabled(bool on, int stage) noexcept { m_stages[index(stage)].enabled = on; }
    void setShaperEnabled(bool on, int stage) noexcept;
    void setFilterEnabled(bool on, int stage) noexcept { m_stages[index(stage)].filterEnabled = on; }
    void setFilterPre(bool on, int stage) noexcept { m_stages[index(stage)].filterPre = on; }
    void setShaperType(ShaperType t, int stage) noexcept;
    void setFilterType(FilterType t, int stage) noexcept { m_stages[index(stage)].filter.setType(t); }
    void setToneColorCompensation(bool on) noexcept;
    void setRouting(Routing r) noexcept;
    void setCrossoverFrequency(float hz, int which) noexcept;
    void setFeedbackInvert(bool on) noexcept;
    void setFeedbackGateEnabled(bool on) noexcept { m_gateEnabled = on; }
    void setCompressorHighpassEnabled(bool on) noexcept { m_compressorHighpass = on; }
    void setFeedbackTimeMode(FeedbackTimeMode m) noexcept { m_modulation.setFeedbackTimeMode(m); }
    void setCompressorAmount(float a) noexcept;
    // RateMode has the single value Free, and FeedbackTimeMode the single value Time, so these
    // setters store the one choice there is.
    void setLfo1RateMode(RateMode m) noexcept { m_modulation.setLfo1RateMode(m); }
    void setLfo2RateMode(RateMode m) noexcept { m_modulation.setLfo2RateMode(m); }
    void setNoiseRateMode(RateMode m) noexcept { m_modulation.setNoiseRateMode(m); }
    // GrullLfo and GrullModulation each store a waveform of their own, so a change has to reach
    // both.
    void setLfo1Waveform(LfoWaveform w) noexcept;
    void setLfo2Waveform(LfoWaveform w) noexcept;
    void setLfo1SmoothingAmount(float a) noexcept { m_lfo1.setSmoothingAmount(a); }
    void setLfo2SmoothingAmount(float a) noexcept { m_lfo2.setSmoothingAmount(a); }
    void setNoiseSmoothingAmount(float a) noexcept { m_noise.setSmoothingAmount(a); }
    void setEnvelopeGain(float g) noexcept { m_envelope.setGain(g); }
    void setEnvelopeThreshold(float t) noexcept { m_envelope.setThreshold(t); }
    void setEnvelopeAttackTime(float t) noexcept { m_envelope.setAttackTime(t); }
    void setEnvelopeReleaseTime(float t) noexcept { m_envelope.setReleaseTime(t); }
    void setEnvelopeFilterFrequency(float f) noexcept { m_envelope.setFilterFrequency(f); }
    void setEnvelopeFilterWidth(float w) noexcept { m_envelope.setFilterWidth(w); }
    void setNoiseType(NoiseType t) noexcept { m_noise.setType(t); }
    // The target numbers are those of the setters above: the trim of stage 1 is 6 + 7 * 1 = 13.
    void setModulationAmount(int target, ModulationSources source, float amount) noexcept
    {
        m_modulation.setModulationAmount(target, source, amount);
    }

    // What the tests read.
    const SetterTable &setterTable() const noexcept { return m_setters; }
    const GrullModulation &modulation() const noexcept { return m_modulation; }
    const GrullStage &stage(int i) const noexcept { return m_stages[index(i)]; }
    const GrullToneSection &tone() const noexcept { return m_tone; }
    const GrullLfo &lfo1() const noexcept { return m_lfo1; }
    const GrullNoise &noise() const noexcept { return m_noise; }
    const GrullEnvelopeFollower &envelope() const noexcept { return m_envelope; }
    float sampleRate() const noexcept { return m_sampleRate; }
    Routing routing() const noexcept { return m_routing; }
    float inputGain() const noexcept { return m_inputGain[0]; }
    float blend() const noexcept { return m_blend[0]; }
    float outputGain() const noexcept { return m_outputGain[0]; }
    float dryWet() const noexcept { return m_dryWet[0]; }
    float feedbackGain() const noexcept { return m_feedbackGain[0]; }
    double feedbackDelay() const noexcept { return m_feedbackDelay; }
    std::uint64_t feedbackSlots() const noexcept { return m_feedbackLine.size(); }
    const BandEdges &feedbackBand() const noexcept { return m_feedbackBand; }
    float gateGain() const noexcept { return m_gateGain; }
    float compressorThreshold() const noexcept { return m_threshold; }
    float compressorInverseRatio() const noexcept { return m_inverseRatio; }
    float compressorAttack() const noexcept { return m_attack; }
    float compressorRelease() const noexcept { return m_release; }
    float crossoverLow() const noexcept { return m_crossLowG[0]; }
    float crossoverHigh() const noexcept { return m_crossHighG[0]; }
    std::size_t dryBufferReserved(int i) const noexcept { return m_dryDelay[index(i)].reserved(); }
    std::size_t dryBufferLength(int i) const noexcept { return m_dryDelay[index(i)].length(); }

  private:
    // Converts to the unsigned index of std::array without a range check. Callers must keep stages
    // within 0 to 2, dry delays within 0 to 1 and targets within 0 to 35.
    static std::size_t index(int i) noexcept { return static_cast<std::size_t>(i); }
    // Both steps are needed. Without the first, the next modulation tick would start again from
    // the old base; without the second, a target that has no modulation would not move, as the
    // tick visits modulated targets only. For a modulated target the value applied here lasts
    // until that tick.
    void setTarget(int target, float value) noexcept
    {
        m_modulation.setUnmodulatedValue(target, value);
        m_setters[index(target)](value);
    }
    // Has to run before the first setTarget, which calls through the table.
    void fillSetterTable();
    void updateLatencyCompensation() noexcept;
    void updateFeedbackDelay() noexcept;
    // A disabled stage yields 0 and not v, which matters wherever one stage feeds the next.
    Vec4 stageTick(int i, const Vec4 &v) noexcept { return m_stages[index(i)].tick(v); }
    Vec4 route(const Vec4 &in, const Vec4 &toned, const Vec4 &feedback) noexcept;
    Vec4 multiband(const Vec4 &in) noexcept;
    Vec4 compress(const Vec4 &w) noexcept;

    float m_sampleRate;
    Vec4 m_inputGain{1.0f};
    GrullToneSection m_tone;
    Routing m_routing = Routing::Single;
    Vec4 m_blend{0.5f};
    // Crossover: five wet sections, two dry all-passes.
    float m_crossover[2] = {200.0f, 1200.0f};
    Vec4 m_crossLowG, m_crossHighG;
    std::array<Vec4, 7> m_crossS1{}, m_crossS2{};
    std::array<Vec4, 2> m_dryS1{}, m_dryS2{};
    std::array<GrullStage, 3> m_stages;
    // Compressor.
    bool m_compressorHighpass = true;
    // The ratio is stored inverted, so 0.1 means 10 to 1. Attack and release have no default here
    // and must be set by the constructor, as must the gate's rise, fall and hold.
    float m_threshold = 0.0f, m_inverseRatio = 0.1f, m_attack, m_release;
    // The side chain's high-pass: its halved coefficient and section gain.
    Vec4 m_compressorHpHalf, m_compressorHpGain, m_compressorS1{0.0f}, m_compressorS2{0.0f}, m_reduction{0.0f};
    // Feedback.
    float m_feedbackTime = 0.0f, m_feedbackAmount = 0.0f, m_feedbackSign = 1.0f;
    // Amount and sign are separate fields, so inverting the feedback need not disturb the
    // modulated amount.
    Vec4 m_feedbackGain{0.0f};
    // Both are kept because BandEdges::set needs the pair whenever either one changes. At 1000 Hz
    // and 8 octaves the factor is 2^4 = 16, which puts the edges at 62.5 Hz and 16000 Hz; at 10
    // octaves the upper edge would be 32000 Hz and is held at 18000 Hz.
    float m_feedbackCentre = 1000.0f, m_feedbackWidth = 8.0f;
    BandEdges m_feedbackBand;
    // Two states for the section at each band edge; sharing a pair between edges would mix two
    // filters.
    Vec4 m_fbS1{0.0f}, m_fbS2{0.0f}, m_fbS3{0.0f}, m_fbS4{0.0f};
    dsp::DelayLine<Vec4, 0> m_feedbackLine;
    std::uint64_t m_feedbackCount = 0;
    // In samples, with a fraction allowed. It starts at one sample, the shortest loop that can be
    // worked out from earlier output alone.
    double m_feedbackDelay = 1.0;
    double m_latencyCorrection = 0.0;
    // Feedback gate.
    bool m_gateEnabled = true;
    float m_gateGain = 0.0f, m_gateRise, m_gateFall;
    // kNoSignal is the largest 64-bit value, so a fresh gate counts as silent for longer than any
    // hold time. One more increment would wrap it to 0 and look like signal just seen, so counting
    // has to stop there.
    std::uint64_t m_gateHold, m_gateCount = kNoSignal;
    // Modulation.
    GrullLfo m_lfo1, m_lfo2;
    GrullEnvelopeFollower m_envelope;
    GrullNoise m_noise;
    GrullModulation m_modulation;
    Vec4 m_outputGain{1.0f}, m_dryWet{1.0f};
    // The Serial path's and the dry path's compensation.
    std::array<dsp::DelayBuffer<Vec4, 0>, 2> m_dryDelay;
    // Members are constructed in declaration order, so this table comes to life after
    // m_modulation. Until the block's constructor has filled it, m_modulation may hold a reference
    // to it but must not call an entry.
    SetterTable m_setters;
};

} // namespace kelmara::blocks::grull
