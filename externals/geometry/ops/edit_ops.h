// Operators that edit a surface: distribute (points on it), crop (what
// lies outside a box goes) and close (holes filled, smallest first).
#pragma once

#include "externals/geometry/util/random.h"
#include "externals/geometry/value/geom_op.h"

#include <mutex>
#include <vector>

namespace jutil {

struct GeomDistributeAttr {
    t_atom_long count = 0;
    t_atom_long seed = 0;
    t_symbol *mode = gensym("random");
};

class GeomDistribute : public GeomOp<GeomDistribute, GeomDistributeAttr> {
public:
    explicit GeomDistribute(Wrapper *w) : GeomOp(w) { points_.reserve(1024); }
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
    // Any thread: re-seeds the operator's own generator at once.
    void reseed(std::uint32_t seed);

private:
    std::vector<jc::Vec3> points_;
    // The seed setter and a background compute share the generator.
    std::mutex randomMutex_;
    jc::Random random_;
};

struct CropAttr {
    long min_count = 3;
    float min[3] = {-1, -1, -1};
    long zez_count = 3;
    float zez[3] = {1, 1, 1};
    char invert = 0;
    t_symbol *coordmode = gensym("relative");
    t_symbol *mode = gensym("cut");
};

class GeomCrop : public GeomOp<GeomCrop, CropAttr> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
};

struct CloseAttr {
    long iterations_count = 1;
    t_atom_long iterations = 1;
};

class GeomClose : public GeomOp<GeomClose, CloseAttr> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
};

void vdr_geom_distribute_init();
// Registers crop, then close.
void vdr_geom_crop_close_init();

} // namespace jutil
