#pragma once

// The library's names for the standard views and optional values.

#include <cstddef>
#include <optional>
#include <span>

namespace kelmara::estd {

template <typename T, std::size_t Extent = std::dynamic_extent> using span = std::span<T, Extent>;
template <typename T> using optional = std::optional<T>;

} // namespace kelmara::estd
