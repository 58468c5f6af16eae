/*
 * Runs each stereo sample through the chosen effect: the full input drives the modulation, the
 * band above the split goes to one core, and the low band rejoins after the warmth stage. Only the
 * current mode's core ticks, so the other keeps old state until a mode change clears both.
 */
#include "externals/dsp/blocks/phaser/phaser.h"

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::phaser {

namespace {

// The DC blocker's rest: what the saturation gives for silence.
const float dcRest = 0.25f * dsp::sineApprox(0.15707964f);

// Twice the prewarped tangent of an angular step 2 pi f / rate.
Vec4 twiceTangent(float angle) noexcept { return Vec4(2.0f) * dsp::prewarpedTangent(Vec4(angle)); }

} // namespace

Phaser::Phaser(float rate)
    : phaserCore(rate), flangerCore(rate), modulation(rate), sampleRate(rate),
      warmthCoefficient(twiceTangent(42455.484f / rate)), dcCoefficient(twiceTangent(31.415928f / rate)),
      dcState(dcRest)
{
    // Also fills doublerCoefficient, which the initialiser list leaves out.
    setSampleRate(rate);
}

void Phaser::setSampleRate(float rate)
{
    sampleRate = rate;
    phaserCore.setSampleRate(rate);
    flangerCore.setSampleRate(rate);
    modulation.setSampleRate(rate);
    // About 30 Hz.
    doublerCoefficient = Vec4(dsp::onePoleCoefficient(0.005305165f, rate));
}

void Phaser::reset() noexcept
{
    phaserCore.reset();
    flangerCore.reset();
    warmthBand = warmthLow = doublerState = Vec4(0.0f);
    // Silence saturates to dcRest, not 0, so starting there keeps the DC blocker from putting out
    // a decaying offset.
    dcState = Vec4(dcRest);
}

void Phaser::setMode(PhaserFlangerMode m) noexcept
{
    // Setting the same mode again must not cut off a sounding delay line.
    if (m == currentMode)
        return;
    currentMode = m;
    modulation.flangerOffset = m == PhaserFlangerMode::flanger;
    reset();
}

void Phaser::setSpread(float s) noexcept
{
    float q;
    if (s < 0.5f) {
        q = 2.0f * (1.0f - 2.0f * s) + 0.5f * (2.0f * s);
    } else {
        const float a = 2.0f * s - 1.0f;
        // A spread of 0.75 gives a = 0.5 and a Q of 0.3.
        q = 0.5f * (1.0f - a) + 0.1f * a;
    }
    phaserCore.setQ(Vec4(q));
}

Phaser::Pair Phaser::tick(const Pair &in) noexcept
{
    const Vec4 x(in.left, in.right, 0.0f, 0.0f);
    const Vec4 m = modulation.tick(in);

    // Recomputed every sample, so the frequency may move per sample.
    const Vec4 low = dsp::onePoleTick(dsp::prewarpedCoefficient(safeBassFrequency, Vec4(sampleRate)), safeBassState, x);
    const Vec4 high = x - low;

    Vec4 y(0.0f);
    switch (currentMode) {
    case PhaserFlangerMode::phaser:
        y = phaserCore.tick(high, Vec4(4.0f) * m, Vec4(0.0f));
        break;
    case PhaserFlangerMode::flanger:
        flangerCore.setDelayTimeInSamples(flangerDelay);
        // The minus sign makes positive modulation shorten the delay: m = 1 divides it by 8.
        y = flangerCore.tick(high, Vec4(-3.0f) * m);
        break;
    case PhaserFlangerMode::doubler:
        flangerCore.setDelayTimeInSamples(doublerDelay);
        doublerState = doublerCoefficient * m + (Vec4(1.0f) - doublerCoefficient) * doublerState;
        y = flangerCore.tick(high, Vec4(0.5f) * doublerState);
        break;
    }
    // Each core adds its wet path to its direct path, so half keeps two equal full-scale parts at
    // full scale.
    const Vec4 a = Vec4(0.5f) * y;

    // The warmth stage runs whatever its blend, so its states stay current.
    const Vec4 lp = dsp::stateVariableTick(warmthCoefficient, Vec4(1.4142135f), warmthBand, warmthLow, a).lp;
    // The 0.1 bias makes the clipping asymmetric; the offset it causes is removed below.
    const Vec4 z = dsp::min(dsp::max(Vec4(4.0f) * lp + Vec4(0.1f), Vec4(-1.0f)), Vec4(1.0f));
    const Vec4 q = Vec4(0.25f) * dsp::sineApprox(Vec4(1.5707964f) * z);
    const Vec4 hq = q - dsp::onePoleTick(dcCoefficient, dcState, q);

    const Vec4 wet = warmth * hq + (Vec4(1.0f) - warmth) * a + low;
    const Vec4 out = wet * mix + x * (Vec4(1.0f) - mix);
    return {out[0], out[1]};
}

} // namespace kelmara::blocks::phaser
