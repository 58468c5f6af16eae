/*
 * Turns a stream of magnitude frames into one flag, onset, which holds the verdict on the latest
 * frame until the next call. nextFrame computes the band energies, has updateDetectionFunctions
 * compare them with the maxima kept from the frame before, decides, and only then replaces those
 * maxima. setSensitivity changes only the threshold delta, so it leaves the history untouched.
 */
#pragma once

// Onsets from log band energies, once per STFT hop: the positive change of
// each band against its neighbourhood's previous maximum, summed, and peaks
// of that sum picked against a moving maximum, a moving mean plus delta and
// a minimum distance between onsets.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/spectral/ring_buffer.h"
#include "externals/dsp/spectral/triangular_filter_bank.h"

namespace kelmara::blocks {

template <typename Traits> class OnsetDetector {
  public:
    static constexpr std::size_t N = Traits::frameSize;
    static constexpr std::size_t B = Traits::bins;

    // Times are converted to whole hops, rounding down. At 48000 Hz with a hop of 512, 0.03 s is
    // 2.8 hops and becomes 2, and 0.1 s becomes 9; the history never asks for fewer than 5.
    explicit OnsetDetector(float sampleRate)
        : minimumOnsetDistance(static_cast<std::size_t>(0.03f * sampleRate * framesPerSecondFactor)),
          detectionHistory(std::max<std::size_t>(5, static_cast<std::size_t>(0.1f * sampleRate * framesPerSecondFactor))),
          filterBank(sampleRate, N, 24, 15000.0f)
    {
        // A nearly flat curve would make the divisor almost zero; exponent then stays 0 and
        // setSensitivity runs linearly.
        if (std::fabs(curvature) > 0.001f) {
            exponent = -curvature;
            normaliser = 1.0f / (dsp::fastExp(exponent) - 1.0f);
        }
        bandEnergies.assign(filterBank.channels.size(), 0.0f);
        previousMaxima.assign(filterBank.channels.size(), 0.0f);
    }

    /// One frame of B magnitudes.
    void nextFrame(std::span<const float, B> magnitudes) noexcept
    {
        for (std::size_t b = 0; b < filterBank.channels.size(); ++b) {
            const auto &band = filterBank.channels[b];
            // Starting at 1 puts a silent band at about log 1 = 0 instead of minus infinity. The
            // factor below converts log2 to log10.
            float e = 1.0f;
            for (std::size_t j = band.firstBin; j <= band.lastBin; ++j)
                e += band.weights[j - band.firstBin] * magnitudes[j];
            bandEnergies[b] = dsp::fastLog2(e) * 0.3010300099849701f;
        }
        updateDetectionFunctions();

        const float n = newestDetection();
        if (n > movingMaximum && n >= movingMean + delta) {
            // A peak that comes too soon is dropped and does not restart the count. With a minimum
            // of 2, the next onset can come 4 frames after the last, as the count is compared
            // before it is raised.
            onset = framesSinceOnset > minimumOnsetDistance;
            framesSinceOnset = onset ? 0 : framesSinceOnset + 1;
        } else {
            onset = false;
            ++framesSinceOnset;
        }

        const std::size_t count = bandEnergies.size();
        // Taking in both neighbours keeps energy that merely moves to the next band from counting
        // as a rise. Energies 1, 3, 0, 0 are kept as 3, 3, 3, 0.
        for (std::size_t b = 0; b < count; ++b) {
            float m = bandEnergies[b];
            if (b > 0)
                m = std::max(m, bandEnergies[b - 1]);
            if (b + 1 < count)
                m = std::max(m, bandEnergies[b + 1]);
            previousMaxima[b] = m;
        }
    }

    /// The new detection value into the history, the moving mean and maximum.
    void updateDetectionFunctions() noexcept
    {
        float d = 0.0f;
        for (std::size_t b = 0; b < bandEnergies.size(); ++b) {
            const float x = bandEnergies[b] - previousMaxima[b];
            // Keeps rises and drops falls: 3 gives 3, -3 gives 0.
            d += (x + std::fabs(x)) / 2.0f;
        }
        // The oldest value has to be read before the push displaces it.
        const float oldest = detectionHistory.front();
        detectionHistory.push(d);
        movingMean += (d - oldest) / static_cast<float>(detectionHistory.capacity);
        float m = detectionHistory[0];
        // The newest value is left out, since nextFrame asks whether it exceeds this maximum.
        for (std::size_t i = 1; i + 1 < detectionHistory.size(); ++i)
            m = std::max(m, detectionHistory[i]);
        movingMaximum = m;
    }

    /// s from 0 (delta 60) to 1 (delta 0.001) along the curve of curvature 3.
    void setSensitivity(float s) noexcept
    {
        // Halfway, s = 0.5 gives a of about 0.82 and delta of about 10.9.
        const float a = exponent == 0.0f ? s : (dsp::fastExp(exponent * s) - 1.0f) * normaliser;
        delta = (1.0f - a) * 60.0f + a * 0.001f;
    }

    float newestDetection() const noexcept { return detectionHistory[detectionHistory.size() - 1]; }

    static constexpr float framesPerSecondFactor = 1.0f / static_cast<float>(Traits::hop);

    bool onset = false;
    std::size_t minimumOnsetDistance;
    std::size_t framesSinceOnset = 100;
    float delta = 1.0f;
    float movingMean = 0.0f;
    float movingMaximum = 0.0f;
    float exponent = 0.0f;
    float normaliser = 0.0f;
    float curvature = 3.0f;
    RingBuffer<float> detectionHistory;
    std::vector<float> bandEnergies;
    std::vector<float> previousMaxima;
    detail::TriangularFilterBank filterBank;
};

} // namespace kelmara::blocks
