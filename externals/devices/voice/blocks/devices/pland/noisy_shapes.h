#pragma once

// The noisy-shapes oscillator: two band-limited triangle/saw/square morphs
// with a burst of high-passed noise at the start of each cycle, detuned or
// pulled into phase, a half-rate sub-oscillator modulating noise and drive,
// and a sine shaper with antiderivative anti-aliasing. It runs at an
// internal rate of at most 44100 Hz through the sample-rate limiter.

#include <cstddef>

#include "externals/devices/voice/blocks/devices/pland/sample_rate_limiter.h"
#include "externals/dsp/function.h"
#include "externals/dsp/uniform_noise.h"
#include "externals/dsp/waveshaping/adaa_waveshaper.h"

namespace kelmara::blocks::pland {

namespace detail_noisyshapes {

using Shape = dsp::Function<float(const float &, const float &), 8>;

class BasicShapesWithNoiseOscillator {
  public:
    explicit BasicShapesWithNoiseOscillator(float rate) noexcept;

    /// One sample; noiseModulation scales the noise burst.
    float tick(float noiseModulation) noexcept;

    void setFrequency(float hz) noexcept;
    void setMorph(std::size_t a, float wa, std::size_t b, float wb) noexcept
    {
        indexA = a, weightA = wa, indexB = b, weightB = wb;
    }

    float sampleRate;
    float syncRate;
    Shape shapes[3];
    float phase = 0.0f;
    float increment;
    dsp::UniformNoiseBase<unsigned int> noise;
    float s1 = 0.0f, s2 = 0.0f;
    std::size_t indexA = 0;
    float weightA = 1.0f;
    std::size_t indexB = 1;
    float weightB = 0.0f;
    float filterGain;
    float noiseAmount = 0.0f;
};

} // namespace detail_noisyshapes

class NoisyShapesOscillator {
  public:
    explicit NoisyShapesOscillator(float hostRate) noexcept;

    void setFrequency(float f) noexcept;
    void setShape(float s) noexcept;
    void setRough(float r) noexcept;
    /// Phases, filter states, sub phase and shaper state to 0; the limiter
    /// and the noise keep theirs.
    void reset() noexcept;
    float tick() noexcept
    {
        return limiter.tick([this] { return generate(); });
    }

    float internalRate;
    detail::SampleRateLimiter<float> limiter;
    detail_noisyshapes::BasicShapesWithNoiseOscillator oscillatorA;
    detail_noisyshapes::BasicShapesWithNoiseOscillator oscillatorB;
    float subPhase = 0.0f;
    float subIncrement = 0.0f;
    dsp::AdaaWaveshaper<float, 1, dsp::adaa_shapes::FastApproxSinShapeProvider> waveshaper;
    float rough = 0.0f;
    float driveAmount = 0.0f;
    float detune = 0.0f;
    float syncAmount = 0.0f;
    float frequency = 100.0f;

  private:
    float generate() noexcept;
    void retune() noexcept;
};

} // namespace kelmara::blocks::pland
