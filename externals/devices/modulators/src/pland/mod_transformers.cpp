/*
 * Reshapes a modulation signal one sample at a time: clipping, fading, gating, holding,
 * quantising, skewing, slew limits and decay. The macro setters map a control from 0 to 1 onto the
 * working range of a kind, and tick applies the result. Kinds that measure time in cycles or
 * seconds turn it into samples, so their timing depends on the frequency or sample rate they were
 * last given.
 */
#include "externals/devices/modulators/blocks/pland/mod_transformers.h"

#include "externals/dsp/fast_math.h"

#include <algorithm>
#include <cmath>

namespace kelmara::blocks::pland {

namespace {
// Controls raised to a power are first lifted off 0.
float lifted(float b) noexcept { return std::max(b, 0.000001f); }
constexpr std::uint64_t k_unlimited = ~std::uint64_t(0);
} // namespace

void Clipper::setMacro(float m) noexcept
{
    // The lower half cuts out the middle of the signal with a threshold falling from 0.95 to 0.
    // The upper half clips at 1 down to 0.005, and makeup brings the peaks back to 1.
    if (m < 0.5f) {
        clip = false;
        threshold = 0.95f - 1.9f * m;
    } else {
        clip = true;
        threshold = 1.995f - 1.99f * m;
        makeup = 1.0f / threshold;
    }
}

float Clipper::tick(float x, float) const noexcept
{
    const float t = threshold;
    if (clip)
        return (x > t ? t : x < -t ? -t : x) * makeup;
    // What lies beyond t is stretched back to full range and the rest becomes 0: with t = 0.5,
    // 0.75 gives 0.5 and -0.75 gives -0.5.
    if (x > 0.0f)
        return (std::clamp(x, t, 1.0f) - t) / (1.0f - t);
    return (std::clamp(x, -1.0f, -t) + 1.0f) / (1.0f - t) - 1.0f;
}

template <FadeTypeEnum Type> void Fade<Type>::update() noexcept
{
    const float p = dsp::fastPower(lifted(amount), 4.0f);
    // Only a fade-in at 0 is immediate; otherwise the time runs from 0.01 to 60 seconds, and an
    // amount of 0.5 gives about 3.76.
    const float seconds = Type == FadeTypeEnum::In && amount == 0.0f ? 0.0f : 0.01f + 59.99f * p;
    fadeSamples = seconds * sampleRate;
    // A change during a fade goes on from the present gain at the new speed.
    gain.length = static_cast<std::uint64_t>(fadeSamples * std::fabs(target - gain.current));
    dsp::linearRampStart(gain, target);
}

template <FadeTypeEnum Type> void Fade<Type>::reset() noexcept
{
    gain.current = Type == FadeTypeEnum::In ? 0.0f : 1.0f;
    gain.length = static_cast<std::uint64_t>(fadeSamples);
    dsp::linearRampStart(gain, target);
}

template struct Fade<FadeTypeEnum::In>;
template struct Fade<FadeTypeEnum::Out>;

void Gate::setMacro(float m) noexcept
{
    length = m < 0.19607843f ? 0.02f + 25.4898f * m * m : 0.02f + 5.08f * m;
    open = 1.0f - m < 0.0001f;
    update();
}

void Gate::setFrequency(float f, float sr) noexcept
{
    frequency = f;
    sampleRate = sr;
    update();
}

void Gate::update() noexcept
{
    // Before the first frequency change the gate stays open.
    if (open || !(frequency > 0.0f)) {
        openSamples = k_unlimited;
        return;
    }
    // length is in cycles: 0.5 at 2 Hz and a rate of 48000 gives 12000 samples. The cap keeps the
    // conversion to 64 bits defined.
    const float samples = length * sampleRate / frequency;
    openSamples = samples < 1.8e19f ? static_cast<std::uint64_t>(samples) : k_unlimited;
}

void IndependentSampleAndHoldModTransformer::setMacro(float m) noexcept
{
    rate = 0.5714286f + 63.42857f * dsp::fastPower(lifted(1.0f - m), 2.0f);
}

float IndependentSampleAndHoldModTransformer::tick(float x, float) noexcept
{
    // Below one cycle per sample, a single subtraction is enough to wrap the phase.
    increment = std::min(rate * normalisedFrequency, 0.99999f);
    const float q = phase;
    phase = q + increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
    float y = held;
    // q is the phase before this step, so a new value is taken one tick after the wrap.
    if (q < previous) {
        held = x;
        y = x;
    }
    previous = q;
    return y;
}

float Offset::tick(float x, float) const noexcept { return std::clamp(x + offset, -1.0f, 1.0f); }

void QuantizerModTransformer::setMacro(float m) noexcept
{
    steps = std::round(2.0f + 45.0f * dsp::fastPower(lifted(1.0f - m), 2.0f));
}

float QuantizerModTransformer::tick(float x, float) const noexcept
{
    // The range is cut into steps intervals, which makes steps + 1 levels: with 4, x = 0.3 gives
    // round(2.6) = 3 and so 0.5.
    const float n = std::round(steps * (0.5f * x + 0.5f));
    return 2.0f * n / steps - 1.0f;
}

void SampleAndHoldModTransformer::setMacro(float m) noexcept
{
    divisions = std::round(2.0f + 30.0f * dsp::fastPower(lifted(1.0f - m), 2.0f));
}

float SampleAndHoldModTransformer::tick(float x, float p) noexcept
{
    // ceil puts a phase of exactly 0 in a slot of its own; with 4 divisions 0.3 falls in slot 2. A
    // change of slot in either direction takes a new value.
    const float slot = std::ceil(p * divisions);
    float y = held;
    if (slot != lastSlot) {
        held = x;
        y = x;
    }
    lastSlot = slot;
    return y;
}

float Unipolarizer::tick(float x, float) const noexcept
{
    // The amount passes from the signal shifted into 0 to 1, through its positive half at 0.5, to
    // its absolute value at 1: x = -0.5 gives 0.25, 0 and 0.5.
    const float r = x > 0.0f ? x : 0.0f;
    if (amount < 0.5f) {
        const float u = 0.5f * x + 0.5f;
        return u + 2.0f * amount * (r - u);
    }
    return r + (2.0f * amount - 1.0f) * (std::fabs(x) - r);
}

namespace {
// The exponent falls from 7 to 1 at the middle and rises to 7 again, so inverted changes where
// both curves are straight.
void skewSetMacro(float m, bool &inverted, float &exponent) noexcept
{
    inverted = m >= 0.5f;
    const float d = 2.0f * m - 1.0f;
    exponent = 6.0f * d * d + 1.0f;
}
} // namespace

void SkewBipolar::setMacro(float m) noexcept { skewSetMacro(m, inverted, exponent); }

float SkewBipolar::tick(float x, float) const noexcept
{
    if (x == 1.0f || x == 0.0f || x == -1.0f)
        return x;
    const float a = std::fabs(x);
    const float y = inverted ? 1.0f - dsp::fastPower(1.0f - a, exponent) : std::pow(a, exponent);
    return x >= 0.0f ? y : -y;
}

void SkewUnipolar::setMacro(float m) noexcept { skewSetMacro(m, inverted, exponent); }

float SkewUnipolar::tick(float x, float) const noexcept
{
    const float v = 0.5f * x + 0.5f;
    if (v == 0.0f || v == 1.0f)
        return x;
    return inverted ? 1.0f - 2.0f * dsp::fastPower(1.0f - v, exponent) : 2.0f * dsp::fastPower(v, exponent) - 1.0f;
}

template <SlewLimitDirectionEnum Direction> void SlewLimit<Direction>::update() noexcept
{
    const float cycles = 0.002f + 1.998f * dsp::fastPower(lifted(amount), 2.0f);
    const float rate = frequency / (cycles * sampleRate);
    // 2 spans the whole range from -1 to 1, so the direction that isn't limited can follow a full
    // jump in one sample.
    up = Direction == SlewLimitDirectionEnum::Down ? 2.0f : rate;
    down = Direction == SlewLimitDirectionEnum::Up ? -2.0f : -rate;
}

template struct SlewLimit<SlewLimitDirectionEnum::Down>;
template struct SlewLimit<SlewLimitDirectionEnum::Up>;
template struct SlewLimit<SlewLimitDirectionEnum::Both>;

void TriggeredEnvelope::setMacro(float m) noexcept
{
    tau = 0.01f + 9.99f * dsp::fastPower(lifted(m), 3.0f);
    // decay is a factor per sample that brings the level to about 0.001 after tau seconds, so it
    // has to be worked out again when the sample rate changes.
    decay = dsp::fastExp2(-9.965784f / (sampleRate * tau));
}

void TriggeredEnvelope::setFrequency(float, float sr) noexcept
{
    sampleRate = sr;
    decay = dsp::fastExp2(-9.965784f / (sampleRate * tau));
}

detail::ModTransformers detail::makeModTransformers()
{
    // ModTransformerSlot selects by index, so this order must match ModTransformerType.
    return {std::make_unique<Transformer<Attenuverter>>(),
            std::make_unique<Transformer<BypassModTransformer>>(),
            std::make_unique<Transformer<Clipper>>(),
            std::make_unique<Transformer<Fade<FadeTypeEnum::In>>>(),
            std::make_unique<Transformer<Fade<FadeTypeEnum::Out>>>(),
            std::make_unique<Transformer<Gate>>(),
            std::make_unique<Transformer<IndependentSampleAndHoldModTransformer>>(),
            std::make_unique<Transformer<Offset>>(),
            std::make_unique<Transformer<QuantizerModTransformer>>(),
            std::make_unique<Transformer<SampleAndHoldModTransformer>>(),
            std::make_unique<Transformer<Unipolarizer>>(),
            std::make_unique<Transformer<SkewBipolar>>(),
            std::make_unique<Transformer<SkewUnipolar>>(),
            std::make_unique<Transformer<SlewLimit<SlewLimitDirectionEnum::Down>>>(),
            std::make_unique<Transformer<SlewLimit<SlewLimitDirectionEnum::Up>>>(),
            std::make_unique<Transformer<SlewLimit<SlewLimitDirectionEnum::Both>>>(),
            std::make_unique<Transformer<TriggeredEnvelope>>(),
            std::make_unique<Transformer<Comparator>>()};
}

} // namespace kelmara::blocks::pland
