// Geometry out as matrices: every kind becomes a 1-D float32 matrix, and
// the operator "vdr_geom_tomatrix" joins those of its outputs into one.
#pragma once

#include "externals/geometry/mesh/triangulate.h"
#include "externals/geometry/value/geom_op.h"
#include "zov/hashtab.h"

namespace jutil {

struct ToMatrixAttrs {
    char auto_normals = 1;
    float crease_angle = 45.0f;
    t_symbol *mode = gensym("surface");
};

class ToMatrix : public GeomOp<ToMatrix, ToMatrixAttrs> {
public:
    explicit ToMatrix(Wrapper *w);
    ~ToMatrix() override;

    jc::Result<void> init();
    jc::Result<void> compute(VdrGeom &g) override { return convert(g); }
    GeomKind acceptedKinds() const override { return geom_kind::surface | geom_kind::points | geom_kind::matrix; }

    // Stores g's matrix in the table under g's name, replacing the old one.
    jc::Result<void> convert(VdrGeom &g);
    // The caller owns the matrix.
    jc::Result<void *> fromSurface(VdrGeom &g);
    // 3 planes of positions, or 8 with texture coordinates and normals.
    static void *buildMatrix(const jgeom::RenderingTriangulationResult &result,
                             const jgeom::RenderingTriangulationDesc &desc);
    // One cell per vertex slot: 3, 5 (texture) or 8 (normals) planes.
    static void *buildPointMatrix(const jgeom::Mesh &mesh);

    // Main thread, after a pass: joins the table's matrices in output order
    // and sends them, then forgets those of outputs that are gone.
    void notifyOutput();

    t_hashtab *table() const noexcept { return table_; }
    void *outputWrapper() const noexcept { return output_; }

private:
    jgeom::RenderingTriangulationResult triangulation_;
    t_hashtab *table_;
    void *output_ = nullptr;
};

// Registers "vdr_geom_tomatrix".
void vdr_geom_tomatrix_init();

} // namespace jutil
