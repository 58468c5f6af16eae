#pragma once

// The pieces of the polyphase FIR oversampler: a branch's taps and a branch's
// input history, kept as a doubled ring so that its newest samples always lie
// contiguously and the tap loops run without wrap tests.

#include <algorithm>
#include <cstdint>

#include "externals/dsp/aligned_array.h"

namespace kelmara::dsp {

/// The taps of one branch, the same value in every lane. Type 0 runs tap by
/// tap; type 2 holds even, symmetric taps (tap j equals tap 2M - 1 - j) and
/// adds the two samples that share a tap before multiplying. A and B are 0
/// and 1 in every instance.
template <typename T, int Type, int A, int B> class FirCoeffs {
    static_assert((Type == 0 || Type == 2) && A == 0 && B == 1);

  public:
    FirCoeffs() = default;
    template <typename It> FirCoeffs(It first, It last) : taps(first, last), count(taps.size()) {}

    /// The branch over a history whose newest sample is history[0].
    T apply(const T *history) const noexcept
    {
        T sum{};
        if constexpr (Type == 0) {
            for (std::uint64_t j = 0; j < count; ++j)
                sum += taps[j] * history[j];
        } else {
            const std::uint64_t m = count / 2;
            for (std::uint64_t t = 0; t < m; ++t)
                sum += taps[m + t] * (history[m + t] + history[m - 1 - t]);
        }
        return sum;
    }

    const AlignedVector<T> &values() const noexcept { return taps; }

  private:
    AlignedVector<T> taps;
    std::uint64_t count = 0;
};

/// The input history of one branch; sample j back is at newest()[j] for every j below size().
template <typename T, int Variant> class FirBuffer {
    static_assert(Variant == 0);

  public:
    void write(const T &x) noexcept
    {
        position = (position == 0 ? size_ : position) - 1;
        storage[position] = x;
        storage[position + size_] = x;
    }

    const T *newest() const noexcept { return storage.data() + position; }

    /// Keeps the newest min(n, size()) samples; the newest then sits at position 0.
    void resize(std::uint64_t n)
    {
        if (n == size_)
            return;
        AlignedVector<T> grown(2 * n, T{});
        const std::uint64_t kept = std::min(n, size_);
        std::copy_n(storage.begin() + position, kept, grown.begin());
        std::copy_n(storage.begin() + position, kept, grown.begin() + n);
        storage.swap(grown);
        size_ = n;
        position = 0;
    }

    void clear() noexcept { std::fill(storage.begin(), storage.end(), T{}); }

    std::uint64_t size() const noexcept { return size_; }

  private:
    AlignedVector<T> storage;
    std::uint64_t size_ = 0;
    std::uint64_t position = 0;
};

} // namespace kelmara::dsp
