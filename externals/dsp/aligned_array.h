#pragma once

// Buffers whose storage is aligned for 16-byte SIMD loads: fixed arrays
// (spectral frames) and growable ones (delay lines, coefficient lists,
// window tables), whose length is set only when a block is built or resized.

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include <boost/align/aligned_allocator.hpp>

namespace kelmara::dsp {

/// N elements of T whose first element lies on an Alignment-byte boundary.
template <typename T, std::size_t N, std::size_t Alignment = 16>
struct alignas(Alignment) AlignedArray : std::array<T, N> {
};

/// A growable array whose elements start on a 16-byte boundary.
template <typename T> using AlignedVector = std::vector<T, boost::alignment::aligned_allocator<T, 16>>;

namespace detail {

/// K copies of a prototype, one per index of I (0 to K - 1), each
/// copy-constructed: for elements that have no default constructor.
template <typename T, std::size_t... I>
std::array<T, sizeof...(I)> filledArray(const T &prototype, std::index_sequence<I...> = {})
{
    return {{((void)I, prototype)...}};
}

} // namespace detail

} // namespace kelmara::dsp
