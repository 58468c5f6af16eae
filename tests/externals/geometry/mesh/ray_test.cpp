/*
 * Checks the default ray, the value that stands for a miss, and ray-triangle intersection against
 * one fixed triangle, with a table of hits and misses.
 */
#include "externals/geometry/mesh/ray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using jc::Vec3;
using jgeom::Ray;

// The triangle lies in z = 0, so for the rays along z the expected t is simply the start's
// distance from that plane.
const Vec3 p0(-1, -1, 0), p1(1, -1, 0), p2(0, 1, 0);

TEST(Ray, default_ray_and_miss_value)
{
    const Ray r;
    EXPECT_EQ(r.origin, Vec3(0, 0, 0));
    EXPECT_EQ(r.direction, Vec3(0, 0, 1));
    const jgeom::RayHit miss;
    EXPECT_EQ(miss.t, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(miss.isHit());
}

TEST(Ray, triangle_cases)
{
    struct {
        const char *what;
        Vec3 origin, direction;
        float t; // infinity: a miss
    } rows[] = {
        {"front", {0, 0, -2}, {0, 0, 1}, 2.0f},
        {"behind, no culling", {0, 0, 3}, {0, 0, -1}, 3.0f},
        {"outside u", {5, 0, -2}, {0, 0, 1}, INFINITY},
        {"outside v", {0, 2, -2}, {0, 0, 1}, INFINITY},
        {"in the plane", {-5, 0, 0}, {1, 0, 0}, INFINITY},
        {"pointing away", {0, 0, 2}, {0, 0, 1}, INFINITY},
        {"at epsilon", {0, 0, -1e-4f}, {0, 0, 1}, INFINITY},
        {"just past epsilon", {0, 0, -1e-3f}, {0, 0, 1}, 1e-3f},
    };
    for (const auto &r : rows) {
        const Ray ray{r.origin, r.direction};
        const jgeom::RayHit hit = ray.intersectsTriangle(p0, p1, p2);
        // Infinity in the table means a miss, which must return a default hit and not the ray that
        // was tested; the row with direction (1, 0, 0) is the one that can tell them apart.
        if (std::isinf(r.t)) {
            EXPECT_FALSE(hit.isHit()) << r.what;
            EXPECT_EQ(hit.ray.direction, Vec3(0, 0, 1)) << r.what;
        } else {
            EXPECT_FLOAT_EQ(hit.t, r.t) << r.what;
            EXPECT_EQ(hit.ray.origin, r.origin) << r.what;
        }
    }
}

} // namespace
