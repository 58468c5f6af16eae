// Whole-mesh functions of the generation and distribution operators:
// appending one mesh to another, points on the faces, and mirroring the
// per-corner texture coordinates.
#pragma once

#include "externals/geometry/mesh/mesh.h"
#include "externals/geometry/util/random.h"
#include "externals/geometry/util/result.h"

#include <cstddef>
#include <vector>

namespace jgeom {

// Appends the undeleted part of source to destination. Corner coordinates,
// corner normals and face normals are copied only when both meshes have
// them; vertices carry their positions alone. A face that cannot be added
// ends the join with an error; what was added before stays.
jc::Result<void> joinMeshes(Mesh &destination, const Mesh &source);

// Appends one centroid per undeleted face.
void faceCentroids(const Mesh &mesh, std::vector<jc::Vec3> &points);

// Appends count points spread uniformly over the surface of a triangle
// mesh, drawing from random.
jc::Result<void> randomPointsOnFaces(const Mesh &mesh, std::size_t count, std::vector<jc::Vec3> &points, jc::Random &random);

// (u, v) becomes (u, 1 - v), or (1 - u, v), in "h:tex"; "v:tex" is left alone.
void flipTextureCoordinatesVertically(Mesh &mesh);
void flipTextureCoordinatesHorizontally(Mesh &mesh);

} // namespace jgeom
