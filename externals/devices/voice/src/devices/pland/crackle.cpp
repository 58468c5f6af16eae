/*
 * Makes crackling from bursts of noise that start at random intervals. Each event draws a new
 * interval, an envelope peak and decay, and a new centre and width for the bandpass. Between
 * events tick() only lets the envelope decay and filters noise through it. The draws come from two
 * generators, and the filter's generator also supplies the audio noise, so changing the order of
 * calls changes the sound sequence.
 */
#include "externals/devices/voice/blocks/devices/pland/crackle.h"

#include <algorithm>
#include <cmath>

#include <boost/math/distributions/pareto.hpp>

#include "externals/devices/voice/blocks/devices/pland/voice_draws.h"
#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::pland {

// The compensation is 1 at 44100 Hz and 2 at 176400 Hz.
Crackle::Crackle(float rate) noexcept
    : bandpass(rate), sampleRate(rate), rateCompensation(std::sqrt(rate / 44100.0f)), samplePeriod(1.0f / rate)
{
}

void Crackle::setDensity(float d) noexcept
{
    // Runs from 20 events per second at d = 0 to 2000 at d = 1; d = 0.5 gives 267.5.
    eventRate = 20.0f + 1980.0f * detail::fastCube(d);
    // The pending interval keeps its draw; the time since the event stays.
    eventInterval = detail::exponentialInterval(lastDraw, eventRate);
    density = d;
    updateGain();
}

void Crackle::updateGain() noexcept
{
    const float d = std::clamp(density, 0.0f, 1.0f), i = std::clamp(intensity, 0.0f, 1.0f);
    // From 30 dB with both controls at 0 down to 0 dB with both at 1, so sparse, weak crackle
    // stays audible.
    outputGain = dsp::fastDbToAmp(30.0f - 10.0f * d - 20.0f * i);
}

float Crackle::tick() noexcept
{
    if (timeSinceEvent >= eventInterval)
        event();
    else
        timeSinceEvent += samplePeriod;
    envelope += (envelopeTarget - envelope) * decayCoefficient;
    const float x = dsp::uniformBipolarStep(filterNoise) * envelope;
    // The clamp comes before the compensation, so the output bound is the compensation factor, not
    // 1.
    return std::clamp(bandpass.tick(x) * outputGain, -1.0f, 1.0f) * rateCompensation;
}

void Crackle::event() noexcept
{
    const float v = dsp::uniformBipolarStep(eventNoise);
    lastDraw = v;
    eventInterval = detail::exponentialInterval(v, eventRate);
    // The draw that set the interval also sets the probability, which ties burst size to waiting
    // time.
    const float p = probabilityFloor + (probabilityCeiling - probabilityFloor) * std::fabs(v);
    timeSinceEvent = samplePeriod;
    // A probability of zero skips the burst, but the next interval is already drawn and the old
    // envelope goes on decaying.
    if (p == 0.0f)
        return;
    updateAndTriggerEnvelope(p);
    const float u = dsp::uniformBipolarStep(filterNoise);
    // Up to six octaves either way at full intensity; intensity 0.5 with u = 0.5 moves it up 1.5
    // octaves.
    bandpass.centre = frequency * dsp::fastExp2(intensity * 6.0f * u);
    bandpass.update();
    const float w = std::clamp(dsp::uniformBipolarStep(filterNoise), -1.0f, 1.0f);
    // A draw of -1 gives a width of 8 and a draw of 1 gives 0.1.
    bandpass.width = w * -3.95f + 4.05f;
    bandpass.update();
}

void Crackle::updateAndTriggerEnvelope(float probability) noexcept
{
    const float r = detail::unipolarStep(filterNoise);
    const float decayTime = 0.001f + 0.014f * detail::fastCube(r * intensity);
    // Two to the power -9.965784 is 0.001, so the envelope covers all but a thousandth of its way
    // within decayTime, which is 1 to 15 ms.
    decayCoefficient = 1.0f - dsp::fastExp2(-9.965784f / (decayTime * sampleRate));
    // The probability stays below 1, so the quantile never throws.
    const boost::math::pareto_distribution<float> sizes(paretoScale, paretoShape);
    const float q = boost::math::quantile(sizes, probability);
    const float m = std::clamp(q, 1.0f, 30.0f);
    // The largest size, 30, peaks at 9 dB whatever the intensity, while the smallest goes from -40
    // dB at 0 to 0 dB at 1.
    const float peak = (-40.0f + 40.0f * intensity) + (1.6896552f - 1.3793104f * intensity) * (m - 1.0f);
    envelope = dsp::fastDbToAmp(peak);
}

} // namespace kelmara::blocks::pland
