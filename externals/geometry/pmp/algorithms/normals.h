// Unit normals of faces, vertices and face corners, in single precision.
// Degenerate geometry gives the zero vector, never NaN.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

namespace pmp {

// Counter-clockwise vertex order seen from the normal's tip.
Normal face_normal(const SurfaceMesh &mesh, Face f);

// Incident face normals weighted by their angle at the vertex.
Normal vertex_normal(const SurfaceMesh &mesh, Vertex v);

// The normal of the corner at h's to-vertex inside h's face: the faces
// around the vertex within crease_angle (radians) of that face, weighted by
// their angle there.
Normal corner_normal(const SurfaceMesh &mesh, Halfedge h, Scalar crease_angle);

// Fill "v:normal" / "f:normal" for every element that is not deleted.
void vertex_normals(SurfaceMesh &mesh);
void face_normals(SurfaceMesh &mesh);

} // namespace pmp
