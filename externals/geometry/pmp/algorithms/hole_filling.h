// Closing a hole: the boundary loop through a halfedge is triangulated by a
// minimum-weight programme (flat, small triangles first), refined towards
// the rim's edge length, relaxed to a membrane and faired to least
// curvature so that the patch blends into the surface. Existing vertices
// keep their positions and existing edges are never split, collapsed or
// flipped.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

namespace pmp {

// Garbage-collects the mesh, so handles kept across the call may name
// other elements afterwards. InvalidInputException for a bad halfedge or
// hole, SolverException when a solve fails; passes on the fairing's
// MeshOperationInterrupted.
void fill_hole(SurfaceMesh &mesh, Halfedge h);

} // namespace pmp
