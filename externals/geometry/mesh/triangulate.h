// Triangle lists for the renderer and the matrix conversion: three output
// vertices per triangle (nothing shared), parallel arrays of normals,
// texture coordinates and colours, and index lists of the edges, points and
// texture seams into the output vertices. Polygons are cut by a
// least-squared-area triangulation in 3D.
#pragma once

#include "externals/geometry/mesh/mesh.h"

#include <cstdint>
#include <span>
#include <vector>

namespace jgeom {

struct RenderingTriangulationDesc {
    bool copyNormals = false;     // from "h:normal", else "v:normal", else "f:normal"
    bool generateNormals = true;  // computed; wins over copyNormals
    bool emitTexCoords = true;
    bool emitColors = false;
    bool emitEdgeIndices = false;
    bool emitPointIndices = false;
    bool emitSeamIndices = false; // also fills edgeIndices
    // Degrees: below 1 flat face normals, above 170 vertex normals, else
    // corner normals within this angle.
    float creaseAngle = 180.0f;
};

struct RenderingTriangulationResult {
    std::vector<jc::Vec3> positions;
    std::vector<jc::Vec3> normals;
    std::vector<jc::Vec2> texCoords;
    std::vector<jc::Vec3> colors;
    std::vector<std::uint32_t> edgeIndices;
    std::vector<std::uint32_t> pointIndices;
    std::vector<std::uint32_t> seamIndices;

    // Empties every array, keeping its capacity.
    void clear() noexcept;
};

// Clears result and fills it from the mesh. Leaves the annotation
// "f:face_triangle_vertex_range" (first and one past the last output vertex
// of each face) on the mesh and removes every other property it adds. A mesh
// without faces gives one output vertex per vertex. Throws
// pmp::MeshOperationInterrupted on cancellation, and
// pmp::InvalidInputException when one of its working names is taken.
void triangulateForRendering(Mesh &mesh, const RenderingTriangulationDesc &desc, RenderingTriangulationResult &result);

// The same for a mesh made of these faces alone (positions only). An empty
// view, or a mesh without vertices, leaves result as it is.
void triangulateFacesForRendering(Mesh &mesh, std::span<const pmp::Face> faces, const RenderingTriangulationDesc &desc,
    RenderingTriangulationResult &result);

// Appends the three corner positions of every triangle of one face.
void triangulateFace(const Mesh &mesh, pmp::Face f, std::vector<jc::Vec3> &points);

} // namespace jgeom
