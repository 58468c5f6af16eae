// Operators that annotate a geometry without changing its connectivity:
// normals, a per-face property, texture coordinates, a transform, and a
// pass-through.
#pragma once

#include "externals/geometry/value/geom_op.h"

namespace jutil {

struct NormGenAttr {
    t_symbol *type = gensym("crease_angle");
    float crease_angle = 45.0f;
};

class NormGen : public GeomOp<NormGen, NormGenAttr> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
};

struct PropAttr {
    t_symbol *prop = gensym("");
};

class GeomProp : public GeomOp<GeomProp, PropAttr> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
};

struct TexGenAttr {
    t_symbol *type = gensym("planar");
    long planenorm_count = 3; // the array attribute's element count
    float planenorm[3] = {0, 0, 1};
    float normalized[3] = {0, 0, 1};
};

class GeomTexGen : public GeomOp<GeomTexGen, TexGenAttr> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
};

struct GeomXformAttr {
    // The "vdr_anim_node" made with the operator and freed with it; its
    // attributes and methods answer on the operator as an interface.
    void *node = nullptr;
};

// Moves positions by the node's world transform; normals stay as they are.
class GeomXform : public GeomOp<GeomXform, GeomXformAttr> {
public:
    using GeomOp::GeomOp;
    ~GeomXform() override;
    jc::Result<void> init();
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface | geom_kind::points; }
};

class GeomThru : public GeomOp<GeomThru, NoGeomOpAttrs> {
public:
    using GeomOp::GeomOp;
    GeomKind acceptedKinds() const override
    {
        return geom_kind::surface | geom_kind::points | geom_kind::matrix;
    }
};

// Registers normgen, prop, texgen, xform and thru.
void vdr_geom_normgen_init();
void vdr_geom_prop_init();
void vdr_geom_texgen_init();
void vdr_geom_xform_init();
void vdr_geom_thru_init();

} // namespace jutil
