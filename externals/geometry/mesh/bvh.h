// A bounding-volume hierarchy over the undeleted faces of one surface mesh.
// It points at that mesh and is valid only while the mesh stays in place,
// unedited; the mesh wrapper never carries it across a copy or move.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"
#include "externals/geometry/util/vec.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace jgeom {

struct BvhNode {
    static constexpr std::uint32_t inner = 0xFFFFFFFFu;

    jc::Vec3 aabbMin = jc::Vec3::constant(std::numeric_limits<float>::max());
    jc::Vec3 aabbZez = jc::Vec3::constant(-std::numeric_limits<float>::max());
    // A leaf's first slot in primitiveIndices, or an inner node's left child
    // (its right child is leftFirst + 1).
    std::uint32_t leftFirst = 0;
    // A leaf's primitive count; `inner` marks an inner node.
    std::uint32_t primitiveCount = 0;
};

struct BvhPrimitive {
    pmp::Face face;
    std::uint32_t valence = 0;
    std::uint8_t kind = 0; // 0 triangle, 1 quad, 2 any other valence
};

class BVH {
public:
    explicit BVH(const pmp::SurfaceMesh &mesh);

    void refineAABB(BvhNode &node);
    void subdivide(BvhNode &node, const std::vector<jc::Vec3> &centroids);

    // Node 0 is the root, node 1 is never used.
    std::uint32_t nodesUsed = 1;
    std::vector<BvhNode> nodes;
    std::vector<BvhPrimitive> primitives;
    std::vector<std::uint32_t> primitiveIndices;
    const pmp::SurfaceMesh *mesh = nullptr;
    pmp::VertexProperty<pmp::Point> points;
};

} // namespace jgeom
