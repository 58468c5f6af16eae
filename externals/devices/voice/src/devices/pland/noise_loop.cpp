/*
 * Turns noise into a pitched, slowly changing tone by looping short stretches of it. Three buffers
 * rotate: one records lowpassed noise while two are looped under fade windows half a cycle apart.
 * When a window wraps, its buffer trades places with the recording one, so the loop takes up fresh
 * material. NoiseLoop wraps this oscillator and highpasses its output at a corner that follows the
 * frequency.
 */
#include "externals/devices/voice/blocks/devices/pland/noise_loop.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "externals/devices/voice/blocks/devices/pland/voice_draws.h"
#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::pland {

namespace {

constexpr float kHighpassDamping = 1.4144272f;

float wrap(float phase) noexcept { return phase >= 1.0f ? phase - 1.0f : phase; }

} // namespace

FadingNoiseLoopOscillator::FadingNoiseLoopOscillator(float rate)
    : sampleRate(rate), bufferLength(static_cast<std::uint64_t>(rate * 0.1f))
{
    const float a = 2.0f * dsp::prewarpedTangent(15707.964f / rate);
    // Bilinear one-pole lowpass with unity gain at DC.
    const float w = 1.0f / (2.0f + a);
    b0 = b1 = a * w;
    a1 = (a - 2.0f) * w;
    initializeNoiseBuffers();
}

void FadingNoiseLoopOscillator::initializeNoiseBuffers()
{
    // Fixed words: every block starts with the same buffers and sequence.
    generator.x = 4294967295u;
    generator.y = 17022023u;
    for (auto &buffer : buffers) {
        buffer.resize(bufferLength);
        for (std::uint64_t k = 0; k < bufferLength; ++k)
            buffer.write(dsp::uniformBipolarStep(generator));
    }
    // The three indices stay a permutation of 0, 1 and 2, since later changes are swaps; the
    // recording buffer is thus never one being looped.
    firstLoop = 1, secondLoop = 0, record = 2;
}

void FadingNoiseLoopOscillator::setFrequency(float f) noexcept
{
    // Two read heads half a loop apart repeat at twice the loop rate, so the loop runs at half the
    // pitch. At 441 Hz and a rate of 44100 it is 200 samples long.
    const float h = std::min(0.5f * sampleRate, 0.5f * f);
    loopIncrement = h / sampleRate;
    // The margin leaves room for the interpolating read at i + 1. At a rate of 44100 the limit is
    // reached just above 20 Hz.
    loopLength = std::min(static_cast<float>(bufferLength - 4), sampleRate / h);
}

void FadingNoiseLoopOscillator::setRate(float r) noexcept
{
    // Window cycles per second: 0.12 at 0, about 7.6 at 0.5 and 60 at 1.
    windowIncrement = (0.12f + 59.88f * detail::fastCube(r)) / sampleRate;
    shapeFade();
}

void FadingNoiseLoopOscillator::setFade(float v) noexcept
{
    fade = v;
    shapeFade();
}

// Up to 0.5 the fades shorten from a full overlap to almost a hard switch; beyond that the switch
// stays hard and gainSpread rises from 0 to 1 to vary the loudness of each loop. fadeShape never
// reaches zero, because the window divides by it.
void FadingNoiseLoopOscillator::shapeFade() noexcept
{
    if (fade < 0.5f) {
        fadeShape = (0.04f * windowIncrement - 2.0f) * std::clamp(fade, 0.0f, 0.5f) + 1.0f;
        gainSpread = 0.0f;
    } else {
        fadeShape = 0.02f * windowIncrement;
        gainSpread = 2.0f * std::min(fade, 1.0f) - 1.0f;
    }
}

float FadingNoiseLoopOscillator::tick() noexcept
{
    const float n = dsp::uniformBipolarStep(generator);
    const float y = b0 * n + lowpassState;
    lowpassState = b1 * n - a1 * y;
    buffers[record].write(y);
    const WindowPair w = tickFadeWindows();
    const WindowPair r = tickAndReadNoiseBuffers();
    return gainA * r.first * w.first + gainB * r.second * w.second;
}

WindowPair FadingNoiseLoopOscillator::tickFadeWindows() noexcept
{
    const float a = windowPhase;
    windowPhase = wrap(a + windowIncrement);
    const float d = (a + 0.5f) - std::floor(a + 0.5f);
    // A phase below its previous value has wrapped. The window was closed just before, so the old
    // loop has already gone silent when the buffers trade places.
    if (previousFirstPhase > a) {
        std::swap(firstLoop, record);
        gainA = (3.0f - detail::rawStep(generator)) * gainSpread + 1.0f;
    }
    if (d < previousSecondPhase) {
        std::swap(secondLoop, record);
        gainB = (3.0f - detail::rawStep(generator)) * gainSpread + 1.0f;
    }
    previousFirstPhase = a;
    previousSecondPhase = d;
    const auto window = [this](float x) {
        // Rises over the first fadeShape / 2, holds until 0.5 and falls over another fadeShape /
        // 2. With fadeShape 1 it peaks at 0.5 alone; near 0 the two windows take turns.
        const float u = x < 0.5f ? x : 0.5f * fadeShape + 0.5f - x;
        const float t = std::clamp(2.0f / fadeShape * u, 0.0f, 1.0f);
        return t * (2.0f - t);
    };
    return {window(a), window(d)};
}

WindowPair FadingNoiseLoopOscillator::tickAndReadNoiseBuffers() noexcept
{
    const float p = loopPhase;
    loopPhase = wrap(p + loopIncrement);
    const float q = (p + 0.5f) - std::floor(p + 0.5f);
    WindowPair out{0.0f, 0.0f};
    for (const float x : {p, q}) {
        const float position = loopLength * x;
        const auto i = static_cast<std::uint64_t>(position);
        const float f = position - static_cast<float>(i);
        // Triangular weights of heads half a cycle apart add up to 1, and each is zero where its
        // head jumps back: x = 0.2 gives 0.4 and x = 0.7 gives 0.6.
        const float weight = 1.0f - std::fabs(2.0f * x - 1.0f);
        const auto read = [&](const dsp::DelayLine<float> &line) {
            const float d0 = line.read(i);
            return d0 + (line.read(i + 1) - d0) * f;
        };
        out.first += weight * read(buffers[firstLoop]);
        out.second += weight * read(buffers[secondLoop]);
    }
    return out;
}

NoiseLoop::NoiseLoop(float rate)
    : sampleRate(rate), oscillator(rate), outputScale(1.25f * std::sqrt(rate / 44100.0f))
{
    // The callback holds this, so it stays bound to the object at its present address.
    countdown.callback = [this] { updateHighpass(); };
    updateHighpass();
}

void NoiseLoop::updateHighpass() noexcept
{
    highpassCoefficient = 2.0f * dsp::prewarpedTangent(frequency * 3.1415927f / sampleRate);
}

void NoiseLoop::reset() noexcept
{
    // Equal phases at zero cause no buffer swap on the first tick. The noise buffers and generator
    // carry on as they are.
    oscillator.windowPhase = oscillator.previousFirstPhase = oscillator.previousSecondPhase = 0.0f;
    oscillator.loopPhase = 0.0f;
    s1 = s2 = 0.0f;
    // Makes the highpass refresh due at the next tick.
    countdown.remaining = 1;
}

float NoiseLoop::tick() noexcept
{
    countdown.tick();
    const float y = oscillator.tick();
    const auto out = dsp::stateVariableTick(highpassCoefficient, kHighpassDamping, s1, s2, y);
    return (y - kHighpassDamping * out.bp - out.lp) * outputGain;
}

} // namespace kelmara::blocks::pland
