/*
 * Keeps a surface mesh together with bounds and a hierarchy that are built on first request and
 * dropped when marked dirty. Both accessors are const yet write their mutable cache, with no lock
 * here, and return a reference into it that lasts until that cache is next reset.
 */
#include "externals/geometry/mesh/mesh.h"

#include <limits>

namespace jgeom {

Mesh::Mesh() = default;
Mesh::Mesh(const pmp::SurfaceMesh &mesh) : mesh_(mesh) {}
Mesh::Mesh(const Mesh &other) : cachedAABB_(other.cachedAABB_) { mesh_ = other.mesh_; }
Mesh::Mesh(Mesh &&other) : Mesh(static_cast<const Mesh &>(other)) {}
Mesh::~Mesh() { cachedBVH_.reset(); }

Mesh &Mesh::operator=(Mesh &&other) { return *this = static_cast<const Mesh &>(other); }

Mesh &Mesh::operator=(const Mesh &other)
{
    // Without this exit, assigning a mesh to itself would throw its hierarchy away.
    if (this == &other)
        return *this;
    mesh_ = other.mesh_;
    cachedAABB_ = other.cachedAABB_;
    cachedBVH_.reset();
    return *this;
}

void Mesh::markDirty() noexcept
{
    markAABBDirty();
    markBVHDirty();
}

void Mesh::markBVHDirty() noexcept { cachedBVH_.reset(); }

const jc::AABB &Mesh::aabb() const
{
    if (cachedAABB_)
        return *cachedAABB_;
    const float big = std::numeric_limits<float>::max();
    jc::AABB box{big, big, big, -big, -big, -big};
    for (pmp::Vertex v : mesh_.vertices()) {
        const pmp::Point &p = mesh_.position(v);
        // Separate tests rather than else branches: a lone vertex has to set both the minimum and
        // the maximum.
        if (p[0] < box.minX) box.minX = p[0];
        if (p[1] < box.minY) box.minY = p[1];
        if (p[2] < box.minZ) box.minZ = p[2];
        if (p[0] > box.maxX) box.maxX = p[0];
        if (p[1] > box.maxY) box.maxY = p[1];
        if (p[2] > box.maxZ) box.maxZ = p[2];
    }
    cachedAABB_ = box;
    return *cachedAABB_;
}

const BVH &Mesh::bvh() const
{
    if (!cachedBVH_)
        cachedBVH_.emplace(mesh_);
    return *cachedBVH_;
}

void Mesh::transform(const jc::Mat4 &m)
{
    for (pmp::Vertex v : mesh_.vertices()) {
        pmp::Point &p = mesh_.position(v);
        // Copies, because row 0 overwrites p[0] while the later rows still need the old x.
        const float x = p[0], y = p[1], z = p[2];
        for (int r = 0; r < 3; ++r)
            p[r] = m(r, 0) * x + m(r, 1) * y + m(r, 2) * z + m(r, 3);
    }
    markDirty();
}

} // namespace jgeom
