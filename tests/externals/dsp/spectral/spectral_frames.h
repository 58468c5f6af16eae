#pragma once

// Frame helpers of the per-bin spectral blocks' tests.

#include "externals/dsp/complex.h"

#include <random>
#include <vector>

namespace spectral_frames {

using Bin = kelmara::dsp::Complex<float>;

/// One hop as the spectral chain drives a block: nextFrame, then every bin.
template <typename Block> std::vector<Bin> frame(Block &block, const std::vector<Bin> &in, bool trigger = false)
{
    block.nextFrame(trigger);
    std::vector<Bin> out(in.size());
    for (std::size_t k = 0; k < in.size(); ++k)
        out[k] = block.tickBin(in[k], k);
    return out;
}

/// bins values with both parts uniform in [-1, 1).
inline std::vector<Bin> randomSpectrum(std::mt19937 &g, std::size_t bins)
{
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<Bin> s(bins);
    for (Bin &b : s)
        b = {d(g), d(g)};
    return s;
}

} // namespace spectral_frames
