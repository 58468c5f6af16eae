#pragma once

// The delay lines of an algorithmic reverb's feedback network, read at
// fractional delays by four-point cubic interpolation, with the mixing matrix
// and per-line gains that the owning reverb applies when it writes them back.

#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "externals/dsp/delay/delay_line.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks {

namespace detail {

/// Four-point, third-order Hermite (Catmull-Rom) read of four lines at once,
/// lane k from lines[k] at delays[k] (at least 1): no division, and every
/// index wraps by one conditional subtraction.
inline dsp::Vec<float, 4> cubicRead(const dsp::DelayLine<float, 0> *const lines[4], const float *delays) noexcept
{
    dsp::Vec<float, 4> ym1, y0, y1, y2, f;
    for (int k = 0; k < 4; ++k) {
        const auto i = static_cast<std::uint64_t>(delays[k]);
        f.loadAtIndex(delays[k] - static_cast<float>(i), k);
        ym1.loadAtIndex(lines[k]->read(i - 1), k);
        y0.loadAtIndex(lines[k]->read(i), k);
        y1.loadAtIndex(lines[k]->read(i + 1), k);
        y2.loadAtIndex(lines[k]->read(i + 2), k);
    }
    const auto c1 = (y1 - ym1) * 0.5f;
    const auto c3 = (y2 - ym1) * 0.5f + (y0 - y1) * 1.5f;
    const auto c2 = ym1 - y0 + c1 - c3;
    return ((c3 * f + c2) * f + c1) * f + y0;
}

} // namespace detail

/// N is 8 or 4; T is float.
template <typename T, int N> class FeedbackDelayNetwork {
    static_assert(std::is_same_v<T, float> && (N == 4 || N == 8));

  public:
    /// Line k holds ceil(length k) + 2 samples: the interpolator reads one
    /// sample either side of the delay.
    explicit FeedbackDelayNetwork(const std::array<float, N> &lengths) : maxLengths(lengths)
    {
        for (int k = 0; k < N; ++k)
            lines[k].resize(static_cast<std::uint64_t>(std::ceil(lengths[k])) + 2);
        gains.fill(1.0f);
    }

    /// Lane k from line k at delays[k]; eight lines give two vectors, lines 0-3 then 4-7.
    auto readDelayLines(const std::array<float, N> &delays) const noexcept
    {
        std::array<dsp::Vec<float, 4>, N / 4> out;
        for (int g = 0; g < N / 4; ++g) {
            const dsp::DelayLine<float, 0> *group[4] = {&lines[4 * g], &lines[4 * g + 1], &lines[4 * g + 2],
                                                        &lines[4 * g + 3]};
            out[g] = detail::cubicRead(group, delays.data() + 4 * g);
        }
        if constexpr (N == 4)
            return out[0];
        else
            return out;
    }

    std::array<dsp::DelayLine<T, 0>, N> lines;
    std::array<float, N> maxLengths;
    /// Row by row; the owner fills it.
    std::array<float, N * N> matrix{};
    std::array<float, N> gains;
};

} // namespace kelmara::blocks
