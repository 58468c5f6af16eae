#pragma once

// The stereo pedal shared by the fuzz, distortion and overdrive devices: an
// input high-pass, the selected circuit and its output filter, a second
// high-pass, the tone stack, an optional low boost and the dry/wet mix, all
// in double precision on both channels at once, at the host rate.

#include <cstdint>

#include "externals/devices/pedal/blocks/devices/pedal/distortion.h"
#include "externals/devices/pedal/blocks/devices/pedal/fuzz.h"
#include "externals/devices/pedal/blocks/devices/pedal/overdrive.h"
#include "externals/devices/pedal/blocks/devices/pedal/tone_stack.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::pedal {

/// The circuits in `setType`'s numbering.
enum class PedalType : std::int32_t { Overdrive = 0, Distortion = 1, Fuzz = 2 };

class Pedal {
  public:
    using Pair = dsp::StereoPair<float>;

    explicit Pedal(float sampleRate) noexcept;
    Pedal(const Pedal &) = delete;
    Pedal &operator=(const Pedal &) = delete;

    /// Stores the rate, computes every coefficient at it, then clears as reset does.
    void setSampleRate(float fs) noexcept;
    /// Clears the filters, the current circuit (the fuzz finds its bias
    /// again) and the tone stack's sources.
    void reset() noexcept;
    /// 0 overdrive, 1 distortion, 2 fuzz; a new circuit starts cleared.
    void setType(int t) noexcept;
    /// x in [0, 1]: the drives, and the fuzz pot.
    void setGain(float x) noexcept;
    void setBass(float x) noexcept { m_tone.bass.set(x); }
    void setMid(float x) noexcept { m_tone.mid.set(x); }
    void setTreble(float x) noexcept { m_tone.treble.set(x); }
    void enableSub(bool on) noexcept { m_subOn = on ? 1.0 : 0.0; }
    /// 0 Low, 1 Mid, 2 High; anything else, or the current one, is ignored.
    void setMidFrequency(int n) noexcept;
    void setDryWet(float mix) noexcept { m_mix = mix; }

    Pair tick(const Pair &in) noexcept
    {
        const Sample y = tickInternal(Sample(static_cast<double>(in.left), static_cast<double>(in.right)));
        return {static_cast<float>(y[0]), static_cast<float>(y[1])};
    }
    Sample tickInternal(const Sample &in) noexcept;

    // What the tests and the bench read.
    int type() const noexcept { return m_type; }
    float sampleRate() const noexcept { return m_sampleRate; }
    double mix() const noexcept { return m_mix; }
    const PedalOverdrive &overdrive() const noexcept { return m_overdrive; }
    const PedalDistortion &distortion() const noexcept { return m_distortion; }
    const PedalFuzz &fuzz() const noexcept { return m_fuzz; }
    const PedalToneStack &toneStack() const noexcept { return m_tone; }
    const OnePole &inputHighPass() const noexcept { return m_inputHighPass; }
    const OnePole &secondHighPass() const noexcept { return m_secondHighPass; }
    const OnePole &overdriveFilter() const noexcept { return m_overdriveFilter; }
    const OnePole &distortionFilter() const noexcept { return m_distortionFilter; }
    const OnePole &fuzzFilter1() const noexcept { return m_fuzzFilter1; }
    const OnePole &fuzzFilter2() const noexcept { return m_fuzzFilter2; }
    const OnePole &subFilter() const noexcept { return m_sub; }

  private:
    void clearCircuit() noexcept;

    PedalOverdrive m_overdrive;
    PedalDistortion m_distortion;
    PedalFuzz m_fuzz;
    PedalToneStack m_tone;
    float m_sampleRate;
    std::int32_t m_type = 0;
    double m_mix = 1.0;
    OnePole m_inputHighPass, m_secondHighPass;
    OnePole m_overdriveFilter, m_distortionFilter, m_fuzzFilter1, m_fuzzFilter2;
    double m_subOn = 0.0;
    OnePole m_sub;
};

} // namespace kelmara::blocks::pedal
