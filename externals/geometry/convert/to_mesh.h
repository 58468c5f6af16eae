// "vdr_geom_tomesh": gathers the geometries of one pass as flat triangle
// lists and hands them to the renderer's mesh object named by `mesh`.
#pragma once

#include "externals/geometry/mesh/triangulate.h"
#include "externals/geometry/value/geom_op.h"

#include <vector>

namespace jutil {

struct ToMeshAttr {
    char auto_normals = 1;
    float crease_angle = 45.0f;
    t_symbol *mesh = nullptr; // the empty symbol once made
};

class ToMesh : public GeomOp<ToMesh, ToMeshAttr> {
public:
    explicit ToMesh(Wrapper *w);
    jc::Result<void> init(t_symbol *, long, t_atom *);
    GeomKind acceptedKinds() const override { return geom_kind::surface | geom_kind::points; }
    // Appends one geometry to the batch.
    jc::Result<void> compute(VdrGeom &g) override;
    // Main thread, after a pass: the batch to the renderer, then a new batch.
    void notifyOutput();
    void notifyReset();

private:
    jc::Result<void> fromPoints(VdrGeom &g);
    jc::Result<void> fromSurface(jgeom::Mesh &mesh, bool first);

    jgeom::RenderingTriangulationDesc desc_;
    GeomKind batchKind_ = geom_kind::surface;
    jgeom::RenderingTriangulationResult kept_;
    std::vector<jc::Vec3> positions_;
    std::vector<jc::Vec3> normals_;
    std::vector<jc::Vec2> texCoords_;
};

// Registers "vdr_geom_tomesh".
void to_mesh_init();

} // namespace jutil
