// The geometry value a "vdr_geometry" object holds: a mesh, a point set or
// a raw matrix, its kind and a dirty flag shared without a lock.
#pragma once

#include "externals/geometry/mesh/mesh.h"
#include "externals/geometry/value/geom_kind.h"
#include "externals/geometry/value/geom_matrix.h"
#include "externals/geometry/util/result.h"

#include <atomic>
#include <variant>

namespace jutil {

class VdrGeom {
public:
    using Content = std::variant<jgeom::Mesh, GeomPoints, GeomMatrix>;

    explicit VdrGeom(void *owner) noexcept : owner_(owner) {}
    VdrGeom(const VdrGeom &) = delete;
    VdrGeom &operator=(const VdrGeom &) = delete;

    // Gives the owner a fresh unique name (registered and bound to it).
    jc::Result<void> init();
    // The owner's `name`.
    t_symbol *name() const noexcept;
    // Registers the engine class "vdr_geometry" (once).
    static void initVidraClass();

    // Deep copies: a new matrix object, never one shared with `other`.
    void copyDataFrom(const VdrGeom &other);
    void setMesh(const jgeom::Mesh &mesh);
    void setPoints(const GeomPoints &points);
    // Takes the argument's matrix object; the argument is left empty.
    void setMatrix(GeomMatrix &matrix);
    void reset();

    void markDirty() noexcept { dirty_.exchange(true); }
    void markClean() noexcept { dirty_.exchange(false); }
    bool isDirty() const noexcept { return dirty_.load(); }
    bool isEmpty() const noexcept { return kind_ == geom_kind::none; }
    GeomKind kind() const noexcept { return kind_; }
    void *owner() const noexcept { return owner_; }

    Content &data() noexcept { return content_; }
    const Content &data() const noexcept { return content_; }
    jgeom::Mesh *tryGetMesh() noexcept;
    GeomPoints *tryGetPoints() noexcept;
    const GeomPoints *tryGetPoints() const noexcept;
    GeomMatrix *tryGetMatrix() noexcept;

private:
    void *owner_;
    GeomKind kind_ = geom_kind::none;
    Content content_;
    // A new value starts clean; every content change sets it.
    std::atomic<bool> dirty_{false};
};

} // namespace jutil
