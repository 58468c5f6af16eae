// Matrices into geometry: a float32 matrix becomes a mesh, a point set or
// a raw matrix value, by the kind the input operator is set to.
#pragma once

#include "externals/geometry/util/result.h"
#include "externals/geometry/value/geom_kind.h"
#include "externals/geometry/value/geom_matrix.h"
#include "externals/geometry/value/vdr_geom.h"

#include <utility>

namespace jutil {

class ToGeom {
public:
    // Planes 0-2 position, 3-4 texture coordinate (5 planes and up), 5-7
    // normal (8 planes and up). A 1-D matrix is a triangle list whose equal
    // positions share a vertex; a 2-D one a grid of two triangles a quad.
    // On an error the target is unchanged.
    static jc::Result<void> buildMesh(VdrGeom &target, void *matrix);

    // Converts the pending matrix by the target kind, then forgets it; no
    // pending matrix is a success that changes nothing.
    jc::Result<void> convertMatrix(VdrGeom &target);
    jc::Result<void> toGeomPoints(VdrGeom &target);

    void setPending(void *matrix) { pending_.copyToInternalMatrix(matrix); }
    void setPending(GeomMatrix matrix) noexcept { pending_ = std::move(matrix); }
    bool hasPending() const noexcept { return !pending_.isEmpty(); }
    void setTargetKind(GeomKind kind) noexcept { kind_ = kind; }
    GeomKind targetKind() const noexcept { return kind_; }

private:
    GeomMatrix pending_;
    GeomKind kind_ = geom_kind::surface;
};

} // namespace jutil
