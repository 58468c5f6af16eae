/*
 * Plays a band-limited pulse that morphs into a square at three times its frequency by adding one
 * narrow pulse and subtracting another. Past an amount of 0.5 the same morph starts again on a
 * tripled base frequency. The setters record values and raise the dirty flag; the next tick() then
 * runs update() once, however many setters were called.
 */
#include "externals/devices/voice/blocks/devices/pland/square_fifth.h"

#include <algorithm>
#include <cmath>

namespace kelmara::blocks::pland {

namespace {

// x modulo 2, folded into [0, 1].
float fold(float x) noexcept
{
    const float y = x - 2.0f * std::floor(x / 2.0f);
    return y < 1.0f ? y : 2.0f - y;
}

// The two halves of a band-limited step at phase 0 (and 1), for a step dt:
// nothing applies when dt is 0, so nothing is divided by it.
float blep(float x, float dt, float inverse) noexcept
{
    float r = 0.0f;
    if (x < dt) {
        const float u = x * inverse - 1.0f;
        r -= u * u;
    }
    if (x > 1.0f - dt) {
        const float u = (x + dt - 1.0f) * inverse;
        r += u * u;
    }
    return r;
}

// A DC-free band-limited pulse of duty w.
float pulse(float x, float w, float dt, float inverse) noexcept
{
    // The naive pulse averages 2w - 1, so adding 1 - 2w centres it on zero. q is the phase counted
    // from the falling edge at w, where the second step correction applies.
    const float s = x < w ? 1.0f : -1.0f;
    float q = x - w;
    if (q < 0.0f)
        q += 1.0f;
    return s + (1.0f - 2.0f * w) + blep(x, dt, inverse) - blep(q, dt, inverse);
}

} // namespace

Square5thOscillator::Square5thOscillator(float rate) noexcept : sampleRate(rate), nyquist(0.5f * rate) {}

void Square5thOscillator::setFrequency(float f) noexcept
{
    frequency = f;
    dirty = true;
}

void Square5thOscillator::setAmount(float a) noexcept
{
    amount = a;
    const bool upper = a > 0.5f;
    morph = upper ? 2.0f * a - 1.0f : 2.0f * a;
    if (upper && !upperRange) {
        // Keeps the waveform in place across the switch: phase 0.5 in the old cycle is 1.5 cycles
        // at triple speed, so 0.5 again. The way back lands in the first third of the slow cycle.
        const float scaled = 3.0f * phase;
        phase = scaled - std::floor(scaled);
        multiplier = 3.0f;
    } else if (!upper && upperRange) {
        phase = phase * 0.33333334f;
        multiplier = 1.0f;
    }
    upperRange = upper;
    dirty = true;
}

void Square5thOscillator::setWidth(float w) noexcept
{
    width = w;
    dirty = true;
}

void Square5thOscillator::reset() noexcept
{
    phase = 0.0f;
    dirty = true;
}

void Square5thOscillator::update() noexcept
{
    increment = std::min(frequency * multiplier, nyquist) / sampleRate;
    const float e = fold(std::fabs(1.0f - 2.0f * amount)) * width;
    const float d = 1.0f + 16.0f * e * e;
    // Both forms meet at 0.5 when e is 0, so the duty does not jump there.
    mainWidth = e > 0.0f ? 1.0f - 0.5f / d : 0.5f / d;
    const float k = -width * fold(std::fabs(4.0f * amount));
    const float h = 32.0f * k * k;
    // At amount 0.5, morph is 1 and k is 0, so u1 = 1/3 and u2 = 2/3. With mainWidth 0.5 the
    // subtracted pulse covers 1/6 to 1/3 and the added one 2/3 to 5/6, which leaves an even square
    // of three cycles. That matches the plain square on which the tripled range begins.
    const float m = 0.5f + morph * 0.16666667f;
    const float o = 0.5f - morph * 0.16666667f;
    float u1, u2;
    if (k <= 0.0f) {
        u1 = o / (1.0f + h - o * h);
        u2 = m / (1.0f + h - m * h);
    } else {
        u1 = 1.0f - m / (1.0f + o * h);
        u2 = 1.0f - o / (1.0f + m * h);
    }
    offset1 = u1 * mainWidth;
    width1 = (u2 - u1) * mainWidth;
    offset2 = mainWidth + u1 * (1.0f - mainWidth);
    width2 = (u2 - u1) * (1.0f - mainWidth);
    gain = morph < 0.5f ? 4.0f * morph : 2.0f;
}

float Square5thOscillator::tick() noexcept
{
    if (dirty) {
        update();
        dirty = false;
    }
    const float p = phase;
    const float dt = std::fabs(increment);
    const float next = p + increment;
    phase = next >= 1.0f ? next - 1.0f : next;
    const float inverse = dt > 0.0f ? 1.0f / dt : 0.0f;
    const float p1 = (p - offset1) - std::floor(p - offset1);
    const float p2 = (p - offset2) - std::floor(p - offset2);
    return pulse(p, mainWidth, dt, inverse) +
           0.5f * gain * (pulse(p2, width2, dt, inverse) - pulse(p1, width1, dt, inverse));
}

} // namespace kelmara::blocks::pland
