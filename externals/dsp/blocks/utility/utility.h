#pragma once

// The stereo channel utility: polarity, channel selection, mid/side gains
// and mono, a bass-mono crossover with its audition, gain with balance,
// mute and a DC blocker, in that order, one sample at a time.

#include <cstdint>

#include "externals/dsp/ramp_combiner.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::utility {

using Pair = dsp::StereoPair<float>;

enum class UtilityChannelMode : std::int32_t { left, stereo, right, swap };

/// The crossfeed pair (c0, c1) of mid/side gains (m, s): ((m + s)/2, (m - s)/2); mono is (1, 0).
Pair calculateCrossfeedGains(Pair midSide, bool mono) noexcept;
/// gain (S((1 - b) pi/4), S((1 + b) pi/4)) over S(pi/4): exactly gain at the centre.
Pair calculateOutputGains(float gain, float balance) noexcept;

class Utility {
  public:
    explicit Utility(float sampleRate);

    Pair tick(const Pair &x) noexcept;
    /// Clears the filters; settings and gains stay.
    void reset() noexcept;

    void setPhaseInvertL(bool on) noexcept { polarity.left = on ? -1.0f : 1.0f; }
    void setPhaseInvertR(bool on) noexcept { polarity.right = on ? -1.0f : 1.0f; }
    void setChannelMode(UtilityChannelMode m) noexcept { channelMode = m; }
    void setMidSideGains(float mid, float side, std::uint64_t ramp) noexcept
    {
        crossfeed.startRamp<0>(Pair{mid, side}, ramp);
    }
    void setMono(bool on) noexcept { crossfeed.startRamp<1>(on, 0); }
    void setGain(float g, std::uint64_t ramp) noexcept { outputGains.startRamp<0>(g, ramp); }
    void setBalance(float b, std::uint64_t ramp) noexcept { outputGains.startRamp<1>(b, ramp); }
    void setBassMono(bool on) noexcept;
    void setBassMonoAudition(bool on) noexcept;
    void setBassMonoFrequency(float hz) noexcept;
    void setDcFilter(bool on) noexcept;
    void setMute(bool on) noexcept { mute = on; }

    const Pair &crossfeedGains() const noexcept { return crossfeed.value(); }
    const Pair &outputGainPair() const noexcept { return outputGains.value(); }
    float bassMonoCoefficient() const noexcept { return bassCoefficient; }

  private:
    struct Band {
        float onePole = 0.0f, band = 0.0f, low = 0.0f;
    };
    using CrossfeedCombiner = dsp::RampCombiner<Pair (*)(Pair, bool) noexcept, Pair, bool>;
    using OutputCombiner = dsp::RampCombiner<Pair (*)(float, float) noexcept, float, float>;

    void clearBands() noexcept;
    Pair bassMonoPair(const Pair &y) noexcept;

    Pair polarity{1.0f, 1.0f};
    CrossfeedCombiner crossfeed;
    OutputCombiner outputGains;
    float bassFrequency = 120.0f;
    float bassCoefficient;
    Band mid, side;
    float dcCoefficient;
    Pair dcBand{}, dcLow{};
    float sampleRate;
    UtilityChannelMode channelMode = UtilityChannelMode::stereo;
    bool bassMono = false, audition = false, dcFilter = false, mute = false;
};

} // namespace kelmara::blocks::utility
