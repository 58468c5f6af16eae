/*
 * Solves for the barycentric weights u and v and then the distance t, leaving with a default
 * RayHit, whose t is infinite, once a value is out of range.
 */
#include "externals/geometry/mesh/ray.h"

namespace jgeom {

RayHit Ray::intersectsTriangle(const jc::Vec3 &p0, const jc::Vec3 &p1, const jc::Vec3 &p2) const
{
    constexpr float eps = 1e-4f;
    const jc::Vec3 e1 = p1 - p0, e2 = p2 - p0;
    const jc::Vec3 h = pmp::cross(direction, e2);
    const float det = pmp::dot(e1, h);
    // Near zero, the ray runs almost parallel to the triangle's plane or the triangle has hardly
    // any area.
    if (det > -eps && det < eps)
        return {};
    const float inv = 1.0f / det;
    const jc::Vec3 s = origin - p0;
    const float u = pmp::dot(s, h) * inv;
    if (u < 0.0f || u > 1.0f)
        return {};
    const jc::Vec3 q = pmp::cross(s, e1);
    const float v = pmp::dot(direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return {};
    const float t = pmp::dot(e2, q) * inv;
    if (t > eps)
        return {*this, t};
    return {};
}

} // namespace jgeom
