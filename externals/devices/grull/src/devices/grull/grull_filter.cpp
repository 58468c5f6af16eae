/*
 * Runs four-lane samples through one of eight filter types selected by m_type. The setters turn
 * frequency, resonance and morph into coefficients, and tick hands the sample to a state-variable
 * core, a comb delay line or a sample-holding resampler, each with its own state. The core relies
 * on m_half and m_gain matching m_g and m_k, so a change to either needs updateSection before the
 * next sample.
 */
#include "externals/devices/grull/blocks/devices/grull/grull_filter.h"

#include <algorithm>
#include <cmath>

namespace kelmara::blocks::grull {

GrullFilter::GrullFilter(float sampleRate)
    : m_sampleRate(sampleRate), m_g(warped(18000.0f, sampleRate)),
      m_comb(static_cast<std::uint64_t>(std::ceil(sampleRate / 20.0f)) + 3)
{
    updateSection();
}

void GrullFilter::updateSection() noexcept
{
    m_half = m_g * Vec4(0.5f);
    m_gain = dsp::stateVariableGain(m_half, m_k);
}

void GrullFilter::setFrequency(float f) noexcept
{
    m_g = Vec4(warped(f, m_sampleRate));
    updateSection();
    // Half a period of delay, so the delayed copy arrives inverted at f: 1 kHz at 48 kHz gives 24
    // samples.
    m_combDelay = std::max(static_cast<double>(0.5f * m_sampleRate / f), 1.0);
    m_increment = std::min(0.99f * m_sampleRate, f) / m_sampleRate;
}

void GrullFilter::setResonance(float r) noexcept
{
    m_k = Vec4(1.0f / (2.0f * r + 0.5f));
    updateSection();
    const float c = 0.1f * (1.0f - r) + r;
    m_combGain = Vec4(c);
    m_combNorm = Vec4(1.0f / (1.0f + c));
}

void GrullFilter::setMorph(float m) noexcept
{
    // Morph passes from lowpass at 0 through bandpass at 0.25, highpass at 0.5 and lowpass plus
    // highpass at 0.75 back to lowpass at 1.
    const float wl = std::clamp(std::fabs(4.0f * m - 1.5f) - 0.5f, 0.0f, 1.0f);
    const float wh = std::clamp(1.5f - std::fabs(4.0f * m - 2.5f), 0.0f, 1.0f);
    const float radicand = 1.0f - (wl + wh) * (wl + wh);
    m_wL = Vec4(wl);
    m_wH = Vec4(wh);
    // At m = 0.75 both weights are 1 and the radicand is -3, hence the floor at zero.
    m_wB = Vec4(radicand > 0.0f ? std::sqrt(radicand) : 0.0f);
}

void GrullFilter::reset() noexcept
{
    m_s1 = m_s2 = Vec4(0.0f);
    for (std::uint64_t age = 0; age < 4 && age < m_comb.size(); ++age) {
        // The four newest slots, newest first.
        m_comb.write(Vec4(0.0f));
    }
    // Older samples stay in the line, but tickComb reads nothing until the count exceeds the
    // delay.
    m_combCount = std::min<std::uint64_t>(4, m_comb.size());
    m_phase = 0.0f;
    m_held = Vec4(0.0f);
}

Vec4 GrullFilter::tickCore(const Vec4 &x) noexcept
{
    const bool peak = m_type == FilterType::Peak;
    // Peak alters k with its gain, so it cannot use m_gain, which was computed for m_k.
    const Vec4 k = peak ? m_k / Vec4(std::sqrt(m_peak[0])) : m_k;
    const auto o = peak ? dsp::stateVariableTick(m_g, k, m_s1, m_s2, x)
                        : dsp::stateVariableStep(m_half, k, m_gain, m_s1, m_s2, x);
    const Vec4 hp = x - k * o.bp - o.lp;
    switch (m_type) {
    case FilterType::Lowpass: return o.lp;
    case FilterType::Bandpass: return o.bp;
    case FilterType::Highpass: return hp;
    case FilterType::Notch: return x - k * o.bp;
    case FilterType::Peak: return x + (m_peak - Vec4(1.0f)) * k * o.bp;
    default: return m_wL * o.lp + m_wB * o.bp + m_wH * hp;
    }
}

Vec4 GrullFilter::tickComb(const Vec4 &x) noexcept
{
    m_comb.write(x);
    if (m_combCount < m_comb.size())
        ++m_combCount;
    Vec4 delayed(0.0f);
    if (static_cast<double>(m_combCount) > m_combDelay)
        delayed = dsp::hermiteRead(m_comb, m_combCount, m_combDelay);
    return (x + m_combGain * delayed) * m_combNorm;
}

Vec4 GrullFilter::tickResampler(const Vec4 &x) noexcept
{
    const float p = m_phase;
    m_phase = p + m_increment;
    if (m_phase >= 1.0f)
        m_phase -= 1.0f;
    // A phase below the previous one means a wrap, and only then is the held value renewed.
    if (m_previousPhase > p)
        m_held = Vec4(p) * m_previousInput + Vec4(1.0f - p) * x;
    m_previousPhase = p;
    m_previousInput = x;
    return m_held;
}

Vec4 GrullFilter::tick(const Vec4 &x) noexcept
{
    switch (m_type) {
    case FilterType::Lowpass:
    case FilterType::Bandpass:
    case FilterType::Highpass:
    case FilterType::Notch:
    case FilterType::Peak:
    case FilterType::Morph: return tickCore(x);
    case FilterType::Comb: return tickComb(x);
    case FilterType::Resampling: return tickResampler(x);
    }
    failUnknownValue(__FILE__, __LINE__);
}

} // namespace kelmara::blocks::grull
