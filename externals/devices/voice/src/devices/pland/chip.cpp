/*
 * Produces a coarse 8-bit style pulse that alternates between two notes, with a little noise
 * added. generate() makes one sample at an internal rate of at most 10050 Hz, and the limiter is
 * built with both that rate and the host's. A slow modulator phase switches the note each time it
 * wraps and shuts the gate near its end. The setters write the increments that generate() reads,
 * so they work in cycles per internal sample.
 */
#include "externals/devices/voice/blocks/devices/pland/chip.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "externals/devices/voice/blocks/devices/pland/basic_shape_set.h"
#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::pland {

namespace {

// Keeps the first note's increment under one cycle, so one subtraction wraps the pulse phase.
const float kJustBelowOne = std::nextafter(1.0f, 0.0f);

} // namespace

ChipOscillator::ChipOscillator(float hostRate)
    : internalRate(std::min(hostRate, 10050.0f)), limiter(hostRate, internalRate)
{
}

void ChipOscillator::setAnnotatedFrequency(AnnotatedFrequency f) noexcept
{
    noteIncrements[0] = std::min(f.hz / internalRate, kJustBelowOne);
}

void ChipOscillator::setPulseWidth(float w) noexcept
{
    // One control does two jobs: at w = 0.5 the pulse narrows to 0.3125 and the second note lies
    // an octave above the first.
    pitchOffset = w;
    pulseWidth = w * -0.375f + 0.5f;
}

void ChipOscillator::setModulationFrequency(float m) noexcept
{
    // The square gives finer control of slow speeds: m = 0.5 is 12.5 Hz, against 50 Hz at m = 1.
    const float v = m * m * 50.0f / internalRate;
    modulatorIncrementTarget = v;
    modulatorIncrement = v;
    if (v != 0.0f)
        return;
    if (noteIndex == 1) {
        // Finish the second note's step quickly, then hold the first.
        modulatorIncrement = 500.0f / internalRate;
    } else if (modulatorPhase > 0.8f) {
        // Stopped in the first note's gap the gate would stay shut: stop
        // at phase 0 instead, as the second note's finish does.
        modulatorPhase = 0.0f;
    }
}

void ChipOscillator::updateTransposedFrequency() noexcept
{
    const float up = dsp::fastExp2(2.0f * pitchOffset) * noteIncrements[0];
    // A second note above one cycle per sample falls back to the first note's pitch.
    noteIncrements[1] = up > 1.0f ? noteIncrements[0] : up;
}

float ChipOscillator::generate() noexcept
{
    updateTransposedFrequency();
    const float p = modulatorPhase;
    float q = p + modulatorIncrement;
    if (q >= 1.0f)
        q -= 1.0f;
    modulatorPhase = q;
    // The phase only drops when it wraps. That is the moment to change note and to replace a quick
    // finishing step with the wanted increment; a target of zero parks the phase at 0.
    if (q < p) {
        modulatorIncrement = modulatorIncrementTarget;
        if (modulatorIncrementTarget == 0.0f)
            modulatorPhase = q = 0.0f;
        noteIndex ^= 1;
    }
    const float d = noteIncrements[noteIndex];
    // Fades out very high notes: an increment of 0.75 is fully open, 0.8 is half and 0.85 is shut.
    float gate = std::clamp(8.5f - 10.0f * d, 0.0f, 1.0f);
    if (q > 0.8f)
        gate = 0.0f;
    // The random bits fill the mantissa of a float in 2 to 4, so the noise term below lies between
    // -0.01 and 0.01.
    const float u = std::bit_cast<float>(0x40000000u | (dsp::detail::xorshiftStep(noise.x, noise.y) >> 9));
    const float x = pulsePhase;
    const float next = x + d;
    pulsePhase = next >= 1.0f ? next - 1.0f : next;
    // Rising edge at phase 0, falling edge at the pulse width.
    const float r = std::fabs(d), w = pulseWidth;
    const float pulse = (x < w ? 1.0f : -1.0f) + basic_shapes::blep(x, r) - basic_shapes::blep(basic_shapes::wrap(x, w), r);
    const float s = std::clamp(pulse * gate * 128.0f, -128.0f, 127.0f);
    // Rounds to the nearest whole step, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const float k = std::trunc(s + std::copysign(0.49999997f, s));
    return 0.5f * ((-0.03f + 0.01f * u) + k / 128.0f);
}

void ChipOscillator::reset() noexcept
{
    pulsePhase = 0.0f;
    modulatorPhase = 0.0f;
    limiter.reset();
}

} // namespace kelmara::blocks::pland
