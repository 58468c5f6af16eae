/*
 * Runs a stereo modulated delay whose character comes from a preset: voice count, phase offsets,
 * weights and delay law. Each frame mixes the previous frame's taps into the input, writes the
 * result to one delay line, lets each active voice read it at a time set by its LFO, then applies
 * width, warmth and dry/wet. Vibrato offset and LFO shape are kept as raw values so that a mode
 * change can apply them again. tick() must run once per sample, because it advances the LFOs.
 */
#include "externals/dsp/blocks/chorus/chorus.h"

#include <algorithm>
#include <cmath>

#include "externals/dsp/dry_wet.h"
#include "externals/dsp/fast_math.h"
#include "externals/dsp/lanewise.h"
#include "externals/dsp/waveshaping/sine_saturator.h"

namespace kelmara::blocks::chorus {

namespace {

constexpr float halfPi = 1.5707964f;
constexpr float butterworthDamping = 1.4142135f;

// u = (m + 1) / 2: the LFO value on 0..1.
Pair unipolar(const Pair &m) noexcept { return (m + Pair(1.0f)) * Pair(0.5f); }

// With a = 1 voice 0 sweeps 0 to 10 ms and voice 1 sweeps 5 to 10 ms; at m = 0 they sit at 5 ms
// and 7.5 ms. The amount scales the whole delay, not just the swing.
Pair classicLaw(const Pair &m, float a, std::uint64_t voice) noexcept
{
    const Pair u = unipolar(m);
    if (voice == 0)
        return Pair(a) * (u * Pair(0.01f));
    return Pair(a) * (u * Pair(0.005f) + Pair(0.005f));
}

// The amount scales only the swing: the centre stays at 13.6 ms, and a = 1 ranges from 10.27 to
// 16.93 ms.
Pair ensembleLaw(const Pair &m, float a, std::uint64_t) noexcept { return Pair(a) * m * Pair(0.00333f) + Pair(0.0136f); }

// Sweeps 0 to 43.61 ms at a = 1, which still fits the 50 ms line.
Pair vibratoLaw(const Pair &m, float a, std::uint64_t) noexcept { return Pair(a * 0.04361f) * unipolar(m); }

Pair noDelayLaw(const Pair &, float, std::uint64_t) noexcept { return Pair(0.0f); }

} // namespace

ChorusModeParameters getDefaultModeParameters()
{
    ChorusModeParameters p;
    p.mOutputGains[0] = Pair(1.0f);
    p.mDelayTimeScaling = noDelayLaw;
    return p;
}

ChorusModeParameters getClassicModeParameters()
{
    ChorusModeParameters p;
    p.mNumVoices = 2;
    p.mPhaseOffsets = {Pair{0.0f, 0.25f}, Pair{0.25f, 0.0f}, Pair{}};
    p.mFeedbackGains[0] = Pair(1.0f);
    p.mOutputGains = {Pair(0.5f), Pair(0.5f), Pair{}};
    p.mDelayTimeScaling = classicLaw;
    return p;
}

ChorusModeParameters getEnsembleModeParameters()
{
    ChorusModeParameters p;
    p.mNumVoices = 3;
    // The single-precision 0.3333 and 0.6666, not thirds.
    p.mPhaseOffsets = {Pair(0.0f), Pair(0.3333f), Pair(0.6666f)};
    p.mFeedbackGains[0] = Pair(1.0f);
    // Voice 0 is heard on the left only, voice 1 on the right only and voice 2 on both, so the
    // mono sum leaves as stereo.
    p.mOutputGains = {Pair{0.5f, 0.0f}, Pair{0.0f, 0.5f}, Pair(0.5f)};
    p.mSumToMono = true;
    p.mDelayTimeScaling = ensembleLaw;
    return p;
}

ChorusModeParameters getVibratoModeParameters()
{
    ChorusModeParameters p;
    // Half a cycle between the channels is the maximum spread; setVibratoOffset() scales it down.
    p.mPhaseOffsets[0] = Pair{0.0f, 0.5f};
    p.mOutputGains[0] = Pair(1.0f);
    p.mApplyWidth = false;
    p.mApplyDryWet = false;
    p.mApplyLfoShaping = true;
    p.mDelayTimeScaling = vibratoLaw;
    return p;
}

// Two stages share the range: up to s = 0.5 the fourth-power mix grows to 0.25, and from there the
// triangle fades in. s = 0.25 gives 0.125 and 0; s = 0.75 gives 0.25 and 0.5.
void Modulator::setShaping(float s) noexcept
{
    mShaping = s;
    mPeakMix = std::clamp(s * 0.5f, 0.0f, 0.25f);
    mTriangleMix = std::clamp(2.0f * s - 1.0f, 0.0f, 1.0f);
}

Pair Modulator::tick() noexcept
{
    Pair q = mPhase + mPhaseOffset;
    // The offset can push the phase past 1, so floor brings it back into the range shape()
    // expects.
    q = q - Pair{std::floor(q.left), std::floor(q.right)};
    Pair next = mPhase + mPhaseIncrement;
    // One subtraction is enough only while the increment lies below 1, that is, the LFO frequency
    // below the sample rate.
    if (next.left >= 1.0f)
        next.left -= 1.0f;
    if (next.right >= 1.0f)
        next.right -= 1.0f;
    mPhase = next;
    return applyShapingToPhase(q);
}

Pair Modulator::applyShapingToPhase(const Pair &q) const noexcept { return {shape(q.left), shape(q.right)}; }

float Modulator::shape(float q) const noexcept
{
    // A triangle in sine phase: q = 0, 0.25, 0.5 and 0.75 give 0, 1, 0 and -1.
    const float tri = 1.0f - std::fabs(2.0f - std::fabs(4.0f * q - 3.0f));
    if (mShaping == 0.0f)
        return dsp::sineApprox(tri * halfPi);
    if (mShaping == 1.0f)
        return tri;
    const float w = dsp::sineApprox(tri * halfPi);
    const float w2 = w * w;
    const float sign = w >= 0.0f ? 1.0f : -1.0f;
    // The fourth power loses the sign, so it is put back. Peaks stay at 1 while mid values shrink:
    // w = 0.5 with a mix of 0.25 gives 0.375 + 0.0156 = 0.391.
    const float shaped = (1.0f - mPeakMix) * w + mPeakMix * sign * (w2 * w2);
    if (mShaping <= 0.5f)
        return shaped;
    return (1.0f - mTriangleMix) * shaped + mTriangleMix * tri;
}

Chorus::Chorus(float sampleRate)
    : mModulators{Modulator(sampleRate), Modulator(sampleRate), Modulator(sampleRate)},
      mParameters(getDefaultModeParameters()), mDcBlockState(dsp::kSineSaturatorRest), mSampleRate(sampleRate)
{
    mDelayLine.resize(static_cast<std::uint64_t>(0.05f * sampleRate));
    // 31.415928 and 42455.484 are 2 pi times 5 Hz and 6757 Hz.
    mDcBlockCoeff = Pair(dsp::prewarp(31.415928f / sampleRate));
    mLowpassCoeff = Pair(dsp::prewarp(42455.484f / sampleRate));
}

void Chorus::setMode(ChorusModes mode)
{
    // The mode and its parameters must be stored first, since the two setters called at the end
    // read them.
    mMode = mode;
    switch (mode) {
    case ChorusModes::Classic: mParameters = getClassicModeParameters(); break;
    case ChorusModes::Ensemble: mParameters = getEnsembleModeParameters(); break;
    case ChorusModes::Vibrato: mParameters = getVibratoModeParameters(); break;
    default: mParameters = getDefaultModeParameters(); break;
    }
    for (std::uint64_t i = 0; i < mParameters.mNumVoices; ++i) {
        mModulators[i].resetPhase();
        mModulators[i].setPhaseOffset(mParameters.mPhaseOffsets[i]);
    }
    mUseWidth = mParameters.mApplyWidth;
    mUseDryWet = mParameters.mApplyDryWet;
    // Replaces the offset the loop gave voice 0 with the scaled one in Vibrato; the next call
    // turns shaping off for modes that do not use it.
    setVibratoOffset(mVibratoOffset);
    setLfoShaping(mLfoShaping);
}

void Chorus::setFeedback(float f) noexcept
{
    mFeedback = f;
    // At 0 the feedback gain discards the signal anyway, so the clipper is skipped.
    mClipFeedback = f > 0.0f;
    mFeedbackGain = Pair(mInvertFeedback ? -f : f);
}

void Chorus::setInvertFeedback(bool on) noexcept
{
    // Works from the stored amount, so this and setFeedback() may be called in either order.
    mInvertFeedback = on;
    mFeedbackGain = Pair(on ? -mFeedback : mFeedback);
}

void Chorus::setLfoShaping(float s) noexcept
{
    mLfoShaping = s;
    // Only voice 0 is shaped; Vibrato, the one preset that allows shaping, has a single voice.
    mModulators[0].setShaping(mParameters.mApplyLfoShaping ? s : 0.0f);
}

void Chorus::setVibratoOffset(float v) noexcept
{
    mVibratoOffset = v;
    const Pair &offset = mParameters.mPhaseOffsets[0];
    mModulators[0].setPhaseOffset(mMode == ChorusModes::Vibrato ? offset * Pair(v) : offset);
}

void Chorus::setWarmth(float w) noexcept
{
    mWarmth = Pair(w);
    mWarmthOn = w > 0.0f;
}

void Chorus::setDryWet(float x) noexcept
{
    const auto g = dsp::computeDryWetGains(x, dsp::DryWetGainMode::SinCos);
    mDryGain = g.dry;
    mWetGain = g.wet;
}

void Chorus::reset() noexcept
{
    mDelayLine.clear();
    mLowpassState1 = Pair(0.0f);
    mLowpassState2 = Pair(0.0f);
    mDcBlockState = Pair(dsp::kSineSaturatorRest);
    for (Modulator &m : mModulators)
        m.resetPhase();
}

Pair Chorus::clipFeedback(const Pair &fb) noexcept
{
    static const float bias = 0.0025f;
    static const float shapedBias = dsp::fastTanh(dsp::fastTanh(bias));
    const auto clip = [](float x) {
        // 1.8914318 is the inverse of 0.5287, so quiet signals pass at about unity gain.
        // Subtracting the shaped bias maps 0 to 0, and the clamp below stops the bias from raising
        // a small value.
        const float r = (dsp::fastTanh(dsp::fastTanh(x * 0.5287f + bias)) - shapedBias) * 1.8914318f;
        const float limit = std::fabs(x);
        return std::clamp(r, -limit, limit);
    };
    return dsp::lanewise(clip, fb);
}

Pair Chorus::tickDelay(const Pair &x) noexcept
{
    mDelayLine.write(x);
    const float longest = static_cast<float>(mDelayLine.size()) - 2.0f;
    // Below one frame reads one frame back (NaN too), past N - 2 is held there.
    const auto frames = [longest](float d) { return d >= 1.0f ? std::min(d, longest) : 1.0f; };
    Pair w(0.0f);
    for (std::uint64_t i = 0; i < mParameters.mNumVoices; ++i) {
        const Pair m = mModulators[i].tick();
        const Pair t = mParameters.mDelayTimeScaling(m, mAmount, i);
        const Pair d = dsp::lanewise(frames, t * Pair(mSampleRate));
        const auto read = [this](float delay, float Pair::*lane) {
            // The delay is at least 1, so n - 1 cannot wrap below zero. A delay of 480.25 reads
            // 479 to 482 with f = 0.25.
            const auto n = static_cast<std::uint64_t>(delay);
            const auto f = static_cast<float>(static_cast<double>(delay) - static_cast<double>(n));
            return dsp::hermiteCubic(mDelayLine.read(n - 1).*lane, mDelayLine.read(n).*lane,
                                   mDelayLine.read(n + 1).*lane, mDelayLine.read(n + 2).*lane, f);
        };
        const Pair tap{read(d.left, &Pair::left), read(d.right, &Pair::right)};
        // Stored before weighting, because the feedback path applies its own gains in the next
        // frame.
        mLastTaps[i] = tap;
        w = w + mParameters.mOutputGains[i] * tap;
    }
    return w;
}

Pair Chorus::warmth(const Pair &e) noexcept
{
    const Pair lp = dsp::stateVariableTick(mLowpassCoeff, Pair(butterworthDamping), mLowpassState1, mLowpassState2, e).lp;
    const Pair q = dsp::lanewise(dsp::sineSaturate, lp);
    // Subtracting the one-pole output from q removes the slow and constant part, including any
    // offset the saturator adds.
    const Pair hp = q - dsp::onePoleTick(mDcBlockCoeff, mDcBlockState, q);
    return (Pair(1.0f) - mWarmth) * e + mWarmth * hp;
}

Pair Chorus::tick(const Pair &input) noexcept
{
    const Pair y = mParameters.mSumToMono ? Pair((input.left + input.right) * 0.5f) : input;
    Pair fb(0.0f);
    // Has to come before tickDelay(), which overwrites the taps; the loop is therefore one frame
    // longer than the voice's delay.
    for (std::uint64_t i = 0; i < mParameters.mNumVoices; ++i)
        fb = fb + mParameters.mFeedbackGains[i] * mLastTaps[i];
    if (mClipFeedback)
        fb = clipFeedback(fb);
    Pair w = tickDelay(y + mFeedbackGain * fb);
    if (mUseWidth) {
        // Width scales only the side signal: (1, 0) at width 0.5 becomes (0.75, 0.25), and width 0
        // gives mono.
        const float mid = (w.left + w.right) * 0.5f;
        const float side = (w.left - w.right) * 0.5f * mWidth;
        w = Pair{mid + side, mid - side};
    }
    if (mWarmthOn)
        w = warmth(w);
    if (mUseDryWet)
        return (w * mGain) * Pair(mWetGain) + input * Pair(mDryGain);
    return w * mGain;
}

} // namespace kelmara::blocks::chorus
