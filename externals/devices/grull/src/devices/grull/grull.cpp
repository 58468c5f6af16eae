/*
 * Turns input samples into saturated output, one Vec4 at a time. Grull::tickInternal fixes the
 * order: gate, modulation, tone, feedback read, routing through the stages, compression, feedback
 * write, output gain and dry/wet mix. Modulation reaches the audio code through m_setters, a table
 * of functions that write the same members the later steps read. The feedback line carries the
 * compressed signal to later samples. A change of routing or of a shaper switch recomputes the
 * latency, on which both the dry delays and the feedback delay depend.
 */
#include "externals/devices/grull/blocks/devices/grull/grull.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "externals/dsp/aligned_array.h"
#include "externals/dsp/debugging/failed_assertion.h"

namespace kelmara::blocks::grull {

// Ends the program after reporting, so a caller such as route cannot run on without a value to
// return.
void failUnknownValue(const char *file, int line) noexcept
{
    debugging::detail::handleFailedAssertion("false", file, line);
    std::abort();
}

namespace {

// The damping of a second-order Butterworth section, the square root of 2.
const Vec4 kButterworth(1.4142135f);

// The all-pass output of a state-variable section.
Vec4 allpass(const Vec4 &g, Vec4 &s1, Vec4 &s2, const Vec4 &x) noexcept
{
    // The section splits its input into lp + k * bp + hp. Taking k * bp away twice leaves lp - k *
    // bp + hp, which has flat magnitude and only shifts phase.
    return x - Vec4(2.0f) * kButterworth * dsp::stateVariableTick(g, kButterworth, s1, s2, x).bp;
}

// The compressor's side-chain damping.
constexpr float kCompressorDamping = 0.707f;

} // namespace

// ---------------------------------------------------------------- tone

GrullToneSection::GrullToneSection(float fs) : sampleRate(fs)
{
    // Coefficients of the DC blocker in tick, a first-order highpass at 5 Hz. A small g5 puts dcB0
    // just below 1 and dcA1 just above -1, so nearly everything but DC passes.
    const float g5 = warped(5.0f, fs);
    dcB0 = Vec4(2.0f / (g5 + 2.0f));
    dcA1 = Vec4((g5 - 2.0f) / (g5 + 2.0f));
    updateAmount();
}

// Derives both shelf pairs from the amount. With compensation on and amount 0.5, a is -0.5: the
// input shelves lift the lows and cut the highs by 6 dB, and the compensating pair swaps the two
// gains to undo this after the stages. Needs a new call whenever the amount, frequency or
// compensation flag changes.
void GrullToneSection::updateAmount() noexcept
{
    const float a = compensation ? -amount : amount;
    const float a1 = dsp::fastDbToAmp(-12.0f * a), a2 = dsp::fastDbToAmp(12.0f * a);
    const float high = warped(2500.0f, sampleRate);
    input.amount = a;
    input.lowA = Vec4(a1);
    input.lowG = Vec4(warped(input.frequency, sampleRate) / std::sqrt(a1));
    input.highA = Vec4(a2);
    input.highG = Vec4(high * std::sqrt(a2));
    compensate.amount = -a;
    compensate.lowA = Vec4(a2);
    compensate.lowG = Vec4(warped(compensate.frequency, sampleRate) / std::sqrt(a2));
    compensate.highA = Vec4(a1);
    compensate.highG = Vec4(high * std::sqrt(a1));
}

Vec4 GrullToneSection::tick(const Vec4 &x) noexcept
{
    Vec4 u = x;
    // This extra lowpass subtraction thins out the lows only when compensation is off. Its cutoff
    // is 200 Hz times the positive part of the amount, set by the tone setters.
    if (!compensation)
        u = x - dsp::onePoleTick(highpassG, highpassS, x);
    u = input.tick(u);
    // Works on the difference from the previous input, so a constant input fades to zero. The old
    // dcX1 and dcY1 are needed here and are overwritten afterwards.
    const Vec4 t = dcB0 * (u - dcX1) - dcA1 * dcY1;
    dcX1 = u;
    dcY1 = t;
    return t;
}

void GrullToneSection::reset() noexcept
{
    input.clear();
    compensate.clear();
    highpassS = dcX1 = dcY1 = Vec4(0.0f);
}

// ---------------------------------------------------------------- block

Grull::Grull(float fs)
    : m_sampleRate(fs), m_tone(fs), m_stages(dsp::detail::filledArray<GrullStage>(GrullStage(fs), std::make_index_sequence<3>{})),
      m_attack(1.0f - dsp::fastExp(-1.0f / (0.01f * fs))), m_release(1.0f - dsp::fastExp(-1.0f / (0.03f * fs))),
      m_compressorHpHalf(Vec4(warped(250.0f, fs)) * Vec4(0.5f)),
      m_compressorHpGain(dsp::stateVariableGain(m_compressorHpHalf, Vec4(kCompressorDamping))),
      m_feedbackLine(static_cast<std::uint64_t>(4.0f * fs) + 3),
      m_gateRise(1.0f / (0.01f * fs)), m_gateFall(-1.0f / (5.0f * fs)),
      m_gateHold(static_cast<std::uint64_t>(std::lround(0.01f * fs))), m_lfo1(fs), m_lfo2(fs), m_envelope(fs),
      m_noise(fs), m_modulation(m_setters),
      m_dryDelay{dsp::DelayBuffer<Vec4, 0>(static_cast<std::size_t>(grullStageLatencyInSamples()[2])),
                 dsp::DelayBuffer<Vec4, 0>(static_cast<std::size_t>(2 * grullStageLatencyInSamples()[2]))}
{
    m_feedbackBand.set(m_feedbackCentre, m_feedbackWidth, fs);
    m_crossLowG = Vec4(warped(m_crossover[0], fs));
    m_crossHighG = Vec4(warped(m_crossover[1], fs));
    fillSetterTable();
}

// Fills the seven slots of one stage: S = 1 covers 11 to 17. The order has to match
// modulation_targets.
template <int S> void fillStageSetters(Grull &, GrullStage &stage, SetterTable &t)
{
    constexpr std::size_t base = 4 + 7 * S;
    GrullStage *p = &stage;
    t[base] = [p](float x) { p->shaper.setAmount(x); };
    t[base + 1] = [p](float x) { p->shaper.setBias(x); };
    t[base + 2] = [p](float x) { p->shaper.setLevel(x); };
    t[base + 3] = [p](float x) { p->filter.setFrequency(x); };
    t[base + 4] = [p](float x) { p->filter.setResonance(x); };
    t[base + 5] = [p](float x) { p->filter.setMorph(x); };
    t[base + 6] = [p](float x) { p->filter.setPeakGain(x); };
}

// The lambdas hold this and pointers into m_stages, so the table is valid only for the object that
// filled it.
void Grull::fillSetterTable()
{
    SetterTable &t = m_setters;
    t[0] = [this](float x) { m_inputGain = Vec4(x); };
    t[1] = [this](float x) {
        m_tone.amount = x;
        m_tone.updateAmount();
        m_tone.highpassG = Vec4(warped(std::fmax(x, 0.0f) * 200.0f, m_sampleRate));
    };
    // Both shelf pairs get the same frequency; otherwise the compensation would not cancel the
    // input shelves.
    t[2] = [this](float x) {
        m_tone.input.frequency = m_tone.compensate.frequency = x;
        m_tone.updateAmount();
        m_tone.highpassG = Vec4(warped(std::fmax(m_tone.amount, 0.0f) * 200.0f, m_sampleRate));
    };
    t[3] = [this](float x) { m_blend = Vec4(x); };
    fillStageSetters<0>(*this, m_stages[0], t);
    fillStageSetters<1>(*this, m_stages[1], t);
    fillStageSetters<2>(*this, m_stages[2], t);
    t[25] = [this](float x) { m_lfo1.setRate(x); };
    t[26] = [this](float x) { m_lfo1.setMorph(x); };
    t[27] = [this](float x) { m_lfo2.setRate(x); };
    t[28] = [this](float x) { m_lfo2.setMorph(x); };
    t[29] = [this](float x) { m_noise.setRate(x); };
    // The plain amount is kept so that setFeedbackInvert can rebuild the gain with the other sign.
    t[30] = [this](float x) {
        m_feedbackAmount = x;
        m_feedbackGain = Vec4(0.5f * m_feedbackSign * x);
    };
    t[31] = [this](float x) {
        m_feedbackTime = x;
        updateFeedbackDelay();
    };
    t[32] = [this](float x) {
        m_feedbackCentre = x;
        m_feedbackBand.set(m_feedbackCentre, m_feedbackWidth, m_sampleRate);
    };
    t[33] = [this](float x) {
        m_feedbackWidth = x;
        m_feedbackBand.set(m_feedbackCentre, m_feedbackWidth, m_sampleRate);
    };
    t[34] = [this](float x) { m_outputGain = Vec4(x); };
    t[35] = [this](float x) { m_dryWet = Vec4(x); };
}

void Grull::updateFeedbackDelay() noexcept
{
    // Seconds become samples, less the stage latency already in the loop and one more sample. At
    // 48 kHz, 1/55 s and no correction give about 871.7. The limits keep the read at least one
    // sample back and inside the line.
    double d = static_cast<double>(m_feedbackTime) * static_cast<double>(m_sampleRate) - m_latencyCorrection - 1.0;
    if (d < 1.0)
        d = 1.0;
    else
        d = std::min(d, static_cast<double>(m_feedbackLine.size() - 1));
    m_feedbackDelay = d;
}

void Grull::updateLatencyCompensation() noexcept
{
    const auto latency = static_cast<std::size_t>(grullStageLatencyInSamples()[0]);
    m_dryDelay[0].clear();
    m_dryDelay[0].setLength(latency);
    m_dryDelay[1].clear();
    // Serial routing passes two stages in a row, so the dry signal waits twice as long; the other
    // modes run their stages side by side.
    m_dryDelay[1].setLength(m_routing == Routing::Serial ? 2 * latency : latency);
    // Must precede updateFeedbackDelay, which subtracts this value. A delay of length 0 gives 0,
    // not -1.
    m_latencyCorrection = std::max(static_cast<double>(m_dryDelay[1].length()) - 1.0, 0.0);
    updateFeedbackDelay();
}

void Grull::setShaperEnabled(bool on, int stage) noexcept
{
    m_stages[index(stage)].shaperEnabled = on;
    m_stages[index(stage)].updateLatencyCompensation();
    updateLatencyCompensation();
}

void Grull::setShaperType(ShaperType t, int stage) noexcept
{
    GrullShaper &s = m_stages[index(stage)].shaper;
    // Sending the current type again keeps the shaper's state, so the sound is not interrupted.
    if (t != s.type())
        s.clear();
    s.setType(t);
}

void Grull::setToneColorCompensation(bool on) noexcept
{
    // The compensating shelves do not run while switched off, so their old state is dropped before
    // they start again.
    if (on && !m_tone.compensation)
        m_tone.compensate.clear();
    m_tone.compensation = on;
    m_tone.updateAmount();
}

void Grull::setRouting(Routing r) noexcept
{
    m_routing = r;
    updateLatencyCompensation();
}

void Grull::setCrossoverFrequency(float hz, int which) noexcept
{
    m_crossover[which == 0 ? 0 : 1] = hz;
    m_crossLowG = Vec4(warped(m_crossover[0], m_sampleRate));
    m_crossHighG = Vec4(warped(m_crossover[1], m_sampleRate));
}

void Grull::setFeedbackInvert(bool on) noexcept
{
    m_feedbackSign = on ? -1.0f : 1.0f;
    m_feedbackGain = Vec4(0.5f * m_feedbackSign * m_feedbackAmount);
}

void Grull::setCompressorAmount(float a) noexcept
{
    // Amount 0 gives 0 dB and 10 to 1, amount 1 gives -24 dB and 4 to 1: the lower the threshold,
    // the gentler the ratio.
    m_threshold = -24.0f * a;
    m_inverseRatio = 1.0f / (10.0f - 6.0f * a * a);
}

void Grull::setLfo1Waveform(LfoWaveform w) noexcept
{
    m_lfo1.setWaveform(w);
    m_modulation.setLfo1Waveform(w);
}

void Grull::setLfo2Waveform(LfoWaveform w) noexcept
{
    m_lfo2.setWaveform(w);
    m_modulation.setLfo2Waveform(w);
}

void Grull::reset() noexcept
{
    for (GrullStage &s : m_stages)
        s.reset();
    m_tone.reset();
    m_compressorS1 = m_compressorS2 = m_reduction = Vec4(0.0f);
    m_fbS1 = m_fbS2 = m_fbS3 = m_fbS4 = Vec4(0.0f);
    for (int i = 0; i < 4; ++i)
        m_feedbackLine.write(Vec4(0.0f));
    // The line itself is not wiped. Restarting the count at the four zeros just written makes
    // tickInternal hold back reads until enough new samples exist.
    m_feedbackCount = std::min<std::uint64_t>(4, m_feedbackLine.size());
    m_gateCount = kNoSignal;
    m_gateGain = m_gateEnabled ? 0.0f : 1.0f;
    m_lfo1.reset();
    m_lfo2.reset();
    m_envelope.reset();
    m_noise.reset();
    m_crossS1.fill(Vec4(0.0f));
    m_crossS2.fill(Vec4(0.0f));
    m_dryS1.fill(Vec4(0.0f));
    m_dryS2.fill(Vec4(0.0f));
    m_dryDelay[0].clear();
    m_dryDelay[1].clear();
}

// Splits into three bands, one per stage, by cascading two Butterworth lowpasses at each
// crossover. The upper part is the all-passed input minus the lowpass, so the bands add up to the
// input with only its phase changed.
Vec4 Grull::multiband(const Vec4 &in) noexcept
{
    const Vec4 k2 = Vec4(2.0f) * kButterworth;
    const auto a = dsp::stateVariableTick(m_crossLowG, kButterworth, m_crossS1[0], m_crossS2[0], in);
    const Vec4 lowB = dsp::stateVariableTick(m_crossLowG, kButterworth, m_crossS1[1], m_crossS2[1], a.lp).lp;
    const Vec4 rest = in - k2 * a.bp - lowB;
    // The low band skips the upper split, so it gets that split's all-pass to stay in phase with
    // mid and high.
    const Vec4 low = lowB - k2 * dsp::stateVariableTick(m_crossHighG, kButterworth, m_crossS1[2], m_crossS2[2], lowB).bp;
    const auto d = dsp::stateVariableTick(m_crossHighG, kButterworth, m_crossS1[3], m_crossS2[3], rest);
    const Vec4 mid = dsp::stateVariableTick(m_crossHighG, kButterworth, m_crossS1[4], m_crossS2[4], d.lp).lp;
    const Vec4 high = rest - k2 * d.bp - mid;
    return stageTick(0, low) + stageTick(1, mid) + stageTick(2, high);
}

Vec4 Grull::route(const Vec4 &in, const Vec4 &toned, const Vec4 &feedback) noexcept
{
    const Vec4 b = m_blend;
    switch (m_routing) {
    case Routing::Single: return stageTick(0, in);
    case Routing::Serial: {
        const Vec4 y1 = stageTick(0, in);
        const Vec4 y2 = stageTick(1, y1);
        // The first stage's output is delayed by one stage latency to line up with y2.
        return b * y2 + (Vec4(1.0f) - b) * m_dryDelay[0].tick(y1);
    }
    case Routing::Parallel: {
        const Vec4 y1 = stageTick(0, in);
        const Vec4 y2 = stageTick(1, in);
        return b * y2 + (Vec4(1.0f) - b) * y1;
    }
    case Routing::Multiband: return multiband(in);
    case Routing::MidSide: {
        // With unchanged stages, left 0.8 and right 0.2 give mid 0.5 and side 0.3; a blend of 0.5
        // returns 0.4 and 0.1.
        const Vec4 ym = stageTick(0, Vec4((in[0] + in[1]) * 0.5f));
        const Vec4 ys = stageTick(1, Vec4((in[0] - in[1]) * 0.5f));
        const float bl = b[0], mid = (1.0f - bl) * ym[0], side = bl * ys[1];
        return Vec4(mid + side, mid - side, 0.0f, 0.0f);
    }
    case Routing::Feedback: {
        const Vec4 y1 = stageTick(0, toned);
        const Vec4 y2 = stageTick(1, Vec4(feedback[2], feedback[3], 0.0f, 0.0f));
        // Both factors are 1 at blend 0.5, and only one falls on either side: blend 0.25 gives 1
        // and 0.5.
        const float c1 = std::clamp(2.0f * (1.0f - b[0]), 0.0f, 1.0f), c2 = std::clamp(2.0f * b[0], 0.0f, 1.0f);
        const Vec4 loop = y1 + Vec4(m_gateGain) * y2;
        // Lanes 0 and 1 are the audible pair, lanes 2 and 3 carry the loop to the feedback line.
        return Vec4(c1 * y1[0] + c2 * y2[0], c1 * y1[1] + c2 * y2[1], loop[0], loop[1]);
    }
    }
    failUnknownValue(__FILE__, __LINE__);
}

Vec4 Grull::compress(const Vec4 &w) noexcept
{
    Vec4 s = w;
    if (m_compressorHighpass) {
        const Vec4 k(kCompressorDamping);
        const auto o = dsp::stateVariableStep(m_compressorHpHalf, k, m_compressorHpGain, m_compressorS1, m_compressorS2, w);
        s = w - k * o.bp - o.lp;
    }
    // Equals 20 * log10 of the level; the floor of 1e-6 avoids the logarithm of zero and stands
    // for -120 dB.
    const Vec4 level = dsp::fastLog2(dsp::max(dsp::abs(s), Vec4(1e-6f))) * 0.30103f * 20.0f;
    const Vec4 over = dsp::max(level - Vec4(m_threshold), Vec4(0.0f));
    // Zero or negative, in dB. At amount 1 a level of -12 dB is 12 over the threshold, giving -9.
    const Vec4 target = over * (m_inverseRatio - 1.0f);
    // A target below the current reduction means more compression and takes the faster attack;
    // each lane decides for itself.
    const Vec4 c = dsp::select<float, 4>(target < m_reduction, Vec4(m_attack), Vec4(m_release));
    m_reduction = (Vec4(1.0f) - c) * m_reduction + c * target;
    return w * dsp::fastDbToAmp(m_reduction);
}

Vec4 Grull::tickInternal(const Vec4 &x) noexcept
{
    // 1. The feedback gate, from the raw input.
    if (anyLane(dsp::abs(x) > Vec4(1e-6f)))
        m_gateCount = 0;
    else if (m_gateCount != kNoSignal)
        ++m_gateCount;
    // After 10 ms without signal the gate closes over 5 s; it reopens in 10 ms. When disabled it
    // can only rise.
    const float step = m_gateEnabled && m_gateCount > m_gateHold ? m_gateFall : m_gateRise;
    m_gateGain = std::clamp(m_gateGain + step, 0.0f, 1.0f);

    // 2, 3. The sources, then every modulated target's setter.
    const float l1 = m_lfo1.tick(), l2 = m_lfo2.tick(), env = m_envelope.tick(x), noise = m_noise.tick();
    // Runs before the audio steps, so modulated values apply to this very sample.
    m_modulation.tick(Vec4(l1, l2, env, noise));

    // 4. Tone.
    const Vec4 toned = m_inputGain * m_tone.tick(x);

    // 5. The feedback, read before this sample's write.
    Vec4 r(0.0f);
    // Until more samples than the delay have been written, the feedback stays zero.
    if (static_cast<double>(m_feedbackCount) > m_feedbackDelay)
        r = dsp::hermiteRead(m_feedbackLine, m_feedbackCount, m_feedbackDelay);
    const auto edge = m_feedbackBand.lowStep(m_fbS1, m_fbS2, r);
    const Vec4 band = m_feedbackBand.highStep(m_fbS3, m_fbS4, r - kButterworth * edge.bp - edge.lp).lp;
    const Vec4 feedback = band * m_feedbackGain;

    // 6, 7. The stages.
    Vec4 w = route(Vec4(m_gateGain) * feedback + toned, toned, feedback);

    // 8, 9, 10.
    if (m_tone.compensation)
        w = m_tone.compensate.tick(w);
    w = compress(w);
    // Written before output gain and limiting, so neither affects the loop.
    m_feedbackLine.write(w);
    if (m_feedbackCount < m_feedbackLine.size())
        ++m_feedbackCount;

    // 11, 12, 13.
    w = clampLanes(w * m_outputGain, -1.0f, 1.0f);
    // Taken before input gain and tone. Multiband routing adds the two all-passes that the summed
    // bands contain, so wet and dry keep matching phase in the mix.
    Vec4 dry = x;
    if (m_routing == Routing::Multiband)
        dry = allpass(m_crossHighG, m_dryS1[1], m_dryS2[1], allpass(m_crossLowG, m_dryS1[0], m_dryS2[0], x));
    dry = m_dryDelay[1].tick(dry);
    return dry * (Vec4(1.0f) - m_dryWet) + w * m_dryWet;
}

} // namespace kelmara::blocks::grull
