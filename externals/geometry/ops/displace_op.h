// Height-field displacement: every vertex moves along its normal by a
// height read from a matrix geometry at the second inlet.
#pragma once

#include "externals/geometry/value/geom_op.h"

namespace jutil {

struct DisplaceAttr {
    t_symbol *sampler = gensym("nearest");
    t_symbol *tex_coord_mode = gensym("auto");
    float strength = 1.0f;
    float mid = 0.5f;
};

class GeomDisplace : public GeomOp<GeomDisplace, DisplaceAttr> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> init();
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
};

// Displaces mesh by the height field in matrix (any matrix object).
jc::Result<void> displaceByMatrix(jgeom::Mesh &mesh, void *matrix, const DisplaceAttr &attrs);

void vdr_geom_displace_init();

} // namespace jutil
