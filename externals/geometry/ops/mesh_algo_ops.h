// Whole-mesh algorithm operators: subdivision (guarded by a memory
// estimate), decimation, smoothing and uniform remeshing, all stopping
// between passes when the mesh is asked to cancel.
#pragma once

#include "externals/geometry/value/geom_op.h"

#include <cstdint>

namespace jutil {

enum class AlgoType { decimate = 1, smooth = 2, subdivide = 3, remesh = 4 };
enum class SubdivideType { none = 0, simple = 1, catmull = 2, loop = 3, quad = 4 };

// The available-memory query the subdivision guard uses; tests replace it.
extern std::uint64_t (*algoAvailableRam)();

jc::Result<void> algoCompute(VdrGeom &g, AlgoType algo, SubdivideType sub, std::int64_t iterations);

struct GeomSubdivideAttr {
    t_symbol *type = gensym("simple");
    t_atom_long iterations = 1;
};

struct GeomAlgoDefaultAttr {
    t_atom_long iterations = 1;
};

struct GeomAlgoTenAttr {
    t_atom_long iterations = 10;
};

class GeomSubdivide : public GeomOp<GeomSubdivide, GeomSubdivideAttr> {
public:
    using GeomOp::GeomOp;
    jc::Result<void> init();
    jc::Result<void> compute(VdrGeom &g) override;
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
};

template <AlgoType A, typename Attr> class GeomAlgo : public GeomOp<GeomAlgo<A, Attr>, Attr> {
public:
    using GeomOp<GeomAlgo<A, Attr>, Attr>::GeomOp;
    jc::Result<void> init();
    jc::Result<void> compute(VdrGeom &g) override
    {
        return algoCompute(g, A, SubdivideType::none, this->attrs().iterations);
    }
    GeomKind acceptedKinds() const override { return geom_kind::surface; }
};

using GeomDecimate = GeomAlgo<AlgoType::decimate, GeomAlgoDefaultAttr>;
using GeomSmooth = GeomAlgo<AlgoType::smooth, GeomAlgoTenAttr>;
using GeomRemesh = GeomAlgo<AlgoType::remesh, GeomAlgoTenAttr>;

// Registers subdivide, decimate, smooth and remesh.
void vdr_geom_mesh_algorithms_init();

} // namespace jutil
