/*
 * Translates user settings into the numbers the sample routine reads. Sample rate and resampling
 * rate both feed the phase increment and the two filters, so a change of either recomputes them.
 * Settings that pick a variant of the routine end in select, which turns the current flags into a
 * table index.
 */
#include "externals/devices/bitzel/blocks/devices/bitzel/bitzel.h"

#include <algorithm>

namespace kelmara::blocks::bitzel {

namespace {
float fastLn(float x) noexcept { return dsp::fastLog2(x) * 0.6931472f; }
} // namespace

float bitzelCoefficient(float frequency, float sampleRate) noexcept
{
    return 2.0f * dsp::prewarpedTangent(6.28318548f * frequency / sampleRate);
}

void BitzelLowpass::update() noexcept
{
    // A base of 20000 Hz with octave 1 asks for 40000 Hz; at a sample rate of 44100 it is held at
    // 21168 Hz, below Nyquist, where the tangent would grow without limit.
    const float f = std::min(0.48f * sampleRate, base * dsp::fastExp2(octave));
    g = Pair(bitzelCoefficient(f, sampleRate));
}

Bitzel::Bitzel(float sampleRate) : m_sampleRate(sampleRate)
{
    m_ticker.fillTable(this);
    // The bases have to be set before setSampleRate, which updates both filters from them. The
    // pre-filter's octave comes after it and therefore needs its own update.
    m_pre.base = m_post.base = m_rate * 0.5f;
    setSampleRate(sampleRate);
    m_pre.octave = -0.06f;
    m_pre.update();
    m_a = m_invA = m_k = 1.0f;
    select();
}

void Bitzel::setSampleRate(float rate) noexcept
{
    m_sampleRate = m_pre.sampleRate = m_post.sampleRate = rate;
    m_pre.update();
    m_post.update();
    // The limit of rate - 1 keeps the increment below 1, so the ramp still falls once per period
    // and the resamplers can see it.
    m_increment = std::min(rate - 1.0f, m_rate) / rate;
    m_dcG = Pair(bitzelCoefficient(2.5f, rate));
}

void Bitzel::reset() noexcept
{
    m_phase = 1.0f - m_increment;
    m_resamplers.left.reset();
    m_resamplers.right.reset();
    m_dcState = Pair(0.0f);
    m_pre.clear();
    m_post.clear();
}

void Bitzel::setResamplingRate(float hz) noexcept
{
    m_rate = hz;
    m_increment = std::min(m_sampleRate - 1.0f, hz) / m_sampleRate;
    m_pre.base = m_post.base = hz * 0.5f;
    m_pre.update();
    m_post.update();
}

void Bitzel::setBitDepth(int bits) noexcept
{
    m_levels = static_cast<float>(1u << (bits - 1));
    m_dcOffset = m_dcShift ? 0.5f / m_levels : 0.0f;
    m_outputGain = bits == 1 ? 0.5011858f : bits == 2 ? 0.7079439f : 1.0f;
}

void Bitzel::setQuantizerShape(float s) noexcept
{
    // From uniform only a positive shape selects companding; from
    // companding only 0 goes back.
    if ((s == 0.0f) != !m_shaped) {
        m_shaped = s > 0.0f;
        select();
    }
    // This is e^(4.472784 s): a shape of 1 gives an A of about 87.6, and 0 gives 1, where the
    // curve is a straight line.
    m_a = dsp::fastExp2(s * 4.472784f * 1.442695f);
    m_invA = 1.0f / m_a;
    m_k = 1.0f + fastLn(m_a);
}

float Bitzel::quantizeCompanding(float v) const noexcept
{
    const float a = std::fabs(v);
    // With A = 87.6, m_k is about 5.47: an input of 0.1 lies above 1/A and is raised to about 0.58
    // before the grid. The lines after the grid apply the inverse curve, which brings 0.58 back to
    // 0.1.
    float y = a < m_invA ? m_a * a / m_k : (1.0f + fastLn(m_a * std::max(m_invA, a))) / m_k;
    y = std::copysign(std::min(y, 1.0f), v);
    const float q = grid(y);
    const float b = std::fabs(q);
    const float z = b < 1.0f / m_k ? m_k * b : dsp::fastExp2((m_k * b - 1.0f) * 1.442695f);
    return std::copysign(std::min(z / m_a, 1.0f), q) * m_outputGain;
}

void Bitzel::enableQuantizerDcShift(bool on) noexcept
{
    m_dcShift = on;
    m_dcOffset = on ? 0.5f / m_levels : 0.0f;
}

void Bitzel::enablePreFilter(bool on) noexcept
{
    // Only the step from off to on clears the filter, so old state is not heard and a repeated
    // "on" does not interrupt the sound.
    if (on && !m_preOn)
        m_pre.clear();
    m_preOn = on;
    select();
}

void Bitzel::enablePostFilter(bool on) noexcept
{
    if (on && !m_postOn)
        m_post.clear();
    m_postOn = on;
    select();
}

void Bitzel::setPostFilterOctave(float octave) noexcept
{
    m_post.octave = octave;
    m_post.update();
}

void Bitzel::setResamplingQuality(ResamplingQuality q) noexcept
{
    m_quality = q;
    select();
}

std::size_t Bitzel::tickerIndex() const noexcept
{
    return decltype(m_ticker)::indexOf(m_preOn, m_postOn, m_shaped, m_quality);
}

void Bitzel::select() noexcept { m_ticker.select(tickerIndex()); }

} // namespace kelmara::blocks::bitzel
