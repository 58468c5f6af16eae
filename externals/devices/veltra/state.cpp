/*
 * Converts settings given in seconds, hertz, semitones and octaves into the ratios, increments and
 * coefficients that the voices use. Setters with several inputs store each input's part and then
 * rebuild the combined value, so they can be called in any order. Times and rates are converted
 * with the sample rate stored at construction.
 */
#include "externals/devices/veltra/state.h"

#include <cmath>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::veltra {

// For 0.1 s at 48000 Hz the length is 4800 samples, the exponent about -0.002076 and the result
// about 0.99856; multiplied 4800 times that gives 0.001. A zero length makes the exponent minus
// infinity.
float decayFactor(float seconds, float sampleRate) noexcept
{
    // ln 0.001 over the length in samples, then times log2 e, in that order.
    return dsp::fastExp2((-6.90775919f / (seconds * sampleRate)) * 1.44269502f);
}

void OscillatorStateBase::setOctave(int octaves) noexcept
{
    octaveRatio = dsp::fastExp2(static_cast<float>(octaves));
    ratio = octaveRatio * detuneRatio;
}

void OscillatorStateBase::setDetune(float semitones) noexcept
{
    detuneRatio = dsp::fastExp2(semitones / 12.0f);
    ratio = octaveRatio * detuneRatio;
}

void EnvelopeState::setAttackTime(float seconds) noexcept
{
    const float samples = seconds * sampleRate;
    // At least one sample, so a zero time gives an increment of 1 rather than a division by zero.
    attackSamples = samples > 1.0f ? samples : 1.0f;
    attackIncrement = Vec4(1.0f) / attackSamples;
}

void EnvelopeState::setDecayTime(float seconds) noexcept { decayCoefficient = 1.0f - decayFactor(seconds, sampleRate); }

void EnvelopeState::setReleaseTime(float seconds) noexcept
{
    releaseCoefficient = 1.0f - decayFactor(seconds, sampleRate);
}

void LfoStateBase::setSpeedForFrequencyMode(float hz) noexcept
{
    speed = hz;
    phaseIncrement = hz / sampleRate;
    modeFlag = rateMode == 2;
}

// White noise of fixed amplitude spreads its power over a band that widens with the rate, so the
// square root holds its level per hertz: the scale is about 0.2567 at 48000 Hz and 0.363 at 96000
// Hz.
MixerState::MixerState(float rate) noexcept : sampleRate(rate), noiseScale(std::sqrt(rate / 48000.0f) * 0.256672025f)
{
}

void MixerState::enableNoise(bool on) noexcept
{
    noiseOn = on;
    updateNoiseGain();
}

void MixerState::setNoiseGain(float g) noexcept
{
    noiseGainSetting = g;
    updateNoiseGain();
}

void MixerState::updateNoiseGain() noexcept
{
    const float setting = noiseOn ? noiseGainSetting : 0.0f;
    // The floor applies when noise is off too, so the gain stays slightly above zero.
    noiseGain = (setting > 0.0001f ? setting : 0.0001f) * noiseScale;
}

RandomState::RandomState() : engine(5489u), distribution(0.0, 1.0)
{
    std::random_device device("/dev/urandom");
    seed = device();
    engine.seed(seed);
}

void RandomState::reset() { engine.seed(seed); }

Vec4 RandomState::tick()
{
    Vec4 out;
    for (int lane = 0; lane < 4; ++lane) {
        const auto u = static_cast<float>(distribution(engine));
        out.loadAtIndex(2.0f * (u - 0.5f), lane);
    }
    return out;
}

void GlobalState::setGlideTime(float seconds) noexcept
{
    // Stored even while glide is off, so enableGlide can bring it back later.
    glideCoefficientSetting = 1.0f - decayFactor(seconds, sampleRate);
    if (glideEnabled)
        glideCoefficient = glideCoefficientSetting;
}

void GlobalState::enableGlide(bool on) noexcept
{
    glideEnabled = on;
    glideCoefficient = on ? glideCoefficientSetting : 1.0f;
}

State::State(float rate)
    : sampleRate(rate), envelope1(rate), envelope2(rate), lfo(rate), cyclingEnvelope(rate), mixer(rate), global(rate)
{
}

} // namespace kelmara::blocks::veltra
