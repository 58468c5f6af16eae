#pragma once

// Triangular bands over FFT bins, spaced a fixed number to the octave from
// 27.5 Hz up: the band layout of the onset detector.

#include <cmath>
#include <cstddef>
#include <vector>

namespace kelmara::blocks::detail {

template <typename T> struct Channel {
    std::size_t firstBin;
    std::size_t lastBin; // inclusive
    std::vector<T> weights; // one per bin from first to last
};

/// Band edges in bins, in single precision: from 27.5 Hz times the band
/// ratio up to the first edge beyond min(N/2 + 1, maximum frequency), each
/// rounded half away from zero. Edges past bin N/2 + 1 (low rates) are held
/// there, so no band reads beyond the spectrum; repeated edges go.
inline std::vector<std::size_t> calculateFilterBoundaries(float sampleRate, std::size_t fftSize, int bandsPerOctave,
                                                           float maximumFrequency)
{
    const float ratio = static_cast<float>(std::pow(2.0, 1.0 / bandsPerOctave));
    const float binWidth = sampleRate / static_cast<float>(fftSize);
    const float top = std::min(static_cast<float>(fftSize) * 0.5f + 1.0f, maximumFrequency / binWidth);
    float h = 27.5f / binWidth;
    std::vector<std::size_t> boundaries;
    // A rate or band count that cannot give a rising series gives no bands
    // (the loop below would never end).
    if (top < h || !(h > 0.0f) || !(ratio > 1.0f) || std::isinf(ratio))
        return boundaries;
    const std::size_t limit = fftSize / 2 + 1;
    do {
        h *= ratio;
        const auto b = static_cast<std::size_t>(std::round(h));
        const std::size_t edge = b < limit ? b : limit;
        if (boundaries.empty() || boundaries.back() != edge)
            boundaries.push_back(edge);
    } while (!(h > top));
    return boundaries;
}

/// Bins start + 1 to stop - 1, weight 1 at the centre falling linearly to 0
/// at start and stop; not normalised to unit area.
template <typename T> void createTriangularFilter(std::size_t start, std::size_t centre, std::size_t stop, Channel<T> &band)
{
    band.firstBin = start + 1;
    band.lastBin = stop - 1;
    band.weights.clear();
    for (std::size_t j = start + 1; j < stop; ++j) {
        const T width = static_cast<T>(j < centre ? centre - start : stop - centre);
        band.weights.push_back(T(1) - std::fabs(static_cast<T>(j) - static_cast<T>(centre)) / width);
    }
}

class TriangularFilterBank {
  public:
    TriangularFilterBank(float sampleRate, std::size_t fftSize, int bandsPerOctave, float maximumFrequency)
    {
        const auto b = calculateFilterBoundaries(sampleRate, fftSize, bandsPerOctave, maximumFrequency);
        if (b.size() < 3)
            return;
        channels.resize(b.size() - 2);
        for (std::size_t i = 0; i + 2 < b.size(); ++i)
            createTriangularFilter(b[i], b[i + 1], b[i + 2], channels[i]);
    }

    std::vector<Channel<float>> channels; // in rising frequency
};

} // namespace kelmara::blocks::detail
