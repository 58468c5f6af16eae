/*
 * Generates control signals from an LFO, an envelope follower and a noise source, and applies four
 * source lanes to 36 modulation targets. Each target has an unmodulated value, four amounts, a
 * function that combines them with the sources, and a setter that receives the result. A bit in
 * m_modulated marks the targets with a non-zero amount, and the matrix tick visits just those. The
 * generators advance one step per tick call and keep their phase or level between calls.
 */
#include "externals/devices/grull/blocks/devices/grull/grull_modulation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace kelmara::blocks::grull {

// ---------------------------------------------------------------- LFO

void GrullLfo::setRate(float hz) noexcept
{
    m_rate = hz;
    // The 0.99 limit keeps the step below one cycle, so tick can wrap the phase with a single
    // subtraction.
    m_increment = std::min(0.99f * m_sampleRate, hz) / m_sampleRate;
    m_smoothing = smoothingCoefficient(m_smoothingAmount, m_rate, m_sampleRate);
}

void GrullLfo::setMorph(float m) noexcept
{
    // At m = -1 or 1 one divisor is zero. Capping the infinite slope at the largest float matters
    // because tick multiplies it by a distance that can be zero, and infinity times zero would be
    // NaN.
    constexpr float big = std::numeric_limits<float>::max();
    const float w = 0.5f * m + 0.5f;
    m_morph = m;
    m_rise = std::min(2.0f / w, big);
    m_fall = std::min(2.0f / (1.0f - w), big);
}

void GrullLfo::setSmoothingAmount(float a) noexcept
{
    m_smoothingAmount = a;
    m_smoothing = smoothingCoefficient(a, m_rate, m_sampleRate);
}

float GrullLfo::tick() noexcept
{
    const float p = m_phase;
    m_phase = p + m_increment;
    if (m_phase >= 1.0f)
        m_phase -= 1.0f;
    const float mu = m_morph;
    float q;
    // Morph bends the phase along a fourth power, mirrored for positive values: p = 0.5 becomes
    // 0.0625 at mu = -1 and 0.9375 at mu = 1. Both ends stay in place.
    if (mu < 0.0f) {
        const float a = std::fabs(mu), p2 = p * p;
        q = (1.0f - a) * p + a * (p2 * p2);
    } else {
        const float r = 1.0f - p, r2 = r * r;
        q = (1.0f - mu) * p + mu * (1.0f - r2 * r2);
    }
    // The upper limit is the largest float below 1, so q stays within one period.
    q = std::clamp(q, 0.0f, 1.0f - 0x1p-24f);
    float y = 0.0f;
    switch (m_waveform) {
    case LfoWaveform::Sine: y = dsp::sineFullPeriod(q); break;
    case LfoWaveform::Triangle:
        // Uses p and not q, since morph already sits in the two slopes. With both at 4 the wave is
        // 0 at p = 0, 1 at 0.25, 0 at 0.5 and -1 at 0.75; in general the peak lies at p = 1 /
        // m_rise.
        y = std::min(1.0f, m_rise * p) - std::min(1.0f, m_rise * (1.0f - p)) + std::clamp((0.5f - p) * m_fall, -1.0f, 1.0f);
        break;
    case LfoWaveform::Square: y = q < 0.5f ? 1.0f : -1.0f; break;
    // The ramps span 0 to 1 while the other waveforms span -1 to 1, a difference the matrix tracks
    // in m_ramp.
    case LfoWaveform::RampUp: y = q; break;
    case LfoWaveform::RampDown: y = 1.0f - q; break;
    }
    m_output = (1.0f - m_smoothing) * m_output + m_smoothing * y;
    return m_output;
}

// ---------------------------------------------------------------- envelope

GrullEnvelopeFollower::GrullEnvelopeFollower(float fs)
    : m_sampleRate(fs), m_attack(dsp::onePoleCoefficient(0.0f, fs)), m_release(dsp::onePoleCoefficient(0.01f, fs))
{
    m_band.set(m_centre, m_width, fs);
}

void GrullEnvelopeFollower::setFilterFrequency(float f) noexcept
{
    m_centre = f;
    m_band.set(m_centre, m_width, m_sampleRate);
}

void GrullEnvelopeFollower::setFilterWidth(float w) noexcept
{
    m_width = w;
    m_band.set(m_centre, m_width, m_sampleRate);
}

void GrullEnvelopeFollower::reset() noexcept
{
    m_level = 0.0f;
    m_s1 = m_s2 = m_s3 = m_s4 = Vec4(0.0f);
}

float GrullEnvelopeFollower::tick(const Vec4 &x) noexcept
{
    const Vec4 k(1.4142135f);
    const auto a = m_band.lowStep(m_s1, m_s2, x);
    // The highpass is what remains after the first section's lowpass and bandpass are removed; the
    // second section then lowpasses it, which leaves a band.
    const Vec4 hp = x - k * a.bp - a.lp;
    const Vec4 sc = m_band.highStep(m_s3, m_s4, hp).lp;
    // The loudest lane drives a single level shared by all four.
    const float e = laneMax(dsp::abs(sc));
    const float gated = e > m_threshold ? e : 0.0f;
    // Input at or below the threshold counts as zero, so the level falls at the release rate
    // rather than freezing.
    const float kappa = gated <= m_level ? m_release : m_attack;
    m_level = (1.0f - kappa) * m_level + kappa * gated;
    return std::clamp(m_level * m_gain, 0.0f, 1.0f);
}

// ---------------------------------------------------------------- noise

GrullNoise::GrullNoise(float fs) : m_sampleRate(fs), m_increment(1.0f / fs), m_brownG(warped(200.0f, fs)) {}

void GrullNoise::setRate(float hz) noexcept
{
    m_rate = hz;
    m_increment = hz / m_sampleRate;
    m_smoothing = smoothingCoefficient(m_smoothingAmount, m_rate, m_sampleRate);
}

void GrullNoise::setSmoothingAmount(float a) noexcept
{
    m_smoothingAmount = a;
    m_smoothing = smoothingCoefficient(a, m_rate, m_sampleRate);
}

float GrullNoise::tick() noexcept
{
    switch (m_type) {
    case NoiseType::Simplex: {
        m_phase += m_increment * m_period;
        if (m_phase >= 1.0f) {
            // The factor scales the speed of the next segment, so a larger one makes it shorter: a
            // draw of 1 gives about 1.19.
            m_period = dsp::fastExp2(0.25f * draw());
            m_a = m_b;
            m_b = draw();
            m_phase -= 1.0f;
        }
        const float t = m_phase;
        // Quintic fade with zero slope at both ends, so successive segments join without a kink; t
        // = 0.5 gives 0.5.
        const float s = t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
        m_output = m_a + s * (m_b - m_a);
        break;
    }
    case NoiseType::Wander: {
        // Twice the increment, so two new targets are drawn per period of the set rate.
        m_phase += 2.0f * m_increment;
        if (m_phase >= 1.0f) {
            m_a = m_b;
            m_b = draw();
            m_phase -= 1.0f;
        }
        // Two parabola halves form an S-curve from 0 to 1 that is flat at both ends: phase 0.5
        // gives 0.5 and phase 0.75 gives 0.875.
        const float h = 0.5f * m_phase - 0.25f, ah = std::fabs(h);
        const float sign = h > 0.0f ? 1.0f : (h < 0.0f ? -1.0f : 0.0f);
        const float s = 0.5f + 0.5f * sign * 16.0f * ah * (0.5f - ah);
        m_output = m_a + s * (m_b - m_a);
        break;
    }
    case NoiseType::SampleAndHold: {
        m_phase += 2.0f * m_increment;
        if (m_phase >= 1.0f) {
            m_b = draw();
            m_phase -= 1.0f;
        }
        m_held = (1.0f - m_smoothing) * m_held + m_smoothing * m_b;
        m_output = m_held;
        break;
    }
    case NoiseType::Brown: {
        // Brown noise takes a fresh draw on every tick and does not use the rate or the smoothing.
        const float lp = dsp::onePoleTick(m_brownG, m_brown, draw());
        m_output = dsp::fastTanh(12.0f * lp);
        break;
    }
    default: failUnknownValue(__FILE__, __LINE__);
    }
    return m_output;
}

// ---------------------------------------------------------------- matrix

GrullModulation::GrullModulation(const SetterTable &setters) : m_setters(setters) { fillModulationTable(); }

void GrullModulation::setWaveform(int lfo, LfoWaveform w) noexcept
{
    m_waveforms[static_cast<std::size_t>(lfo)] = w;
    // unipolarProduct reads this flag to decide whether an LFO lane needs rescaling, so it has to
    // change together with the waveform.
    m_ramp[static_cast<std::size_t>(lfo)] = w == LfoWaveform::RampUp || w == LfoWaveform::RampDown;
}

void GrullModulation::setUnmodulatedValue(int target, float value) noexcept
{
    const auto t = static_cast<std::size_t>(target);
    m_unmodulated[t] = value;
    // A modulated target keeps its current value until the next tick recomputes it. The setter is
    // not called here in either case.
    if (!(m_modulated >> t & 1u))
        m_current[t] = value;
}

void GrullModulation::setModulationAmount(int target, ModulationSources source, float amount) noexcept
{
    const auto t = static_cast<std::size_t>(target);
    m_amounts[t].loadAtIndex(amount, static_cast<int>(source));
    if (anyLane(m_amounts[t] != Vec4(0.0f))) {
        m_modulated |= std::uint64_t{1} << t;
        return;
    }
    // The last amount has gone to zero, so tick will no longer visit this target. The unmodulated
    // value is pushed once here, or the setter's owner would keep the last modulated one.
    m_modulated &= ~(std::uint64_t{1} << t);
    m_current[t] = m_unmodulated[t];
    m_setters[t](m_current[t]);
}

void GrullModulation::tick(const Vec4 &sources) noexcept
{
    // In target order, only those with an amount.
    for (std::uint64_t left = m_modulated; left != 0; left &= left - 1) {
        // The lowest set bit is the next target, and the loop step clears it: a mask of 1010 in
        // binary visits target 1, then 3.
        const auto t = static_cast<std::size_t>(std::countr_zero(left));
        const float v = m_functions[t](m_unmodulated[t], sources, m_amounts[t]);
        m_current[t] = v;
        m_setters[t](v);
    }
}

Vec4 GrullModulation::biasSources(const Vec4 &s) const noexcept
{
    Vec4 out = s;
    // A square LFO is moved from -1..1 to 0..1, so it switches between the unmodulated value and
    // one offset instead of swinging to both sides.
    for (int lfo = 0; lfo < 2; ++lfo)
        if (m_waveforms[static_cast<std::size_t>(lfo)] == LfoWaveform::Square)
            out.loadAtIndex(0.5f * s[lfo] + 0.5f, lfo);
    return out;
}

// Multiplies u by one factor per source. With amount 0.5 the factor runs from 0.5 to 1 as the
// source rises; a negative amount reverses that, and zero gives exactly 1. Sources within range
// can therefore lower u but not raise it.
float GrullModulation::unipolarProduct(float u, const Vec4 &s, const Vec4 &m) const noexcept
{
    float value = u;
    for (int i = 0; i < 4; ++i) {
        float w = s[i];
        const bool bipolar = i == 3 || (i < 2 && !m_ramp[static_cast<std::size_t>(i)]);
        if (bipolar)
            w = 0.5f * w + 0.5f;
        const float amount = m[i], magnitude = std::fabs(amount);
        if (amount <= 0.0f)
            w = 1.0f - w;
        value *= w * magnitude + 1.0f - magnitude;
    }
    return value;
}

namespace {

// The gain limits of the level, peak and output rows: +-24 dB, +-12 dB and
// -48..+12 dB through the block's decibel conversion.
const float kLevelLow = dsp::fastDbToAmp(-24.0f), kLevelHigh = dsp::fastDbToAmp(24.0f);
const float kPeakLow = dsp::fastDbToAmp(-12.0f), kPeakHigh = dsp::fastDbToAmp(12.0f);
const float kOutputLow = dsp::fastDbToAmp(-48.0f);

float dot(const Vec4 &s, const Vec4 &m) noexcept { return laneSum(s * m); }

// u 2^(scale d), then limited.
template <int Scale> float exponential(float u, const Vec4 &s, const Vec4 &m, float lo, float hi) noexcept
{
    // Scale is the number of octaves at a summed modulation of 1: with Scale 4 and a sum of 0.25,
    // u doubles.
    return clampUpperFirst(u * dsp::fastExp2(static_cast<float>(Scale) * dot(s, m)), lo, hi);
}

} // namespace

void GrullModulation::fillModulationTable()
{
    using F = ModulationFunction;
    const F level = [](float u, const Vec4 &s, const Vec4 &m) {
        return exponential<8>(u, s, m, kLevelLow, kLevelHigh);
    };
    const F unit = [](float u, const Vec4 &s, const Vec4 &m) { return clampUpperFirst(u + dot(s, m), 0.0f, 1.0f); };
    const F bipolar = [](float u, const Vec4 &s, const Vec4 &m) {
        // The factor 2 lets a sum of 1 cover the whole width of the -1 to 1 range.
        return clampUpperFirst(u + 2.0f * dot(s, m), -1.0f, 1.0f);
    };
    // Captures this so that later setWaveform calls affect the result without rebuilding the
    // table.
    const F unipolar = [this](float u, const Vec4 &s, const Vec4 &m) {
        return clampUpperFirst(unipolarProduct(u, s, m), 0.0f, 1.0f);
    };
    const F bias = [this](float u, const Vec4 &s, const Vec4 &m) {
        return clampUpperFirst(u + 2.0f * dot(biasSources(s), m), -1.0f, 1.0f);
    };
    const F frequency = [](float u, const Vec4 &s, const Vec4 &m) { return exponential<8>(u, s, m, 20.0f, 20000.0f); };
    const F peak = [](float u, const Vec4 &s, const Vec4 &m) {
        return exponential<4>(u, s, m, kPeakLow, kPeakHigh);
    };
    const F rate = [](float u, const Vec4 &s, const Vec4 &m) {
        // The constant is log2(10), so a sum of 1 multiplies the rate by ten.
        return clampUpperFirst(u * dsp::fastExp2(3.321928f * dot(s, m)), 0.01f, 10.0f);
    };

    m_functions[0] = level;
    m_functions[1] = bipolar;
    m_functions[2] = [](float u, const Vec4 &s, const Vec4 &m) { return exponential<4>(u, s, m, 80.0f, 2000.0f); };
    m_functions[3] = unit;
    for (std::size_t stage = 0; stage < 3; ++stage) {
        // The three stages start at targets 4, 11 and 18 and fill 4 to 24, so the single entries
        // resume at 25.
        const std::size_t t = 4 + 7 * stage;
        m_functions[t] = unipolar;
        m_functions[t + 1] = bias;
        m_functions[t + 2] = level;
        m_functions[t + 3] = frequency;
        m_functions[t + 4] = unit;
        m_functions[t + 5] = unit;
        m_functions[t + 6] = peak;
    }
    m_functions[25] = rate;
    m_functions[26] = bipolar;
    m_functions[27] = rate;
    m_functions[28] = bipolar;
    m_functions[29] = rate;
    m_functions[30] = unipolar;
    m_functions[31] = [](float u, const Vec4 &s, const Vec4 &m) { return exponential<4>(u, s, m, 0.001f, 4.0f); };
    m_functions[32] = [](float u, const Vec4 &s, const Vec4 &m) { return exponential<8>(u, s, m, 10.0f, 18000.0f); };
    m_functions[33] = [](float u, const Vec4 &s, const Vec4 &m) { return exponential<3>(u, s, m, 0.5f, 9.0f); };
    m_functions[34] = [](float u, const Vec4 &s, const Vec4 &m) {
        return exponential<10>(u, s, m, kOutputLow, kPeakHigh);
    };
    m_functions[35] = unipolar;
}

} // namespace kelmara::blocks::grull
