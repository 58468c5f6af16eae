#pragma once

// A delay of a whole number of samples with room reserved up front, so that
// changing the length within the reservation never allocates. A copy keeps
// the source's reservation: blocks that copy a built part into several slots
// may still lengthen every copy on the audio thread.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "externals/dsp/aligned_array.h"

namespace kelmara::dsp {

/// Variant is 0 in every instance.
template <typename T, int Variant = 0> class DelayBuffer {
    static_assert(Variant == 0);

  public:
    explicit DelayBuffer(std::size_t reserved = 0) { samples.reserve(reserved); }
    DelayBuffer(const DelayBuffer &other) : position(other.position)
    {
        samples.reserve(std::max(other.samples.capacity(), other.samples.size()));
        samples.assign(other.samples.begin(), other.samples.end());
    }
    DelayBuffer &operator=(const DelayBuffer &other)
    {
        if (this != &other) {
            samples.reserve(other.samples.capacity());
            samples.assign(other.samples.begin(), other.samples.end());
            position = other.position;
        }
        return *this;
    }

    /// x delayed by length() samples (x itself at length 0).
    T tick(const T &x) noexcept
    {
        if (samples.empty())
            return x;
        const T y = samples[position];
        samples[position] = x;
        if (++position == samples.size())
            position = 0;
        return y;
    }

    /// Zeroes every sample; the next output is the oldest slot again.
    void clear() noexcept
    {
        std::fill(samples.begin(), samples.end(), T{});
        position = 0;
    }

    /// Keeps the samples up to n, zero beyond; within the reservation it
    /// does not allocate.
    void setLength(std::size_t n)
    {
        samples.resize(n, T{});
        if (position >= n)
            position = 0;
    }

    std::size_t length() const noexcept { return samples.size(); }
    std::size_t reserved() const noexcept { return samples.capacity(); }

  private:
    AlignedVector<T> samples;
    std::uint64_t position = 0;
};

} // namespace kelmara::dsp
