#pragma once

// The spectral resonator block: the input through a 1024-point transform
// (hop 512) whose two channel processors let harmonic partials ring with
// the input's energy, the result limited to 0 dBFS and mixed at equal power
// with the input delayed by the transform's latency (1,536 samples). The
// input to the transform is compensated for shift, unison and stretch so
// that the resonance keeps a similar loudness.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "externals/dsp/blocks/morvex/morvex_processor.h"
#include "externals/dsp/dynamics/compressor.h"
#include "externals/dsp/spectral/stft.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::morvex {

using MorvexStft = Stft<MorvexTraits, StereoMorvexProcessor>;

class Morvex {
  public:
    using Pair = dsp::StereoPair<float>;
    static constexpr std::size_t dryLength = 1536;

    explicit Morvex(float sampleRate);
    Morvex(const Morvex &) = delete;
    Morvex &operator=(const Morvex &) = delete;

    Pair tick(Pair in) noexcept
    {
        const Pair dry = dryDelay[dryWriteIndex];
        dryDelay[dryWriteIndex] = in;
        if (++dryWriteIndex == dryLength)
            dryWriteIndex = 0;
        const float send = inputGain * inputSend;
        Pair wet = stft.tick({in.left * send, in.right * send});
        wet = {wet.left * wetGain, wet.right * wetGain};
        const Pair limited = limiter.tick(wet, wet);
        return {dryGain * dry.left + limited.left, dryGain * dry.right + limited.right};
    }

    /// Signal state only: the transform, both processors' partials, the dry
    /// delay and the limiter's gain; every setting stays.
    void reset() noexcept;

    void setInputSend(float gain) noexcept { inputSend = gain; }
    void setDryWet(float mix) noexcept;
    void setMonoPolyMode(MonoPolyModes mode) noexcept;
    void setPitchMode(PitchModes mode) noexcept;
    void setFrequencyHz(float hz) noexcept;
    void setShift(float semitones) noexcept;
    void setNumHarmonics(float limit) noexcept;
    void setPartialStretch(float stretch) noexcept;
    void setUnison(unsigned voices) noexcept;
    void setUnisonAmount(float amount) noexcept;
    void setModRate(float rate) noexcept;
    void setPitchModAmount(float semitones) noexcept;
    void setHighFreqDamp(float amount) noexcept;
    void setLowFreqDamp(float amount) noexcept;
    void setModMode(ModulationModes mode) noexcept;

    MorvexStft stft;
    MorvexProcessor *leftProcessor;
    MorvexProcessor *rightProcessor;
    std::vector<Pair> dryDelay;
    std::uint64_t dryWriteIndex = 0;
    Compressor<Pair> limiter;
    float dryGain = 0.0f;
    float wetGain = 1.0f;
    float inputSend = 1.0f;
    float inputGain = 1.0f;
    float shiftCompensation = 1.0f;
    float stretchCompensation = 1.0f;
    float unisonCompensation = 1.0f;

  private:
    template <typename F> void forBoth(F &&f)
    {
        f(*leftProcessor);
        f(*rightProcessor);
    }
    void updateInputGain() noexcept { inputGain = shiftCompensation * unisonCompensation * stretchCompensation; }
};

} // namespace kelmara::blocks::morvex
