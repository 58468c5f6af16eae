/*
 * Runs the tape echo as a loop: the lines are read, the result is clipped, and it is mixed with
 * the treated input and written back. Setters change fields that the next tick picks up. One
 * reverb serves three places in the path, and the location test lets at most one of them run per
 * sample. In mid/side mode the lines hold mid on the left and side on the right, so the signal is
 * encoded before the write and decoded right after the read.
 */
#include "externals/dsp/blocks/echo/echo.h"

#include <algorithm>
#include <cmath>

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::echo {

Echo::Echo(float fs)
    : delayLine(fs), gateSampleRate(fs), gateDecayCoefficient(dsp::onePoleCoefficient(0.03f, fs)),
      gateAttackCoefficient(dsp::onePoleCoefficient(0.001f, fs)),
      gateReleaseCoefficient(dsp::onePoleCoefficient(0.05f, fs)), ducker(fs), modulation(fs), reverb(fs),
      noisePlayer(fs), wobblePlayer(fs)
{
    ducker.slope = {0.2f, 0.2f};
    ducker.computeCoeff();
    reverb.setBandwidthFrequency({16000.0f, 16000.0f});
    reverb.setDampingFrequency({12000.0f, 12000.0f});
    computeGains();
}

void Echo::computeGains() noexcept
{
    gains = dsp::computeDryWetGains(mix, dryWetLaw == 1 ? dsp::DryWetGainMode::SinCos : dsp::DryWetGainMode::Linear);
}

void Echo::setDryWet(double m) noexcept
{
    mix = static_cast<float>(m);
    computeGains();
}

void Echo::setDryWetMode(int law) noexcept
{
    if (law < 0 || law > 1)
        return;
    dryWetLaw = law;
    computeGains();
}

void Echo::setChannelMode(int mode) noexcept
{
    if (mode >= 0 && mode <= 2)
        channelMode = mode;
}

void Echo::setGateOn(bool on) noexcept
{
    // Only the change from off to on closes the gate; repeating the call during a sound does not
    // cut it.
    if (on && !gateOn) {
        gateOpen = false;
        gateGain = 0;
        gateEnvelope = 0;
    }
    gateOn = on;
}

void Echo::setGateThreshold(float dB) noexcept
{
    gateOpenLevel = gainOf(dB);
    // Closing at half the opening level keeps a signal near the threshold from making the gate
    // chatter. For -12 dB the levels are about 0.25 and 0.125.
    gateCloseLevel = 0.5f * gateOpenLevel;
}

void Echo::setGateRelease(float seconds) noexcept
{
    gateReleaseTime = seconds;
    gateReleaseCoefficient = dsp::onePoleCoefficient(seconds, gateSampleRate);
}

void Echo::setRepitch(bool on) noexcept
{
    if (on == delayLine.repitch)
        return;
    delayLine.repitch = on;
    // Only the heads of the selected mode advance in a tick, so those of the other mode are out of
    // date and must start over.
    delayLine.resetModulation();
}

void Echo::setDuckOn(bool on) noexcept
{
    // The ducker does not run while off, so its old state must not shape the first samples after
    // switching on.
    if (on && !duckOn)
        ducker.reset();
    duckOn = on;
}

void Echo::setDuckRelease(float seconds) noexcept
{
    ducker.releaseTime = {seconds, seconds};
    ducker.computeCoeff();
}

void Echo::setModulationWaveform(int w) noexcept
{
    if (w >= 0 && w <= 5)
        modulation.waveform = w;
}

void Echo::setReverbLocation(int location) noexcept
{
    if (location < 0 || location > 2)
        return;
    // Without the reset, the tail from the old place would spill into the new one.
    if (location != reverbLocation)
        reverb.reset();
    reverbLocation = location;
}

void Echo::setNoiseAmount(float a) noexcept
{
    noiseAmount = a;
    // At or below this limit the tick skips the player, which then holds its position.
    noiseActive = a > 0.001f;
}

void Echo::setWobbleAmount(float a) noexcept
{
    wobbleAmount = a;
    wobbleActive = a > 0.001f;
}

template <std::size_t N> void Echo::morph(EchoMorphableBufferPlayer<N> &player, float v) noexcept
{
    constexpr float halfPi = 1.5707964f;
    // With N = 5 and v = 0.6, x is 2.4: index 2, and weights of about 0.81 and 0.59, whose squares
    // add up to 1. At v = 1 the index stays at 3 and the whole weight goes to the last table. v
    // must not be negative.
    const float x = static_cast<float>(N - 1) * v;
    const auto index = std::min(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(N - 2));
    const float a = (x - static_cast<float>(index)) * halfPi;
    player.index = index;
    player.weights = {dsp::sineApprox(halfPi - a), dsp::sineApprox(a)};
}

void Echo::setNoiseMorph(float v) noexcept { morph(noisePlayer, v); }
void Echo::setWobbleMorph(float v) noexcept { morph(wobblePlayer, v); }

Pair Echo::reverbOf(const Pair &p) noexcept
{
    const float m = (p.left + p.right) * 0.5f;
    // The side part enters at about 71 percent, so a signal of 1 on the left alone feeds the lanes
    // 0.85 and 0.15.
    const float s = (p.left - p.right) * 0.35355338f;
    const dsp::StereoPair<Pair> out = reverb.tick({m + s, m - s});
    return {out.left.left, out.right.right};
}

Pair Echo::tick(const Pair &x) noexcept
{
    const bool midSide = channelMode == 2;
    const bool pingPong = channelMode == 1;
    const Pair modIn = midSide ? Pair{(x.left + x.right) * 0.5f, (x.left - x.right) * 0.5f} : x;
    const Pair mod = modulation.tick(modIn);
    const float w = wobbleActive ? wobblePlayer.tick()[0] * wobbleAmount : 0.0f;
    const float depth = modulationDepth * (depthMultiplier ? 3.0f : 1.0f);
    Pair d = delayLine.tickRead({w + depth * mod.left, w + depth * mod.right});
    if (midSide)
        d = {d.left + d.right, d.left - d.right};
    const Pair fb = EchoFilter<float>::clip(d);
    // At an amount of zero the reverb is not ticked; its tail stands still and goes on when the
    // amount returns.
    const bool reverbOn = reverbAmount != 0.0f;
    const Pair e = reverbLocation == 2 && reverbOn ? Pair(reverbAmount) * reverbOf(fb) : Pair{};

    Pair s = x * Pair(inputGain);
    if (noiseActive)
        s += Pair(noisePlayer.tick()[0] * noiseAmount);
    if (gateOn) {
        // The gate listens to the raw input, so the added noise cannot open it, yet is muted with
        // the rest.
        const float peak = std::max(std::fabs(x.left), std::fabs(x.right));
        gateEnvelope = std::max(gateEnvelope - gateEnvelope * gateDecayCoefficient, peak);
        float target = 0.0f;
        float coefficient = gateReleaseCoefficient;
        // An envelope of 0.2 with levels 0.25 and 0.125 keeps an open gate open but does not open
        // a closed one.
        if (gateOpen || gateEnvelope > gateOpenLevel) {
            gateOpen = gateEnvelope > gateCloseLevel;
            if (gateOpen) {
                target = 1.0f;
                coefficient = gateAttackCoefficient;
            }
        } else {
            gateOpen = false;
        }
        gateGain += (target - gateGain) * coefficient;
        s *= Pair(gateGain);
    }
    // Placed after the gate, so the tail rings on when the gate closes.
    if (reverbLocation == 0 && reverbOn)
        s += Pair(reverbAmount) * reverbOf(s);
    if (pingPong)
        s = {(s.left + s.right) * 0.70710677f, 0.0f};

    const Pair f = fb + Pair(reverbAmount) * e;
    // Ping-pong applies the gain squared on one crossing and none on the other, so a round trip
    // loses as much as two stereo passes.
    const Pair v = pingPong ? Pair{f.right * (feedbackGain * feedbackGain), f.left} : Pair(feedbackGain) * f;
    Pair u = feedbackInvert ? s - v : s + v;
    if (midSide)
        u = {(u.left + u.right) * 0.5f, (u.left - u.right) * 0.5f};
    delayLine.write(u);

    Pair o = fb + e;
    if (reverbLocation == 1 && reverbOn)
        o += Pair(reverbAmount) * reverbOf(o);
    const float m = (o.left + o.right) * 0.5f;
    const float side = (o.left - o.right) * 0.5f * width;
    o = {m + side, m - side};
    if (duckOn) {
        // The key is the input before any gain, and only the wet signal is ducked.
        const float key = std::max(std::fabs(x.left), std::fabs(x.right));
        o = ducker.tick(o, Pair(key));
    }
    // Unless clipped, the dry signal bypasses both the input and the output gain.
    const Pair dry = dryClip ? EchoFilter<float>::clip(x * Pair(inputGain)) * Pair(outputGain) : x;
    return o * Pair(outputGain) * Pair(gains.wet) + dry * Pair(gains.dry);
}

// Settings survive; the heads land on the current delay times without a glide.
void Echo::reset() noexcept
{
    delayLine.clear();
    delayLine.resetModulation();
    ducker.reset();
    gateOpen = false;
    gateGain = 0;
    gateEnvelope = 0;
    modulation.reset();
    reverb.reset();
    noisePlayer.rewind();
    wobblePlayer.rewind();
}

void Echo::clear() noexcept
{
    delayLine.clear();
    reverb.reset();
}

} // namespace kelmara::blocks::echo
