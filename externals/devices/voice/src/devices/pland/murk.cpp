/*
 * Drives the input through a clipper and a filter, then blends the result with a lowpassed,
 * sine-saturated copy of itself. setDrive() writes gain targets and tick() glides toward them, so
 * a change of drive makes no step. Output gain falls as input gain rises, which offsets part of
 * the loudness.
 */
#include "externals/devices/voice/blocks/devices/pland/murk.h"

#include "externals/dsp/fast_math.h"
#include "externals/dsp/waveshaping/sine_saturator.h"

namespace kelmara::blocks::pland {

namespace {

// 2 pi times 20000, 6757 and 5 Hz.
constexpr float kStartAngle = 125663.71f, kLowpassAngle = 42455.484f, kDcAngle = 31.415928f;

} // namespace

Murk::Murk(float sampleRate) noexcept
    : smoothing(dsp::onePoleCoefficient(0.005f, sampleRate)),
      filter(sampleRate, 20000.0f, kStartAngle * (1.0f / sampleRate)), clipper(sampleRate),
      lowpassGain(dsp::prewarp(kLowpassAngle * (1.0f / sampleRate))),
      dcBlockGain(dsp::prewarp(kDcAngle * (1.0f / sampleRate))), dcBlockState(dsp::kSineSaturatorRest)
{
}

void Murk::setDrive(float d) noexcept
{
    // The decibel laws folded into biased exponents: -15 + 18 d and 24 - 14 d dB.
    inputGainTarget = postFilterGainTarget = dsp::detail::exp2Biased(2.9897354f * d + 124.50855f);
    outputGainTarget = dsp::detail::exp2Biased(-2.3253496f * d + 130.98631f);
}

float Murk::tick(const float &input) noexcept
{
    inputGain += (inputGainTarget - inputGain) * smoothing;
    postFilterGain += (postFilterGainTarget - postFilterGain) * smoothing;
    outputGain += (outputGainTarget - outputGain) * smoothing;
    const float y1 = clipper.tick(inputGain * input);
    const float y3 = filter.tick(y1) * postFilterGain;
    // Damping of root 2 gives a Butterworth response without a resonant peak.
    const float l = dsp::stateVariableTick(lowpassGain, 1.4142135f, lowpassS1, lowpassS2, y3).lp;
    const float sat = dsp::sineSaturate(l);
    const float lowSat = dsp::onePoleTick(dcBlockGain, dcBlockState, sat);
    // Subtracting lowSat removes the saturator's DC. saturationMix 0 returns y3 alone, 1 the
    // saturated path alone.
    return (y3 + (sat - lowSat - y3) * saturationMix) * outputGain;
}

void Murk::reset() noexcept
{
    clipper.reset();
    filter.reset();
    lowpassS1 = lowpassS2 = 0.0f;
    dcBlockState = dsp::kSineSaturatorRest;
    // Jumps straight to the targets, so no glide from earlier settings is heard.
    inputGain = inputGainTarget;
    postFilterGain = postFilterGainTarget;
    outputGain = outputGainTarget;
}

} // namespace kelmara::blocks::pland
