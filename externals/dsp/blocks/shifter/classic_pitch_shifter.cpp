/*
 * Shifts pitch by sweeping two read taps, half a cycle apart, through a delay line whose newest
 * sample is the current input. The phase, from 0 up to 1, sets both tap delays and both gains, and
 * a ramp blends the tapped signal with a fixed delay of half a window. The stereo form hands the
 * same window to both sides and, while locked, pulls the right phase towards the left before it
 * ticks the two channels.
 */
#include "externals/dsp/blocks/shifter/classic_pitch_shifter.h"

#include <cmath>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::shifter {

namespace {

// The largest window the objects allow, and one sample for the second tap
// of the linear read.
std::uint64_t lineLength(float rate) noexcept { return static_cast<std::uint64_t>(0.35f * rate) + 2; }

// Floor rather than truncation, so negative input wraps upwards: -0.25 gives 0.75.
float frac(float v) noexcept { return v - std::floor(v); }

} // namespace

ClassicPitchShifter::ClassicPitchShifter(float rate)
    : sampleRate(rate),
      // Settles to 1/1000 in 0.4 s.
      lockCoefficient(1.0f - dsp::fastExp2(-6.90775528f / (0.4f * rate) * 1.442695f)), line(lineLength(rate))
{
    // Full shift at 0 semitones is harmless here: at phase 0 the first tap has gain 0 and the
    // second gain 1 at half a window, the very sample the bypass reads.
    mix.current = mix.target = 1.0f;
    mix.length = static_cast<std::uint64_t>(0.02f * rate);
}

void ClassicPitchShifter::setTransposition(float t) noexcept
{
    // A NaN counts as not zero on both sides.
    if (t == 0.0f && !(semitones == 0.0f))
        dsp::linearRampStart(mix, 0.0f);
    else if (!(t == 0.0f) && semitones == 0.0f)
        dsp::linearRampStart(mix, 1.0f);
    // Stored after the comparisons above, which need the old value. Repeating a value starts no
    // ramp, so frequent calls don't restart a fade.
    semitones = t;
    // The phase step per sample. Ignoring rounding, +12 semitones gives -1/W: the delay shrinks by
    // one sample per sample and the tap reads at double speed. -12 gives 0.5/W, half speed.
    increment = (1.0f - dsp::fastExp2(t / 12.0f)) / W;
}

void ClassicPitchShifter::setWindow(std::uint64_t h) noexcept
{
    // h must be above 0, since W divides the increment. The phase stays, so both tap delays scale
    // with W at once.
    half = h;
    W = 2.0f * static_cast<float>(h);
    increment = (1.0f - dsp::fastExp2(semitones / 12.0f)) / W;
}

float ClassicPitchShifter::linearRead(float position) const noexcept
{
    // The cast truncates, so position must not be negative. 10.25 reads 10 and 11 and takes a
    // quarter of the way between them.
    const auto i = static_cast<std::uint64_t>(position);
    const float f = position - static_cast<float>(i);
    const float s0 = line.read(i);
    return s0 + f * (line.read(i + 1) - s0);
}

float ClassicPitchShifter::tick(float x) noexcept
{
    line.write(x);
    dsp::linearRampAdvance(mix);
    const float m = mix.current;
    const float p = phase;
    // One wrap is enough while the increment stays below 1 in size. This sample still uses the old
    // phase p.
    float next = p + increment;
    if (next >= 1.0f)
        next -= 1.0f;
    else if (next < 0.0f)
        next += 1.0f;
    // A tiny negative phase plus 1 rounds to 1, which would read past the window.
    if (next == 1.0f)
        next = 0.99999988f;
    phase = next;
    const float q = frac(p + 0.5f);
    const float a = linearRead(p * W), b = linearRead(q * W);
    // Gain is 0 at phase 0, where the delay jumps, and 1 at 0.5. The sum runs from 1 to 1.5, the
    // latter at p = 0.25.
    const float gA = 4.0f * p * (1.0f - p), gB = 4.0f * q * (1.0f - q);
    const float bypass = line.read(half);
    return m * (a * gA + b * gB) + (1.0f - m) * bypass;
}

StereoClassicPitchShifter::StereoClassicPitchShifter(float rate) : shifters(rate), sampleRate(rate) {}

void StereoClassicPitchShifter::setTransposition(const Pair &t) noexcept
{
    phaseLock = t.left == t.right && shifters.left.phase != shifters.right.phase;
    shifters.left.setTransposition(t.left);
    shifters.right.setTransposition(t.right);
}

void StereoClassicPitchShifter::setWindowSize(float seconds) noexcept
{
    // 0.1 s at 48,000 Hz gives h = 2400.
    const auto h = static_cast<std::uint64_t>(std::round(sampleRate * seconds / 2.0f));
    shifters.left.setWindow(h);
    shifters.right.setWindow(h);
}

Pair StereoClassicPitchShifter::tick(const Pair &x) noexcept
{
    if (phaseLock) {
        ClassicPitchShifter &r = shifters.right;
        // The shorter way round the circle: left 0.9 and right 0.1 give 0.8, which becomes -0.2,
        // so the right phase falls through 0.
        float e = shifters.left.phase - r.phase;
        if (e > 0.5f)
            e -= 1.0f;
        else if (e < -0.5f)
            e += 1.0f;
        // Close phases are made exactly equal, so that the next setTransposition finds no
        // difference and drops the lock.
        if (std::abs(e) > 0.0001f)
            r.phase = frac(r.phase + e * r.phaseLockCoefficient());
        else
            r.phase = shifters.left.phase;
    }
    return {shifters.left.tick(x.left), shifters.right.tick(x.right)};
}

} // namespace kelmara::blocks::shifter
