/*
 * Sums two slightly detuned shape oscillators, each with pulsed, highpassed noise, and drives them
 * into a waveshaper. NoisyShapesOscillator turns shape and roughness into morph weights, detune,
 * sync and noise amount for both. In generate() a sine at half the pitch can modulate noise and
 * drive together, and after both ticks oscillator B's phase is pulled toward A's.
 */
#include "externals/devices/voice/blocks/devices/pland/noisy_shapes.h"

#include <algorithm>
#include <cmath>

namespace kelmara::blocks::pland {

namespace detail_noisyshapes {

namespace {

// Band-limiting residuals of a step and of a kink at phase t from the edge.
float blep(float t, float dt) noexcept
{
    if (dt == 0.0f)
        return 0.0f;
    float r = 0.0f;
    if (t < dt) {
        const float u = t / dt - 1.0f;
        r -= u * u;
    }
    if (t > 1.0f - dt) {
        const float u = (t + dt - 1.0f) / dt;
        r += u * u;
    }
    return r;
}

// Integrated form of the step residual, without its factor dt / 3. It is positive on both sides of
// the corner and reaches 1 on it.
float blamp(float t, float dt) noexcept
{
    if (dt == 0.0f)
        return 0.0f;
    float r = 0.0f;
    if (t > 1.0f - dt) {
        const float u = (t - 1.0f) / dt + 1.0f;
        r += u * u * u;
    }
    if (t < dt) {
        const float u = t / dt - 1.0f;
        r -= u * u * u;
    }
    return r;
}

float triangle(const float &p, const float &increment) noexcept
{
    const float dt = std::fabs(increment);
    const float naive = 1.0f - std::fabs(2.0f - std::fabs(4.0f * p - 3.0f));
    const float trough = p >= 0.75f ? p + 0.25f - 1.0f : p + 0.25f;
    const float peak = p >= 0.25f ? p + 0.75f - 1.0f : p + 0.75f;
    // The slope changes by 8 at each corner, four times the 2 that blep() assumes; with the
    // cubic's 1/3 that makes 4/3 dt. The trough is lifted and the peak lowered.
    return naive + 1.3333334f * dt * (blamp(trough, dt) - blamp(peak, dt));
}

float saw(const float &p, const float &increment) noexcept
{
    const float dt = std::fabs(increment);
    const float naive = p < 0.5f ? 2.0f * p : 2.0f * (p - 1.0f);
    // Moves the drop at 0.5 to phase 0, where blep() expects the edge. The residual is subtracted
    // because the saw falls there.
    const float c = p >= 0.5f ? p + 0.5f - 1.0f : p + 0.5f;
    return naive - blep(c, dt);
}

float square(const float &p, const float &increment) noexcept
{
    const float dt = std::fabs(increment);
    const float naive = p < 0.5f ? 1.0f : -1.0f;
    const float c = p >= 0.5f ? p + 0.5f - 1.0f : p + 0.5f;
    return naive + blep(p, dt) - blep(c, dt);
}

} // namespace

BasicShapesWithNoiseOscillator::BasicShapesWithNoiseOscillator(float rate) noexcept
    : sampleRate(rate), syncRate(20.0f / rate), shapes{&triangle, &saw, &square}, increment(100.0f / rate),
      filterGain(2.0f * dsp::prewarpedTangent(628.31854f / rate))
{
}

void BasicShapesWithNoiseOscillator::setFrequency(float hz) noexcept
{
    increment = hz / sampleRate;
    filterGain = 2.0f * dsp::prewarpedTangent(6.2831855f * hz / sampleRate);
}

float BasicShapesWithNoiseOscillator::tick(float noiseModulation) noexcept
{
    const float p = phase, inc = increment;
    phase = p + inc >= 1.0f ? p + inc - 1.0f : p + inc;
    // A band-limited unipolar pulse over the first pw of the cycle.
    const float pw = std::max(inc, 0.1f);
    const float dt = std::fabs(inc);
    const float p2 = p - pw < 0.0f ? p - pw + 1.0f : p - pw;
    const float pulse = (p < pw ? 1.0f : -1.0f) + blep(p, dt) - blep(p2, dt);
    const float envelope = 0.5f * pulse + 0.5f;
    const float w = dsp::uniformBipolarStep(noise);
    const float n = noiseModulation * noiseAmount * w * envelope;
    const auto sv = dsp::stateVariableTick(filterGain, 10.0f, s1, s2, n);
    // Highpass output taken from the filter's other two; the heavy damping of 10 makes for a very
    // gradual slope.
    const float h = n - 10.0f * sv.bp - sv.lp;
    const float ya = shapes[indexA](p, inc) * weightA;
    const float yb = shapes[indexB](p, inc) * weightB;
    return ya + yb + h;
}

} // namespace detail_noisyshapes

NoisyShapesOscillator::NoisyShapesOscillator(float hostRate) noexcept
    : internalRate(std::min(hostRate, 44100.0f)), limiter(hostRate, internalRate), oscillatorA(internalRate),
      oscillatorB(internalRate)
{
}

void NoisyShapesOscillator::setFrequency(float f) noexcept
{
    frequency = f;
    retune();
}

void NoisyShapesOscillator::setRough(float r) noexcept
{
    rough = r;
    // Up to 0.5 roughness loosens the sync from 1 to 0, and past it the detune grows to 2 Hz, so
    // the pull never works against a detune. At 0.75, d is 0.5 and the detune 0.5 Hz.
    const float d = 2.0f * std::clamp(r, 0.5f, 1.0f) - 1.0f;
    detune = 2.0f * d * d;
    syncAmount = 1.0f - 2.0f * std::clamp(r, 0.0f, 0.5f);
    oscillatorA.noiseAmount = oscillatorB.noiseAmount = 0.9f * r + 0.1f;
    retune();
}

void NoisyShapesOscillator::retune() noexcept
{
    // Leaves room for the detune, so A stays at or below 22050 Hz; B is kept at 1 Hz or more.
    const float fc = std::min(22050.0f - detune, frequency);
    subIncrement = 0.5f * fc / internalRate;
    oscillatorA.setFrequency(fc + detune);
    oscillatorB.setFrequency(std::max(fc - detune, 1.0f));
    // Full drive up to 500 Hz, fading to none at 4000 Hz, so high notes are distorted less.
    driveAmount = rough * (1.1428571f - 0.00028571428f * std::clamp(frequency, 500.0f, 4000.0f));
}

void NoisyShapesOscillator::setShape(float s) noexcept
{
    // Triangle, saw and square sit at 0, 1 and 2, and the control stops at 1.8. There A gets the
    // square at 0.8 and B keeps the saw at 0.2.
    const float x = s <= 0.5f ? 2.0f * s : 1.6f * std::min(s, 1.0f) + 0.2f;
    // A ping-pong between an even and an odd slot of the three shapes.
    const auto j = static_cast<std::size_t>(std::round(x / 2.0f));
    const auto indexA = std::min<std::size_t>(2 * j, 2);
    const auto indexB = std::min<std::size_t>(2 * static_cast<std::size_t>(std::floor(x / 2.0f)) + 1, 2);
    const float m = std::fabs(x) - 2.0f * std::floor(std::fabs(x) / 2.0f);
    const float o = m < 1.0f ? m : 2.0f - m;
    oscillatorA.setMorph(indexA, 1.0f - o, indexB, o);
    oscillatorB.setMorph(indexA, 1.0f - o, indexB, o);
}

void NoisyShapesOscillator::reset() noexcept
{
    oscillatorA.phase = oscillatorB.phase = 0.0f;
    oscillatorA.s1 = oscillatorA.s2 = oscillatorB.s1 = oscillatorB.s2 = 0.0f;
    subPhase = 0.0f;
    waveshaper.reset();
}

float NoisyShapesOscillator::generate() noexcept
{
    // Zero up to roughness 0.75, so m stays 1; at 1 it is -1 and m swings between 0 and 1 at half
    // the pitch.
    const float k = 3.0f - 4.0f * std::clamp(rough, 0.75f, 1.0f);
    const float q = subPhase;
    subPhase = q + subIncrement >= 1.0f ? q + subIncrement - 1.0f : q + subIncrement;
    const float m = 1.0f + k * (0.5f * dsp::parabolicSine(q) + 0.5f);
    const float yA = oscillatorA.tick(m);
    const float yB = oscillatorB.tick(m);
    // Pull B's phase toward A's the short way round.
    float d = oscillatorA.phase - oscillatorB.phase;
    if (std::fabs(d) > 0.5f)
        d = -d;
    const float pulled = oscillatorB.phase + oscillatorB.syncRate * syncAmount * d;
    oscillatorB.phase = pulled - std::floor(pulled);
    const float drive = 0.8f + 3.2f * m * driveAmount;
    return waveshaper.tick((yA + yB) * drive);
}

} // namespace kelmara::blocks::pland
