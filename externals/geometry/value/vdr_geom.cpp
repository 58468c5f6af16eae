/*
 * Replaces the content of a geometry value and keeps its kind in step. Each setter changes the
 * variant, then the kind, and marks the value dirty last. After a reset the variant still holds an
 * empty mesh, so the getters test the kind before they look inside it.
 */
#include "externals/geometry/value/vdr_geom.h"

namespace jutil {

void VdrGeom::copyDataFrom(const VdrGeom &other)
{
    if (&other != this) {
        content_ = other.content_; // the holders' copies make new matrix objects
        kind_ = other.kind_;
    }
    markDirty();
}

void VdrGeom::setMesh(const jgeom::Mesh &mesh)
{
    // Assigning in place keeps earlier pointers to the held mesh object valid.
    if (auto *held = std::get_if<jgeom::Mesh>(&content_))
        *held = mesh;
    else
        content_.emplace<jgeom::Mesh>(mesh);
    kind_ = geom_kind::surface;
    markDirty();
}

void VdrGeom::setPoints(const GeomPoints &points)
{
    content_.emplace<GeomPoints>(points);
    kind_ = geom_kind::points;
    markDirty();
}

void VdrGeom::setMatrix(GeomMatrix &matrix)
{
    // Moved out first because the argument may be the matrix held in content_, which emplace
    // destroys before it builds the new one.
    GeomMatrix taken(std::move(matrix));
    content_.emplace<GeomMatrix>(std::move(taken));
    kind_ = geom_kind::matrix;
    markDirty();
}

void VdrGeom::reset()
{
    markClean();
    content_.emplace<jgeom::Mesh>();
    kind_ = geom_kind::none;
    markDirty();
}

jgeom::Mesh *VdrGeom::tryGetMesh() noexcept
{
    return kind_ != geom_kind::none ? std::get_if<jgeom::Mesh>(&content_) : nullptr;
}

GeomPoints *VdrGeom::tryGetPoints() noexcept
{
    return kind_ != geom_kind::none ? std::get_if<GeomPoints>(&content_) : nullptr;
}

const GeomPoints *VdrGeom::tryGetPoints() const noexcept
{
    return kind_ != geom_kind::none ? std::get_if<GeomPoints>(&content_) : nullptr;
}

GeomMatrix *VdrGeom::tryGetMatrix() noexcept
{
    return kind_ != geom_kind::none ? std::get_if<GeomMatrix>(&content_) : nullptr;
}

} // namespace jutil
