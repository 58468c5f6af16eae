#pragma once

// The noise loop: two loops of recorded noise, each read by two heads half
// a loop apart at the period of the wanted frequency, crossfaded by a pair
// of fade windows; a loop whose window has faded out is swapped with the
// buffer that has been recording, so the timbre moves while the pitch
// stays. A high-pass at half the frequency follows.

#include <cstdint>

#include "externals/dsp/delay/delay_line.h"
#include "externals/dsp/spectral/countdown_trigger.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::pland {

struct WindowPair {
    float first, second;
};

class FadingNoiseLoopOscillator {
  public:
    /// Fills the three buffers from fixed generator words.
    explicit FadingNoiseLoopOscillator(float rate);

    void initializeNoiseBuffers();
    void setFrequency(float f) noexcept;
    void setRate(float r) noexcept;
    void setFade(float v) noexcept;
    float tick() noexcept;
    WindowPair tickFadeWindows() noexcept;
    WindowPair tickAndReadNoiseBuffers() noexcept;

    float sampleRate;
    float loopLength = 1.0f;
    float fadeShape = 0.0f;
    float gainSpread = 1.0f;
    float previousFirstPhase = 0.0f, previousSecondPhase = 0.0f;
    float gainA = 1.0f, gainB = 1.0f;
    std::uint64_t bufferLength;
    std::uint64_t firstLoop = 1, secondLoop = 0, record = 2;
    float lowpassState = 0.0f;
    float b0, b1, a1;
    float windowPhase = 0.0f, windowIncrement = 0.0f;
    float loopPhase = 0.0f, loopIncrement = 0.0f;
    dsp::UniformNoiseBase<unsigned int> generator;
    dsp::DelayLine<float> buffers[3];

  private:
    void shapeFade() noexcept;
    float fade = 0.0f;
};

class NoiseLoop {
  public:
    explicit NoiseLoop(float rate);
    // The countdown's callback holds this block's address.
    NoiseLoop(const NoiseLoop &) = delete;
    NoiseLoop &operator=(const NoiseLoop &) = delete;

    void setFrequency(float f) noexcept
    {
        oscillator.setFrequency(f);
        frequency = f;
    }
    void setRate(float r) noexcept { oscillator.setRate(r); }
    void setFade(float v) noexcept
    {
        oscillator.setFade(v);
        fade = v;
        outputGain = (2.0f - v) * outputScale;
    }
    /// Windows and heads back to phase 0, the high-pass cleared and its
    /// coefficient recomputed on the next sample; buffers and roles stay.
    void reset() noexcept;
    float tick() noexcept;

    float sampleRate;
    FadingNoiseLoopOscillator oscillator;
    float s1 = 0.0f, s2 = 0.0f;
    float highpassCoefficient = 0.0f;
    CountdownTrigger countdown{32};
    float frequency = 1.0f;
    float fade = 0.0f;
    float outputGain = 2.0f;
    float outputScale;

  private:
    void updateHighpass() noexcept;
};

} // namespace kelmara::blocks::pland
