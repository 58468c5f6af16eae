#pragma once

// One look-ahead peak limiter for a stereo pair: the audio waits L samples
// while the peak of the next L (or L + 1) samples becomes a gain that two
// moving averages of about L/2 samples each smooth down, so the gain has
// reached the peak's target by the time the peak leaves the delay line.
// The owner picks one of the sixteen tick specialisations and writes the
// settings directly.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "externals/dsp/oversampling/fir_oversampler.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::limiter {

using Pair = dsp::StereoPair<float>;

enum class LimiterLookahead : std::int32_t { short_, medium, long_ };

namespace detail {

/// The look-ahead in samples: 64, 128 or 256, doubled above 80 kHz and
/// doubled again above 160 kHz, never above 512.
std::uint64_t computeStageLatencyInSamples(LimiterLookahead lookahead, float sampleRate) noexcept;

/// 1 - exp(-1 / max(1e-6, seconds x rate)).
float stageCoefficient(float seconds, float sampleRate) noexcept;

/// A running mean over N values kept as a compensated sum, so rounding
/// never accumulates however long it runs.
struct MovingAverage {
    static constexpr std::uint64_t capacity = 257;
    std::array<float, 2> invN{1.0f, 1.0f};
    std::uint64_t index = 0;
    std::uint64_t length = 1;
    std::array<float, 2> sum{1.0f, 1.0f};
    std::array<float, 2> compensation{0.0f, 0.0f};
    std::array<std::array<float, capacity>, 2> ring{};

    /// Length n and a mean of 1 throughout.
    void restart(std::uint64_t n) noexcept;

    /// One value in per channel; the new mean.
    float step(int channel, float input) noexcept
    {
        const float x = input * invN[channel];
        const float d = x - ring[channel][index] - compensation[channel];
        const float next = sum[channel] + d;
        compensation[channel] = (next - sum[channel]) - d;
        sum[channel] = next;
        ring[channel][index] = x;
        return next;
    }
    void advance() noexcept { index = index + 1 == length ? 0 : index + 1; }
};

} // namespace detail

class LimiterStage {
  public:
    static constexpr std::uint64_t delayFrames = 519;
    static constexpr std::uint64_t ringCapacity = 513;
    static constexpr std::uint64_t truePeakDelay = 6;

    explicit LimiterStage(float sampleRate);

    /// A new length restarts the gain computation; the delayed audio stays.
    void setLookahead(LimiterLookahead lookahead) noexcept;

    /// Clears the gain computation and the delayed audio.
    void reset() noexcept;

    /// Switches true-peak detection; only the audio delay follows.
    void setTruePeak(bool on) noexcept
    {
        truePeak = on;
        audioDelay = lookahead + (on ? truePeakDelay : 0);
    }

    /// The largest of the sample and three interpolated values between
    /// samples of the four-times oversampled input, per channel.
    Pair getAbsolutePeak(const Pair &x) noexcept
    {
        const auto q = oversampler.tickUp<2>(x);
        Pair p{std::fabs(q[0].left), std::fabs(q[0].right)};
        for (int k = 1; k < 4; ++k) {
            p.left = std::max(p.left, std::fabs(q[k].left));
            p.right = std::max(p.right, std::fabs(q[k].right));
        }
        return p;
    }

    template <bool Linked, bool ReleaseToUnity, bool TruePeak, bool AutoRelease> Pair tick(const Pair &x) noexcept
    {
        constexpr int channels = Linked ? 1 : 2;
        // 1. Detection.
        Pair p;
        if constexpr (TruePeak)
            p = getAbsolutePeak(x);
        else
            p = {std::fabs(x.left), std::fabs(x.right)};
        const float louder = std::max(p.left, p.right);
        std::array<float, 2> d;
        if constexpr (Linked) {
            d[0] = louder;
        } else {
            const float k = linkAmount;
            d[0] = p.left * (1.0f - k) + louder * k;
            d[1] = p.right * (1.0f - k) + louder * k;
        }
        // 2. Store and 3. windowed peak.
        std::array<float, 2> g;
        for (int c = 0; c < channels; ++c) {
            rings[c][ringIndex] = d[c];
            if (d[c] >= heldPeak[c]) {
                heldPeak[c] = d[c];
                peakAge[c] = 1;
            } else if (peakAge[c] < window) {
                ++peakAge[c];
            } else {
                heldPeak[c] = *std::max_element(rings[c].begin(), rings[c].begin() + window);
                ++peakAge[c];
            }
            // 4. Target gain.
            g[c] = threshold[c] / std::max(heldPeak[c], threshold[c]);
        }
        ringIndex = ringIndex + 1 == window ? 0 : ringIndex + 1;
        // 5. Release envelope, 6. smoothing.
        for (int c = 0; c < channels; ++c) {
            float &e = releaseEnvelope[c];
            if constexpr (ReleaseToUnity && !AutoRelease) {
                e = std::min(e + (1.0f - e) * releaseCoefficient, g[c]);
            } else if constexpr (ReleaseToUnity) {
                const float t = std::clamp((e - 0.85f) / 0.07f, 0.0f, 1.0f);
                const float c2 = fastCoefficient * (1.0f - t) + slowCoefficient * t;
                e = std::min(e + (1.0f - e) * c2, g[c]);
            } else if constexpr (!AutoRelease) {
                e = std::min(e + (g[c] - e) * releaseCoefficient, g[c]);
            } else {
                float &s = slowEnvelope[c];
                s += (g[c] - s) * (g[c] <= s ? fallCoefficient : riseCoefficient);
                e = std::min(e + (s - e) * settleCoefficient, g[c]);
            }
            appliedGain[c] = averages[1].step(c, averages[0].step(c, e));
        }
        averages[0].advance();
        averages[1].advance();
        if constexpr (Linked)
            appliedGain[1] = appliedGain[0];
        // 7. The delayed frame.
        position = (position == 0 ? delayFrames : position) - 1;
        line[position] = x;
        std::uint64_t read = position + audioDelay;
        if (read >= delayFrames)
            read -= delayFrames;
        return {line[read].left * appliedGain[0], line[read].right * appliedGain[1]};
    }

    // Written by the owner.
    std::array<float, 2> threshold{1.0f, 1.0f};
    float linkAmount = 1.0f;
    float releaseTime = 0.1f;
    float releaseCoefficient;
    bool windowExcludesExtraSample = true;

    // Read by the owner and its tests.
    float sampleRate;
    std::array<float, 2> appliedGain{1.0f, 1.0f};
    LimiterLookahead lookaheadSelector = LimiterLookahead::medium;
    std::uint64_t lookahead = 0;
    std::uint64_t audioDelay = 0;
    std::uint64_t window = 0;
    bool truePeak = false;

  private:
    std::array<Pair, delayFrames> line{};
    std::uint64_t position = 0;
    dsp::FirOversampler<Pair, 2> oversampler;
    std::array<float, 2> releaseEnvelope{1.0f, 1.0f};
    std::array<float, 2> slowEnvelope{1.0f, 1.0f};
    float fastCoefficient, slowCoefficient;
    float fallCoefficient, settleCoefficient, riseCoefficient;
    std::array<std::array<float, ringCapacity>, 2> rings{};
    std::array<float, 2> heldPeak{0.0f, 0.0f};
    std::array<std::uint64_t, 2> peakAge{0, 0};
    std::uint64_t ringIndex = 0;
    std::array<detail::MovingAverage, 2> averages;

    // Everything of the gain computation back to its start (gain 1).
    void restartGain() noexcept;
};

} // namespace kelmara::blocks::limiter
