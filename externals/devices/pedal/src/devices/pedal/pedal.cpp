/*
 * Runs the whole pedal: a high-pass, one of three distortion circuits with its own filtering, a
 * second high-pass, the tone stack, an optional low boost and the dry/wet mix. m_type picks the
 * circuit, and only that circuit and its filters advance, so selecting another type clears the
 * states before it is heard. A new sample rate recomputes every coefficient and then resets.
 */
#include "externals/devices/pedal/blocks/devices/pedal/pedal.h"

#include <algorithm>
#include <cstdlib>

#include "externals/dsp/debugging/failed_assertion.h"

namespace kelmara::blocks::pedal {

Pedal::Pedal(float sampleRate) noexcept : m_distortion(sampleRate), m_sampleRate(sampleRate)
{
    setSampleRate(sampleRate);
    // Built as the overdrive: the fuzz's quiescent point is found once its
    // coefficients exist (and again whenever it is selected).
    m_fuzz.bias();
}

void Pedal::setSampleRate(float rate) noexcept
{
    m_sampleRate = rate;
    const double fs = rate;
    const double hp = 31.41592653589793 / fs; // 5 Hz
    m_inputHighPass.set(warpG(hp), 0.0, warpY(hp, 0.0));
    // This copies the state along with the coefficients; reset() below clears both.
    m_secondHighPass = m_inputHighPass;
    const auto lowPass = [fs](OnePole &f, double w) {
        const double k = w / fs;
        f.set(warpG(k), 1.0, warpZ(k, 0.0));
    };
    lowPass(m_overdriveFilter, 6283.185307179586);   // 1 kHz
    lowPass(m_distortionFilter, 37699.11184307752);  // 6 kHz
    lowPass(m_fuzzFilter1, 94247.7796076938);        // 15 kHz
    const double k2 = 2665.7297628950196 / fs;       // 424.26 Hz
    m_fuzzFilter2.set(warpG(k2), 0.5, warpY(k2, 0.5));
    const double ks = 1271.6272980219007 / fs;       // 202.39 Hz
    m_sub.set(warpG(ks), 1.5, warpY(ks, 2.5) - 1.0);
    m_tone.setSampleRate(fs);
    m_overdrive.setSampleRate(fs);
    m_distortion.setSampleRate(rate);
    m_fuzz.setSampleRate(fs);
    // This has to come last: for the fuzz it runs bias(), which ticks the circuit with the new
    // coefficients.
    reset();
}

void Pedal::clearCircuit() noexcept
{
    switch (m_type) {
    case 0:
        m_overdrive.clear();
        m_overdriveFilter.state = Sample(0.0);
        return;
    case 1:
        m_distortion.clear();
        m_distortionFilter.state = Sample(0.0);
        return;
    case 2:
        m_fuzz.bias();
        m_fuzzFilter1.state = m_fuzzFilter2.state = Sample(0.0);
        return;
    }
    debugging::detail::handleFailedAssertion("false", "kelmara/blocks/devices/pedal/Pedal", __LINE__);
    std::abort();
}

void Pedal::reset() noexcept
{
    m_inputHighPass.state = Sample(0.0);
    clearCircuit();
    m_secondHighPass.state = Sample(0.0);
    m_tone.clear();
    m_sub.state = Sample(0.0);
}

// t must be 0, 1 or 2, since reset() ends in the abort of clearCircuit() for another value.
// Choosing the current type again leaves the sound undisturbed.
void Pedal::setType(int t) noexcept
{
    if (t == m_type)
        return;
    m_type = t;
    reset();
}

void Pedal::setGain(float x) noexcept
{
    m_overdrive.drive = x;
    m_distortion.drive = x;
    const float m = x < 0.5f ? 0.5f - x : 0.0f;
    // The pot rises steeply up to x = 0.5 and slowly after it: 0 gives 0.01 (clamped), 0.25 gives
    // 0.45, 0.5 gives 0.9 and 1 gives 0.99. The resting point need not be found again, because
    // with the capacitor open the two parts of the pot always add up to 1 kOhm.
    m_fuzz.pot = std::clamp(0.8f + 0.2f * x - 1.6f * m, 0.01f, 0.99f);
}

void Pedal::setMidFrequency(int n) noexcept
{
    // The unsigned cast turns negative values into large ones, so a single comparison keeps the
    // index of the inductance table in 0 to 2.
    if (static_cast<unsigned>(n) > 2u || n == m_tone.midFrequency)
        return;
    m_tone.midFrequency = n;
    m_tone.setMidElements(m_sampleRate);
}

Sample Pedal::tickInternal(const Sample &in) noexcept
{
    const Sample dry = in;
    const Sample x = m_inputHighPass.process(in);
    Sample y;
    switch (m_type) {
    case 0: y = m_overdriveFilter.process(m_overdrive.tick(x) * 0.5); break;
    case 1: y = m_distortionFilter.process(m_distortion.tick(x) * 0.1); break;
    default: y = m_fuzzFilter2.process(m_fuzzFilter1.process(m_fuzz.tick(x) * 0.0625)); break;
    }
    const Sample t = m_secondHighPass.process(y);
    const Sample tone = m_tone.process(t);
    const Sample sub = m_sub.process(tone);
    // A mix of 0 returns the input untouched by the first high-pass, and 1 returns only the
    // processed signal.
    return dry + (tone + sub * m_subOn - dry) * m_mix;
}

} // namespace kelmara::blocks::pedal
