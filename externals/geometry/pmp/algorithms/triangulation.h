// Cuts polygons into triangles by the diagonals that minimise the sum of
// the squared triangle areas, avoiding triangles already present as edges.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

namespace pmp {

// Every face present at the call; throws InvalidInputException on a face
// with a vertex that touches the boundary twice (earlier faces stay cut).
void triangulate(SurfaceMesh &mesh);
void triangulate(SurfaceMesh &mesh, Face f);

} // namespace pmp
