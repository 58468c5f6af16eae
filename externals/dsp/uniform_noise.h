#pragma once

// Uniform white noise: Marsaglia's two-word xorshift (shifts 10, 13, 10) for
// float samples, one generator per lane in the four-lane form, and xorshift64
// (13, 7, 17) for double samples. Each generator seeds itself once, when it
// is constructed; a copy repeats the original's sequence.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "externals/dsp/vec.h"

namespace kelmara::dsp {

template <typename Word> struct UniformNoiseBase;

/// One generator of two 32-bit words.
template <> struct UniformNoiseBase<unsigned int> {
    unsigned int x;
    unsigned int y;
    UniformNoiseBase();
};

/// Four generators side by side: lane k of x and lane k of y form one.
template <> struct UniformNoiseBase<Vec<unsigned int, 4>> {
    Vec<unsigned int, 4> x;
    Vec<unsigned int, 4> y;
    UniformNoiseBase();
};

/// One generator of one 64-bit word.
template <> struct UniformNoiseBase<unsigned long long> {
    unsigned long long w;
    UniformNoiseBase();
};

namespace detail {

/// Fills words with seed values: the standard seed sequence of 42 while the
/// fixed-seed counter is above 0, else draws from the system random device
/// in order. A failing random device throws.
void drawSeedWords(std::uint32_t *words, std::size_t count);

// A generator whose state is all zero would stay there: x becomes all ones.
inline void guardZeroState(unsigned int &x, unsigned int y) noexcept
{
    if ((x | y) == 0)
        x = ~0u;
}
inline void guardZeroState(Vec<unsigned int, 4> &x, const Vec<unsigned int, 4> &y) noexcept
{
    x = select<unsigned int, 4>((x | y) == Vec<unsigned int, 4>(0u), Vec<unsigned int, 4>(~0u), x);
}
inline void guardZeroState(unsigned long long &w) noexcept
{
    if (w == 0)
        w = ~0ull;
}

/// One xorshift step of each lane; returns the new y, the output word.
template <typename W> W xorshiftStep(W &x, W &y) noexcept
{
    const W t = x ^ (x << 10);
    x = y;
    y = y ^ (y >> 10) ^ t ^ (t >> 13);
    return y;
}

} // namespace detail

template <typename Sample> struct UniformNoise;

/// One step of a two-word generator as a sample in [-1, 1 - 2^-22], in
/// 2^23 equal steps: 2 OR'd with the top 23 bits of the new word lies in
/// [2, 4). Owners that keep the bare state (the voice oscillators) draw
/// with it.
inline float uniformBipolarStep(UniformNoiseBase<unsigned int> &n) noexcept
{
    return std::bit_cast<float>(0x40000000u | (detail::xorshiftStep(n.x, n.y) >> 9)) - 3.0f;
}

template <> struct UniformNoise<float> : UniformNoiseBase<unsigned int> {
    float tick() noexcept { return uniformBipolarStep(*this); }
};

/// Four independent samples per step, each as the float form gives.
template <> struct UniformNoise<Vec<float, 4>> : UniformNoiseBase<Vec<unsigned int, 4>> {
    Vec<float, 4> tick() noexcept
    {
        return bitCast<float>(Vec<unsigned int, 4>(0x40000000u) | (detail::xorshiftStep(x, y) >> 9)) - 3.0f;
    }
};

/// Samples in [-1, 1 - 2^-51].
template <> struct UniformNoise<double> : UniformNoiseBase<unsigned long long> {
    double tick() noexcept
    {
        w ^= w << 13;
        w ^= w >> 7;
        w ^= w << 17;
        return std::bit_cast<double>(0x4000000000000000ull | (w >> 12)) - 3.0;
    }
};

} // namespace kelmara::dsp
