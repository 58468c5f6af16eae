/*
 * Works out the gains and runs the filters behind the per-sample stereo tick. The setters store
 * flags, coefficients and ramp targets, and tick reads them while it advances the ramps and filter
 * states. Bass mono and its audition share the side band's state but feed its second section
 * different signals, so the setters clear the bands when the path in use changes.
 */
#include "externals/dsp/blocks/utility/utility.h"

#include "externals/dsp/fast_math.h"
#include "externals/dsp/pan_gains.h"

namespace kelmara::blocks::utility {

namespace {

constexpr float quarterPi = 0.785398163f;
constexpr float dcFrequency = 5.0f;

// The trapezoidal sections' coefficient, the angle kept below Nyquist.
float coefficientAt(float hz, float rate) noexcept { return dsp::prewarpedCoefficient(hz, rate); }

} // namespace

Pair calculateCrossfeedGains(Pair midSide, bool mono) noexcept
{
    // Gains (1, 1) give (1, 0), which leaves both channels as they are; (1, 0.5) gives (0.75,
    // 0.25), a narrower image; mono gives (0.5, 0.5).
    const float m = mono ? 1.0f : midSide.left, s = mono ? 0.0f : midSide.right;
    return {(m + s) * 0.5f, (m - s) * 0.5f};
}

Pair calculateOutputGains(float gain, float balance) noexcept
{
    // At balance 1 the angles are 0 and pi/2, so left falls to about 0 and right rises to about
    // 1.41 times gain.
    constexpr float unity = dsp::normalizedPanGains::unityPanGains;
    return {gain * (dsp::sineApprox((1.0f - balance) * quarterPi) / unity),
            gain * (dsp::sineApprox((1.0f + balance) * quarterPi) / unity)};
}

Utility::Utility(float rate)
    : crossfeed(&calculateCrossfeedGains, Pair{1.0f, 1.0f}, false), outputGains(&calculateOutputGains, 1.0f, 0.0f),
      bassCoefficient(coefficientAt(120.0f, rate)), dcCoefficient(coefficientAt(dcFrequency, rate)), sampleRate(rate)
{
}

void Utility::clearBands() noexcept
{
    mid = {};
    side = {};
}

void Utility::reset() noexcept
{
    clearBands();
    dcBand = {};
    dcLow = {};
}

void Utility::setBassMono(bool on) noexcept
{
    // During an audition the bands already run and only the side's output changes, so their state
    // is kept.
    if (on && !bassMono && !audition)
        clearBands();
    bassMono = on;
}

void Utility::setBassMonoAudition(bool on) noexcept
{
    // Leaving the audition with bass mono off needs no clearing, since setBassMono clears before
    // the bands run again.
    if (on != audition && (bassMono || on))
        clearBands();
    audition = on;
}

void Utility::setBassMonoFrequency(float hz) noexcept
{
    bassFrequency = hz;
    bassCoefficient = coefficientAt(hz, sampleRate);
}

void Utility::setDcFilter(bool on) noexcept
{
    if (on && !dcFilter) {
        dcBand = {};
        dcLow = {};
    }
    dcFilter = on;
}

// A third-order split of the side (or both bands for the audition): a
// one-pole and a damping-1 state-variable section at the same frequency.
Pair Utility::bassMonoPair(const Pair &y) noexcept
{
    const float g = bassCoefficient;
    const float m = (y.left + y.right) * 0.5f, s = (y.left - y.right) * 0.5f;
    const float sideLow1 = dsp::onePoleTick(g, side.onePole, s);
    if (!audition) {
        const float h1 = s - sideLow1;
        const auto o = dsp::stateVariableTick(g, 1.0f, side.band, side.low, h1);
        // With damping 1, h1 - bp - lp is the section's high-pass: the side loses its lows while
        // the mid passes unfiltered.
        const float sh = h1 - o.bp - o.lp;
        return {m + sh, m - sh};
    }
    const float midLow1 = dsp::onePoleTick(g, mid.onePole, m);
    const float ml = dsp::stateVariableTick(g, 1.0f, mid.band, mid.low, midLow1).lp;
    const float sl = dsp::stateVariableTick(g, 1.0f, side.band, side.low, sideLow1).lp;
    const float sideOut = bassMono ? 0.0f : sl;
    return {ml + sideOut, ml - sideOut};
}

Pair Utility::tick(const Pair &x) noexcept
{
    // Neither ramps nor filters step while muted, so they continue from where they stopped.
    if (mute)
        return {0.0f, 0.0f};
    Pair v{};
    switch (channelMode) {
    case UtilityChannelMode::left: v = Pair(polarity.left * x.left); break;
    case UtilityChannelMode::right: v = Pair(polarity.right * x.right); break;
    case UtilityChannelMode::stereo:
    case UtilityChannelMode::swap: {
        v = polarity * x;
        if (channelMode == UtilityChannelMode::swap)
            v = {v.right, v.left};
        const Pair c = crossfeed.next();
        v = {v.left * c.left + v.right * c.right, v.left * c.right + v.right * c.left};
        if (bassMono || audition)
            v = bassMonoPair(v);
        break;
    }
    default: break; // an unknown mode is silent
    }
    v *= outputGains.next();
    if (dcFilter) {
        const float gd = dcCoefficient;
        const auto l = dsp::stateVariableTick(gd, 2.0f, dcBand.left, dcLow.left, v.left);
        const auto r = dsp::stateVariableTick(gd, 2.0f, dcBand.right, dcLow.right, v.right);
        // The factor 2 on bp must match the damping passed to the sections above.
        v = {v.left - 2.0f * l.bp - l.lp, v.right - 2.0f * r.bp - r.lp};
    }
    return v;
}

} // namespace kelmara::blocks::utility
