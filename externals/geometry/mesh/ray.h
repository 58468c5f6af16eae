// A ray and its hit against a triangle.
#pragma once

#include "externals/geometry/util/vec.h"

#include <limits>

namespace jgeom {

struct RayHit;

struct Ray {
    jc::Vec3 origin{0.0f, 0.0f, 0.0f};
    jc::Vec3 direction{0.0f, 0.0f, 1.0f};

    // Möller–Trumbore with no back-face culling; hits at t ≤ 1e-4 miss.
    RayHit intersectsTriangle(const jc::Vec3 &p0, const jc::Vec3 &p1, const jc::Vec3 &p2) const;
};

struct RayHit {
    Ray ray;
    float t = std::numeric_limits<float>::infinity();

    bool isHit() const noexcept { return t != std::numeric_limits<float>::infinity(); }
};

} // namespace jgeom
