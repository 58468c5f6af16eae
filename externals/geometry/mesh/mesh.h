// The geometry code's mesh: one half-edge surface mesh with lazily built
// bounds and bounding-volume hierarchy. Whoever moves vertices or changes
// topology through pmpMesh() marks the caches dirty; readers never fill them.
#pragma once

#include "externals/geometry/mesh/bvh.h"
#include "externals/geometry/pmp/surface_mesh.h"
#include "externals/geometry/util/aabb.h"
#include "externals/geometry/util/vec.h"

#include <optional>

namespace jgeom {

class Mesh {
public:
    Mesh();
    explicit Mesh(const pmp::SurfaceMesh &mesh);
    // Copies the surface mesh and the cached bounds, never the hierarchy: it
    // points at its own mesh. A "move" copies too and leaves the source whole.
    Mesh(const Mesh &other);
    Mesh(Mesh &&other);
    Mesh &operator=(const Mesh &other);
    Mesh &operator=(Mesh &&other);
    ~Mesh();

    pmp::SurfaceMesh &pmpMesh() noexcept { return mesh_; }
    const pmp::SurfaceMesh &pmpMesh() const noexcept { return mesh_; }

    // Bounds of the undeleted vertices; the inverted largest-float box when none.
    const jc::AABB &aabb() const;
    const BVH &bvh() const;

    void markDirty() noexcept;
    void markAABBDirty() noexcept { cachedAABB_.reset(); }
    void markBVHDirty() noexcept;

    // p := first three components of m × (p, 1); normals are left alone.
    void transform(const jc::Mat4 &m);

    bool hasCachedAABB() const noexcept { return cachedAABB_.has_value(); }
    bool hasCachedBVH() const noexcept { return cachedBVH_.has_value(); }

private:
    pmp::SurfaceMesh mesh_;
    mutable std::optional<jc::AABB> cachedAABB_;
    mutable std::optional<BVH> cachedBVH_;
};

} // namespace jgeom
