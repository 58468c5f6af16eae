// Geometry kinds: one kind of a value, or in operators a set of accepted kinds.
#pragma once

#include <cstdint>

namespace jutil {

using GeomKind = std::int32_t;

namespace geom_kind {
constexpr GeomKind none = 0;
constexpr GeomKind surface = 1;
constexpr GeomKind points = 2;
constexpr GeomKind path = 4; // named, produced by nothing
constexpr GeomKind matrix = 8;
} // namespace geom_kind

// "surface", "points", "path"; every other value (matrix included) "none".
inline const char *geomKindName(GeomKind k) noexcept
{
    switch (k) {
    case geom_kind::surface: return "surface";
    case geom_kind::points: return "points";
    case geom_kind::path: return "path";
    default: return "none";
    }
}

} // namespace jutil
