// Meshes as dictionaries of the object system and back: one geometry
// dictionary per mesh (sizes, "closed", "topology", then half-edge, edge,
// face and vertex records with slot indices), read back into a mesh.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"
#include "externals/geometry/util/result.h"
#include "externals/geometry/value/vdr_geom.h"
#include "zov/dictionary.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace jutil {

struct ToDict {
    // Appends the geometry dictionary's keys to d; "vertices" only with
    // vertexDict.
    static void buildDictFromMesh(const pmp::SurfaceMesh &mesh, t_dictionary *d, bool vertexDict);
    // Every undeleted vertex has an outgoing half-edge with a face.
    static bool isClosed(const pmp::SurfaceMesh &mesh);
};

struct HalfEdgeJSON {
    std::int64_t to = 0, from = 0, next = 0, opposite = 0, face = 0;
    std::optional<std::array<float, 2>> tex;
    std::optional<std::array<float, 3>> normal;
    static jc::Result<std::vector<HalfEdgeJSON>> fromAtomArray(t_object *array);
};

struct FaceJSON {
    std::int64_t halfedge = 0;
    std::optional<std::array<float, 3>> normal;
    static jc::Result<std::vector<FaceJSON>> fromAtomArray(t_object *array);
};

struct VertexJSON {
    std::vector<std::int64_t> halfedges;
    std::vector<float> point;
    static jc::Result<std::vector<VertexJSON>> fromAtomArray(t_object *array);
};

jc::Result<t_object *> safeCastToAtomArray(t_object *o);
jc::Result<std::int64_t> safeAtomToLong(const t_atom *a);
jc::Result<float> safeAtomToFloat(const t_atom *a);

// Reads a geometry dictionary (or an output dictionary holding exactly one
// under "geomlist") into a new mesh stored in target; on an error the
// target is unchanged.
jc::Result<void> buildMeshFromDict(VdrGeom &target, t_dictionary *d);

} // namespace jutil
