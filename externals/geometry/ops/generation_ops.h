// The operators that make new meshes: shape (a primitive from its
// attributes), join (all meshes of its inlet as one) and multiple (a copy of
// its input at every point of a position geometry).
#pragma once

#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/value/geom_op.h"

#include <optional>

namespace jutil {

struct GeomShapeAttr {
    t_symbol *shape = nullptr; // "icosphere" once made
    char texcoord = 1;
    t_atom_long subdivisions = 20;
    t_atom_long icodivisions = 3;
    t_atom_long dimcount = 2;
    t_atom_long dim[2] = {20, 20};
    float radius = 1.0f;
    float height = 2.0f;
    float thickness = 0.5f;
};

class GeomShape : public GeomOp<GeomShape, GeomShapeAttr> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> init(t_symbol *, long, t_atom *);
    GeomKind acceptedKinds() const override { return geom_kind::none; }
    // Generates from the snapshot into output 0; failures are posted.
    void bang();
    // Greys out in the box's inspector what the current shape ignores.
    void updateAttrs();
    // The mesh of a shape description, none for an unknown shape name.
    static std::optional<jgeom::Mesh> genShape(const GeomShapeAttr &a);
};

class GeomJoin : public GeomOp<GeomJoin, NoGeomOpAttrs> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> init(t_symbol *, long, t_atom *);
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
    void computeJoin();
};

struct GeomMultipleAttr {};

class GeomMultiple : public GeomOp<GeomMultiple, GeomMultipleAttr> {
public:
    using GeomOp::GeomOp;
    ~GeomMultiple() override;
    jc::Result<void> init(t_symbol *, long, t_atom *);
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
    jc::Result<void> compute(VdrGeom &g) override;
    // A new one-dimensional float32 matrix of cells cells resampled from
    // matrix (same plane count); null when it cannot be made.
    void *conformMatrix(void *matrix, long cells, const t_vdr_matrix_info &info);

private:
    void *scanwrap_ = nullptr;
};

// Register the engine classes "vdr_geom_shape", "vdr_geom_join", "vdr_geom_multiple".
void geom_shape_init();
void geom_join_init();
void geom_multiple_init();

// Output 0 of an operator: the geometry bound to its `name`.
VdrGeom *geomOutput0(void *op);
// The interface's inlet list of this pass, null above the last inlet.
GeomList *geomInputList(void *op, long inlet);

} // namespace jutil
