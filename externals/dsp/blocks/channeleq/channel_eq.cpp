/*
 * Computes the coefficients of a channel equaliser: a fixed high-pass, a low shelf, a mid peak, a
 * high shelf and a low-pass that follows the high gain. The constructor sets starting values, and
 * each gain or frequency setter rewrites its own filter's coefficients. The setters leave the
 * filter states alone; only reset() clears them.
 */
#include "externals/dsp/blocks/channeleq/channel_eq.h"

#include <algorithm>
#include <cmath>

namespace kelmara::blocks::channeleq {

namespace {

constexpr float shelfDamping = 1.6492962f;

// The square root of a gain, 0 below the smallest normal float.
float guardedSqrt(float a) noexcept { return a >= 1.17549435e-38f ? std::sqrt(a) : 0.0f; }

BandFilter flatShelf(float G) noexcept
{
    BandFilter b;
    b.G = Frame(G);
    b.k = Frame(shelfDamping);
    // A band gain equal to the damping is what the shelf setters give at an amplitude of 1, so the
    // shelf starts flat.
    b.band = Frame(shelfDamping);
    return b;
}

} // namespace

ChannelEq::ChannelEq(float sampleRate) noexcept : mSampleRate(sampleRate)
{
    // The constants are 2 pi times 185.87, 2900, 22000, 1500 and 80 Hz.
    mLowShelf = flatShelf(dsp::prewarp(1167.86108f / sampleRate));
    mHighShelf = flatShelf(dsp::prewarp(18221.2383f / sampleRate));
    mLowpass.G = Frame(dsp::prewarp(138230.078f / sampleRate));
    mMidPeak.G = Frame(dsp::prewarp(9424.77832f / sampleRate));
    mMidPeak.k = Frame(2.0f);
    mMidPeak.band = Frame(2.0f);
    const float K = dsp::prewarp(502.654846f / sampleRate);
    // First-order high-pass: the two feedforward terms cancel for a constant input, so DC is
    // removed.
    mHighpassB0 = Frame(2.0f / (K + 2.0f));
    mHighpassB1 = Frame(-2.0f / (K + 2.0f));
    mHighpassA1 = Frame((K - 2.0f) / (K + 2.0f));
}

void ChannelEq::setLowGain(double db) noexcept
{
    const auto A = static_cast<float>(dsp::fastDbToAmp(db));
    // The corner runs from 201 Hz at an amplitude of 0.18 down to 101 Hz at 5.6.
    const float held = std::clamp(A, 0.18f, 5.6f);
    // Only the corner is limited to this range; the shelf gain is not. At an amplitude of 1 it is
    // 185.87 Hz, the constructor's value.
    const float w = (held * -115.925926f + 1283.78699f) / mSampleRate;
    const float root = guardedSqrt(A);
    // Dividing by the fourth root of A centres the slope on w, since the zeros lie sqrt(A) above
    // the poles. For A = 4, G shrinks by about 1.41 and the band term doubles.
    mLowShelf.G = Frame(dsp::prewarp(w) / guardedSqrt(root));
    mLowShelf.k = Frame(shelfDamping);
    mLowShelf.low = Frame(A);
    mLowShelf.band = Frame(shelfDamping * root);
    mLowShelf.high = Frame(1.0f);
}

void ChannelEq::setMidGain(double db) noexcept
{
    mMidGain = Frame(static_cast<float>(dsp::fastDbToAmp(db)));
    updateMidPeak();
}

void ChannelEq::setMidFrequency(float hz) noexcept
{
    mMidFrequency = Frame(hz);
    updateMidPeak();
}

void ChannelEq::updateMidPeak() noexcept
{
    // Lane 0 stands for all lanes, as the setters fill them with one value.
    const float A = mMidGain[0];
    const float w = (1.0f / mSampleRate) * (mMidFrequency[0] * 6.28318548f);
    // The gain never comes near 0 here (-12 dB at least), so 1/sqrt(A) is unguarded.
    const float k = 2.0f / std::sqrt(A);
    mMidPeak.G = Frame(dsp::prewarp(w));
    mMidPeak.k = Frame(k);
    mMidPeak.low = Frame(1.0f);
    mMidPeak.band = Frame(A * k);
    mMidPeak.high = Frame(1.0f);
}

void ChannelEq::setHighGain(float db) noexcept
{
    const float A = dsp::decibelsToGain(db);
    const float root = guardedSqrt(A);
    // Multiplied where the low shelf divides, because here the zeros lie below the poles.
    mHighShelf.G = Frame(dsp::prewarp(18221.2383f / mSampleRate) * guardedSqrt(root));
    mHighShelf.k = Frame(shelfDamping);
    mHighShelf.low = Frame(1.0f);
    mHighShelf.band = Frame(shelfDamping * root);
    mHighShelf.high = Frame(A);
    // From 8730 Hz at an amplitude of 0.18 up to 22 kHz at 1.
    const float held = std::max(std::min(A, 1.0f), 0.18f);
    mLowpass.G = Frame(dsp::prewarp((held * 101680.328f + 36549.75f) / mSampleRate));
}

void ChannelEq::reset() noexcept
{
    mHighpassState = Frame(0.0f);
    for (BandFilter *b : {&mLowShelf, &mMidPeak, &mHighShelf}) {
        b->s1 = Frame(0.0f);
        b->s2 = Frame(0.0f);
    }
    mLowpass.s1 = Frame(0.0f);
    mLowpass.s2 = Frame(0.0f);
}

} // namespace kelmara::blocks::channeleq
