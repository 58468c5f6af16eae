// Operators that bend or reshape a surface in place: twist, waves,
// dimples and normalize.
#pragma once

#include "externals/geometry/value/geom_op.h"

namespace jutil {

struct GeomTwistAttr {
    // These defaults give a line from (0, 1, 0) to (0, -1, 0), so start and end lie 2 units apart
    // along y.
    float angle = 360.0f;
    // Each float array here follows a long that holds its element count; the defaults match the
    // array length of 3.
    long start_count = 3;
    float start[3] = {0, 1, 0};
    long end_count = 3;
    float end[3] = {0, -1, 0};
    // gensym gives one pointer per name, so this symbol can be compared by pointer with another
    // gensym result. The default names X, while custom_axis starts out along y.
    t_symbol *axis = gensym("X");
    long custom_axis_count = 3;
    float custom_axis[3] = {0, 1, 0};
};

struct GeomWavesAttr {
    long dir_count = 3;
    float dir[3] = {0, 0, 1};
    float freq = 4.0f, amp = 1.0f, offset = 0.0f, falloff = 0.0f;
    char radial = 0;
    long center_count = 3;
    float center[3] = {0, 0, 0};
    float rotation = 0.0f;
};

struct GeomDimplesAttr {
    float offset = 0.1f;
};

class GeomTwist : public GeomOp<GeomTwist, GeomTwistAttr> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
};

class GeomWaves : public GeomOp<GeomWaves, GeomWavesAttr> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
};

class GeomDimples : public GeomOp<GeomDimples, GeomDimplesAttr> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
};

// The one operator of the four without settings, hence NoGeomOpAttrs; like the others it accepts
// surfaces alone and works through the VdrGeom it is given.
class GeomNormalize : public GeomOp<GeomNormalize, NoGeomOpAttrs> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
};

// Registers twist, waves, dimples and normalize.
void vdr_geom_deformers_init();

} // namespace jutil
