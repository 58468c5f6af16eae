/*
 * Declares the modulation sources and the matrix that turns their values into parameter changes.
 * The two LFOs, the follower and the noise know nothing of the matrix: their owner ticks them,
 * gathers the four values in one Vec4 and passes that to GrullModulation::tick. For each target
 * the matrix keeps a base value, four amounts and a function that combines them with the sources.
 * The result goes to the parameter through a setter table that the matrix refers to but does not
 * own.
 */
#pragma once

// The modulation of the multi-stage distortion: two LFOs, an envelope
// follower, a noise source, and the matrix that moves 36 targets with them
// through the block's setter table.

#include <array>
#include <cstdint>

#include "externals/devices/grull/blocks/devices/grull/grull_types.h"
#include "externals/dsp/function.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::grull {

using SetterTable = std::array<dsp::Function<void(float), 8>, kModulationTargets>;

class GrullLfo {
  public:
    explicit GrullLfo(float sampleRate) : m_sampleRate(sampleRate)
    {
        // The rate and morph fields already hold these values; the calls are there for what
        // derives from them. Increment and slopes start at 0, and with a zero increment the phase
        // would stand still.
        setRate(0.25f);
        setMorph(0.0f);
    }

    /// The value of the phase before this step.
    float tick() noexcept;
    // Restarts the cycle and the smoothed output; rate, morph, waveform and smoothing stay as set.
    void reset() noexcept { m_phase = m_output = 0.0f; }

    void setRate(float hz) noexcept;
    void setMorph(float m) noexcept;
    void setWaveform(LfoWaveform w) noexcept { m_waveform = w; }
    void setSmoothingAmount(float a) noexcept;

    float increment() const noexcept { return m_increment; }
    float smoothing() const noexcept { return m_smoothing; }
    float phase() const noexcept { return m_phase; }

  private:
    float m_sampleRate;
    float m_phase = 0.0f, m_increment = 0.0f, m_rate = 0.25f, m_morph = 0.0f;
    // The triangle's two slopes, from the morph: a tick divides nothing.
    float m_rise = 0.0f, m_fall = 0.0f;
    LfoWaveform m_waveform = LfoWaveform::Triangle;
    // The coefficient depends on the rate as well as the amount, so the amount is kept for working
    // it out again. By smoothingCoefficient, amount 0.5 at 1 Hz and 48000 samples per second gives
    // 24000 samples to settle and a coefficient of about 0.00029; amount 0 gives 1, which follows
    // the input at once.
    float m_smoothingAmount = 0.0f, m_smoothing = 1.0f, m_output = 0.0f;
};

class GrullEnvelopeFollower {
  public:
    explicit GrullEnvelopeFollower(float sampleRate);

    float tick(const Vec4 &x) noexcept;
    void reset() noexcept;

    void setGain(float g) noexcept { m_gain = g; }
    void setThreshold(float t) noexcept { m_threshold = t; }
    // Only the coefficient is kept, not the time, so it holds for the sample rate given at
    // construction.
    void setAttackTime(float t) noexcept { m_attack = dsp::onePoleCoefficient(t, m_sampleRate); }
    void setReleaseTime(float t) noexcept { m_release = dsp::onePoleCoefficient(t, m_sampleRate); }
    void setFilterFrequency(float f) noexcept;
    void setFilterWidth(float w) noexcept;

    float attack() const noexcept { return m_attack; }
    float release() const noexcept { return m_release; }
    const BandEdges &band() const noexcept { return m_band; }

  private:
    float m_sampleRate;
    float m_threshold = 0.0f, m_gain = 1.0f, m_attack, m_release;
    float m_level = 0.0f;
    // The centre and width are stored since the band edges depend on both, and a setter receives
    // only one of them.
    float m_centre = 1000.0f, m_width = 8.0f;
    BandEdges m_band;
    // Two states for each of the two second-order sections, one at either band edge.
    Vec4 m_s1{0.0f}, m_s2{0.0f}, m_s3{0.0f}, m_s4{0.0f};
};

class GrullNoise {
  public:
    explicit GrullNoise(float sampleRate);

    float tick() noexcept;
    /// Only the Brown filter and the output; phase, values and the
    /// generator's sequence go on.
    void reset() noexcept { m_brown = m_output = 0.0f; }

    void setRate(float hz) noexcept;
    void setType(NoiseType t) noexcept { m_type = t; }
    void setSmoothingAmount(float a) noexcept;

    float increment() const noexcept { return m_increment; }
    float smoothing() const noexcept { return m_smoothing; }

  private:
    // Each call moves the generator on by one value, so an added or dropped draw changes all the
    // noise that follows. As reset leaves the generator alone, a run after a reset does not repeat
    // the one before.
    float draw() noexcept { return m_generator.tick(); }

    float m_sampleRate;
    float m_rate = 1.0f, m_increment, m_phase = 0.0f, m_period = 1.0f;
    float m_a = 0.0f, m_b = 0.0f, m_held = 0.0f;
    NoiseType m_type = NoiseType::Simplex;
    dsp::UniformNoise<float> m_generator;
    float m_smoothingAmount = 0.0f, m_smoothing = 1.0f;
    float m_brown = 0.0f, m_brownG;
    float m_output = 0.0f;
};

class GrullModulation {
  public:
    using ModulationFunction = dsp::Function<float(float, const Vec4 &, const Vec4 &), 8>;

    // Keeps a reference and not a copy, so the table must outlive this object, and entries filled
    // in after construction are seen here.
    explicit GrullModulation(const SetterTable &setters);
    GrullModulation(const GrullModulation &) = delete;
    GrullModulation &operator=(const GrullModulation &) = delete;

    /// Every modulated target, in order, gets its value from the sources.
    void tick(const Vec4 &sources) noexcept;
    void setUnmodulatedValue(int target, float value) noexcept;
    void setModulationAmount(int target, ModulationSources source, float amount) noexcept;

    void setLfo1Waveform(LfoWaveform w) noexcept { setWaveform(0, w); }
    void setLfo2Waveform(LfoWaveform w) noexcept { setWaveform(1, w); }
    // The slots of m_rateModes are 0 and 1 for the LFOs and 2 for the noise.
    void setLfo1RateMode(RateMode m) noexcept { m_rateModes[0] = m; }
    void setLfo2RateMode(RateMode m) noexcept { m_rateModes[1] = m; }
    void setNoiseRateMode(RateMode m) noexcept { m_rateModes[2] = m; }
    void setFeedbackTimeMode(FeedbackTimeMode m) noexcept { m_feedbackTimeMode = m; }

    // Works out a value without applying or storing it. It starts from the base and not from the
    // last result, so modulation cannot pile up from tick to tick.
    float modulated(int target, const Vec4 &sources) const noexcept
    {
        return m_functions[static_cast<std::size_t>(target)](m_unmodulated[static_cast<std::size_t>(target)], sources,
                                                             m_amounts[static_cast<std::size_t>(target)]);
    }
    float unmodulated(int target) const noexcept { return m_unmodulated[static_cast<std::size_t>(target)]; }
    float current(int target) const noexcept { return m_current[static_cast<std::size_t>(target)]; }
    Vec4 amounts(int target) const noexcept { return m_amounts[static_cast<std::size_t>(target)]; }

  private:
    void fillModulationTable();
    void setWaveform(int lfo, LfoWaveform w) noexcept;
    // The unipolar product of the shaper amount, feedback amount and
    // dry/wet rows; the bias row's sources.
    float unipolarProduct(float u, const Vec4 &s, const Vec4 &m) const noexcept;
    Vec4 biasSources(const Vec4 &s) const noexcept;

    std::array<ModulationFunction, kModulationTargets> m_functions;
    const SetterTable &m_setters;
    std::array<float, kModulationTargets> m_unmodulated{}, m_current{};
    // One lane per source. The bit mask below must follow each change here: a target whose bit is
    // missing would be skipped despite its amounts. The 36 targets need a 64-bit mask, and bit 35
    // has to be formed with a 64-bit shift.
    std::array<Vec4, kModulationTargets> m_amounts{};
    // Bit t set while target t has a non-zero amount.
    std::uint64_t m_modulated = 0;
    FeedbackTimeMode m_feedbackTimeMode = FeedbackTimeMode::Time;
    std::array<RateMode, 3> m_rateModes{};
    std::array<LfoWaveform, 2> m_waveforms{LfoWaveform::Triangle, LfoWaveform::Triangle};
    std::array<bool, 2> m_ramp{false, false};
};

} // namespace kelmara::blocks::grull
