/*
 * Holds the pitch and loudness laws of a voice: a table-based tuning skew, a frequency-dependent
 * gain, and the glide that produces each sample's phase step. The skew and gain are pure functions
 * of their arguments, while the glide carries its state in the voice record from call to call.
 */
#include "externals/devices/veltra/voice_pitch.h"

#include <array>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::veltra {

float calcSkewFactor(int note, float depth) noexcept
{
    // Hz for notes 24 to 83.
    static constexpr std::array<float, 60> skewedPitches = {
        32.7f,  34.6f,  36.6f,  38.8f,  41.1f,  43.7f,  46.4f,  49.4f,  52.2f,  55.2f,  58.3f,  61.7f,
        65.3f,  69.2f,  73.3f,  77.8f,  82.4f,  87.6f,  92.9f,  98.3f,  103.9f, 109.9f, 116.4f, 123.4f,
        130.7f, 138.6f, 146.8f, 155.6f, 165.0f, 175.1f, 185.7f, 196.2f, 207.7f, 219.8f, 233.1f, 248.8f,
        261.7f, 277.2f, 293.5f, 311.3f, 329.8f, 349.8f, 370.7f, 391.9f, 415.0f, 440.0f, 466.2f, 494.0f,
        523.3f, 554.8f, 587.7f, 622.3f, 659.4f, 698.4f, 740.4f, 784.3f, 831.0f, 880.6f, 931.1f, 988.0f,
    };
    const int index = note - 24;
    // Notes outside the table keep their tempered pitch; the test also guards the lookup below.
    if (index < 0 || index > 59)
        return 1.0f;
    // The factor is 1 / 0.58: depth 0 leaves the tempered pitch, 0.58 reaches the table's pitch,
    // and more extrapolates past it. Note 69 stays at 440 Hz at any depth.
    const float w = depth * 1.72413802f;
    const float f = 440.0f * dsp::fastExp2(static_cast<float>(note - 69) / 12.0f);
    return ((1.0f - w) * f + w * skewedPitches[static_cast<std::size_t>(index)]) / f;
}

float computePhon40EqualLoudness(float frequency) noexcept
{
    // ISO 226:2003, the 40-phon contour at the one-third-octave frequencies
    // 20 Hz to 12.5 kHz, in dB SPL rounded to 0.01 dB.
    static constexpr std::array<float, 29> data = {
        99.85f, 93.94f, 88.17f, 82.63f, 77.78f, 73.08f, 68.48f, 64.37f, 60.59f, 56.70f,
        53.41f, 50.40f, 47.58f, 44.98f, 43.05f, 41.34f, 40.06f, 40.01f, 41.82f, 42.51f,
        39.23f, 36.51f, 35.61f, 36.65f, 40.01f, 45.83f, 51.80f, 54.28f, 51.49f,
    };
    // Tenths of a decade above 20 Hz: one-third-octave steps.
    const float x = (dsp::fastLog2(frequency) * 0.30103001f - 1.30103219f) * 10.0f;
    // Written as a negation so that a NaN also returns here and never reaches the integer cast.
    if (!(x > 0.0f))
        return data.front();
    // 28 is the last index, so below this point i + 1 stays inside the table.
    if (x >= 28.0f)
        return data.back();
    // For 1000 Hz, x is about 16.99, so the result lies almost wholly on entry 17, 40.01 dB.
    const int i = static_cast<int>(x);
    const float t = x - static_cast<float>(i);
    return (1.0f - t) * data[static_cast<std::size_t>(i)] + t * data[static_cast<std::size_t>(i) + 1];
}

float computeNoteGain(float frequency) noexcept
{
    static const float referenceLevel = 99.85f;
    const float level = computePhon40EqualLoudness(frequency);
    // Converts dB to a linear factor through base 2. At 1000 Hz the level is 59.84 dB under the
    // reference, which becomes -0.598 dB, a gain of about 0.93.
    return dsp::fastExp2((level - referenceLevel) * 0.01f * 0.05f * 3.32192802f);
}

namespace detail {

void updateBasePhasor(VoiceState &voice, const State &state) noexcept
{
    const Vec4 &g = state.global.glideCoefficient;
    // A one-pole glide per lane: a coefficient of 1 jumps to the target and 0 holds the present
    // value. The frequency glides in Hz and the note in semitones, so the two need not match
    // midway.
    voice.glidedFrequency = g * voice.targetFrequency + (1.0f - g) * voice.glidedFrequency;
    voice.glidedNote = g * voice.note + (1.0f - g) * voice.glidedNote;
    // In cycles per sample. Bend and transposition multiply after the glide, so they act at once
    // and are not smoothed by it.
    voice.phaseIncrement = voice.glidedFrequency / state.sampleRate * voice.bendRatio * state.global.transposeRatio;
}

} // namespace detail

} // namespace kelmara::blocks::veltra
