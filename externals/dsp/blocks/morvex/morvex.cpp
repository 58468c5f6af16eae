/*
 * Passes the block's settings to the left and right frame processors and prepares the gains that
 * the per-sample tick reads. Pitch, stretch and detune setters store a value and raise flags,
 * which the processors act on at the start of their next frame, so several changes within one hop
 * cost one recalculation. Shift, stretch and unison each also own one compensation factor, and
 * their product scales the input ahead of the transform.
 */
#include "externals/dsp/blocks/morvex/morvex.h"

#include <cmath>

#include "externals/dsp/dry_wet.h"
#include "externals/dsp/fast_math.h"
#include "externals/dsp/windows/window_function.h"

namespace kelmara::blocks::morvex {

Morvex::Morvex(float sampleRate)
    : stft(StftStrategy{StftSynthesis::LinearOverlapAdd, StftPhase::ZeroPhase},
           dsp::WindowPrototypes::makeHann(1024, dsp::Sampling::Periodic), sampleRate),
      leftProcessor(&stft.processor.left), rightProcessor(&stft.processor.right), dryDelay(dryLength, Pair{0.0f, 0.0f}),
      limiter(sampleRate)
{
    limiter.threshold = {0.0f, 0.0f};
    limiter.slope = {1e-6f, 1e-6f};
    limiter.attackTime = {0.001f, 0.001f};
    limiter.releaseTime = {0.25f, 0.25f};
    limiter.makeUpGain = {1.0f, 1.0f};
    limiter.computeCoeff();
}

void Morvex::reset() noexcept
{
    stft.reset();
    std::fill(dryDelay.begin(), dryDelay.end(), Pair{0.0f, 0.0f});
    dryWriteIndex = 0;
    limiter.reset();
}

void Morvex::setDryWet(float mix) noexcept
{
    // The wet gain acts ahead of the limiter and the dry gain after it, so the limiter sees the
    // wet signal alone.
    const auto g = dsp::computeDryWetGains(mix, dsp::DryWetGainMode::SinCos);
    dryGain = g.dry;
    wetGain = g.wet;
}

void Morvex::setMonoPolyMode(MonoPolyModes mode) noexcept
{
    forBoth([&](MorvexProcessor &p) { p.setMonoPolyMode(mode); });
}

void Morvex::setPitchMode(PitchModes mode) noexcept
{
    forBoth([&](MorvexProcessor &p) {
        p.pitchMode = mode;
        // The mode decides where fundamentals come from and how many voices share the lanes, so
        // both are worked out anew.
        p.fundamentalFlag = p.layoutFlag = p.voiceAssignmentFlag = true;
    });
}

void Morvex::setFrequencyHz(float hz) noexcept
{
    forBoth([&](MorvexProcessor &p) {
        p.fundamentalHz = hz;
        // In Midi mode the voices supply the pitch; the value is kept for the return to Fixed.
        if (p.pitchMode == PitchModes::Fixed)
            p.fundamentalFlag = true;
    });
}

void Morvex::setShift(float semitones) noexcept
{
    // At +12 semitones the ratio is 0.5: a partial at 880 Hz listens at 440 Hz, which moves the
    // input up an octave. The compensation below is this ratio's square root, about 0.707.
    const float ratio = dsp::fastExp2(-semitones / 12.0f);
    forBoth([&](MorvexProcessor &p) { p.readRatio = MorvexProcessor::V(ratio); });
    shiftCompensation = dsp::fastExp2(-semitones / 24.0f);
    updateInputGain();
}

void Morvex::setNumHarmonics(float limit) noexcept
{
    forBoth([&](MorvexProcessor &p) {
        for (Group &g : p.bank.partials) {
            g.harmonicLimit = MorvexProcessor::V(limit);
            g.updateActive();
        }
    });
}

void Morvex::setPartialStretch(float stretch) noexcept
{
    forBoth([&](MorvexProcessor &p) {
        p.stretch = MorvexProcessor::V(stretch);
        p.ratioFlag = true;
    });
    // The extra 0.001 keeps the gain above zero at a stretch of -1, where it is about 0.03.
    stretchCompensation = std::sqrt(stretch + 1.001f);
    updateInputGain();
}

void Morvex::setUnison(unsigned voices) noexcept
{
    forBoth([&](MorvexProcessor &p) { p.setUnison(voices); });
    // Needs at least one voice, as zero would make the gain infinite; four voices give 0.5.
    unisonCompensation = 1.0f / std::sqrt(static_cast<float>(voices));
    updateInputGain();
}

void Morvex::setUnisonAmount(float amount) noexcept
{
    // An amount of 1 gives about -0.0595. The channels apply it with opposite signs, so unison
    // copy 1 is multiplied by 1.0595 on the left and 0.9405 on the right.
    const float c = 1.0f - dsp::fastExp2(amount / 12.0f);
    forBoth([&](MorvexProcessor &p) {
        p.unisonCoefficient = MorvexProcessor::V(c);
        p.ratioFlag = true;
    });
}

void Morvex::setModRate(float rate) noexcept
{
    forBoth([&](MorvexProcessor &p) {
        for (Group &g : p.bank.partials)
            g.setModRate(rate);
    });
}

void Morvex::setPitchModAmount(float semitones) noexcept
{
    const float depth = dsp::fastExp2(semitones / 12.0f) - 1.0f;
    forBoth([&](MorvexProcessor &p) {
        for (Group &g : p.bank.partials)
            g.pitchModDepth = MorvexProcessor::V(depth);
    });
}

void Morvex::setHighFreqDamp(float amount) noexcept
{
    forBoth([&](MorvexProcessor &p) {
        p.highFreqDamp = MorvexProcessor::V(amount);
        p.decayChanged();
    });
}

void Morvex::setLowFreqDamp(float amount) noexcept
{
    forBoth([&](MorvexProcessor &p) {
        p.lowFreqDamp = MorvexProcessor::V(amount);
        p.decayChanged();
    });
}

void Morvex::setModMode(ModulationModes mode) noexcept
{
    forBoth([&](MorvexProcessor &p) { p.setModMode(mode); });
}

} // namespace kelmara::blocks::morvex
