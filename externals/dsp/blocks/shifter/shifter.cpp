/*
 * Runs one of three stereo effects per sample through a stored callable and mixes it with the dry
 * input. Setters for pitch and frequency store values, which controlUpdate passes to the active
 * effect every 32 samples. The frequency shifter and the ring modulator share both filters and the
 * oscillator, so a mode change resets these before the new routine uses them.
 */
#include "externals/dsp/blocks/shifter/shifter.h"

#include "externals/dsp/dry_wet.h"

namespace kelmara::blocks::shifter {

Shifter::Shifter(float rate)
    : sampleRate(rate), pitchShifter(rate), frequencyShifter(rate, filters[0], filters[1], oscillator),
      ringModulator(rate, filters[0], filters[1], oscillator), routine([](const Pair &) { return Pair{0.0f, 0.0f}; })
{
}

Pair Shifter::tick(const Pair &x) noexcept
{
    // Starting from 1, the update runs on samples 1, 33, 65 and so on, ahead of the routine, so
    // that sample already uses the new values.
    if (--counter == 0) {
        controlUpdate();
        counter = controlPeriod;
    }
    const Pair y = routine(x);
    return Pair(wet) * y + Pair(dry) * x;
}

void Shifter::reset() noexcept
{
    oscillator.resetPhases();
    filters[0].reset();
    filters[1].reset();
    // The oscillator's steps survive a reset, and this makes the next tick set them for the
    // current mode before they are used.
    counter = 1;
}

void Shifter::setShifterMode(ShifterModes m) noexcept
{
    // Must come first: selectRoutine and updateGains both read the stored mode.
    shifterMode = m;
    reset();
    selectRoutine();
    updateGains();
}

void Shifter::setDryWet(float r) noexcept
{
    // Kept because the gains depend on the mode as well, and a mode change works them out again
    // from it.
    ratio = r;
    updateGains();
}

void Shifter::setRingModDrive(bool on) noexcept
{
    drive = on;
    selectRoutine();
}

void Shifter::selectRoutine() noexcept
{
    // Choosing here spares tick the branch on mode and drive, but any change to either must call
    // this again.
    switch (shifterMode) {
    case ShifterModes::ClassicPitchShifter:
        routine = [this](const Pair &x) { return pitchShifter.tick(x); };
        break;
    case ShifterModes::FrequencyShifter:
        routine = [this](const Pair &x) { return frequencyShifter.tick(x); };
        break;
    case ShifterModes::RingModulator:
        if (drive)
            routine = [this](const Pair &x) { return ringModulator.tickSaturated(x); };
        else
            routine = [this](const Pair &x) { return ringModulator.tick(x); };
        break;
    }
}

void Shifter::updateGains() noexcept
{
    const auto law =
        shifterMode == ShifterModes::RingModulator ? dsp::DryWetGainMode::Linear : dsp::DryWetGainMode::SquareRoot;
    const auto g = dsp::computeDryWetGains(ratio, law);
    dry = g.dry;
    wet = g.wet;
}

// Repeats unchanged values on purpose: the carriers' chase directions and the pitch shifter's
// phase lock are decided again at each call.
void Shifter::controlUpdate() noexcept
{
    switch (shifterMode) {
    case ShifterModes::ClassicPitchShifter:
        pitchShifter.setTransposition(spread(pitchCoarse, pitchSpread));
        break;
    case ShifterModes::FrequencyShifter:
        frequencyShifter.setFrequency(spread(frequencyCoarse, frequencySpread));
        break;
    case ShifterModes::RingModulator:
        ringModulator.setFrequency(spread(ringModCoarse, frequencySpread));
        break;
    }
}

} // namespace kelmara::blocks::shifter
