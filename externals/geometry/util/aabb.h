// An axis-aligned box: minimum corner, then maximum corner. Nothing orders
// the corners; the all-NaN box stands for no box at all.
#pragma once

#include "externals/geometry/util/vec.h"

#include <cmath>
#include <limits>

namespace jc {

struct AABB {
    float minX, minY, minZ;
    float maxX, maxY, maxZ;

    static AABB nan() noexcept
    {
        const float n = std::numeric_limits<float>::quiet_NaN();
        return {n, n, n, n, n, n};
    }

    float width() const noexcept { return maxX - minX; }
    float height() const noexcept { return maxY - minY; }
    float depth() const noexcept { return maxZ - minZ; }
    Vec3 size() const noexcept { return {width(), height(), depth()}; }
    float diameter() const noexcept
    {
        const float w = width(), h = height(), d = depth();
        return std::sqrt(w * w + h * h + d * d);
    }
    Vec3 center() const noexcept
    {
        return {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f, (minZ + maxZ) * 0.5f};
    }
    Vec3 topCenter() const noexcept { return offset(1, height() * 0.5f); }
    Vec3 botCenter() const noexcept { return offset(1, -height() * 0.5f); }
    Vec3 rightCenter() const noexcept { return offset(0, width() * 0.5f); }
    Vec3 leftCenter() const noexcept { return offset(0, -width() * 0.5f); }
    Vec3 frontCenter() const noexcept { return offset(2, depth() * 0.5f); }
    Vec3 backCenter() const noexcept { return offset(2, -depth() * 0.5f); }

    bool isNan() const noexcept
    {
        return std::isnan(minX) || std::isnan(minY) || std::isnan(minZ) || std::isnan(maxX) || std::isnan(maxY)
            || std::isnan(maxZ);
    }

    // Comparisons with NaN are false: a NaN in `o` never replaces a value,
    // and a NaN already here stays.
    AABB &merge(const AABB &o) noexcept
    {
        if (o.minX < minX) minX = o.minX;
        if (o.minY < minY) minY = o.minY;
        if (o.minZ < minZ) minZ = o.minZ;
        if (o.maxX > maxX) maxX = o.maxX;
        if (o.maxY > maxY) maxY = o.maxY;
        if (o.maxZ > maxZ) maxZ = o.maxZ;
        return *this;
    }

private:
    Vec3 offset(int axis, float by) const noexcept
    {
        Vec3 m = center();
        m[axis] += by;
        return m;
    }
};

} // namespace jc
