// Fairing: the free vertices solve L (M^-1 L)^(k-1) x = 0 with the boundary
// rings and everything outside a "v:selected" selection held. Order 1
// minimises area, order 2 curvature. The mesh must hold no deleted vertices.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

namespace pmp {

// InvalidInputException "fair: Missing boundary constraints." when nothing
// is held; SolverException when the system is singular. Positions change
// only after a successful solve.
void fair(SurfaceMesh &mesh, unsigned int k = 2);
void minimize_area(SurfaceMesh &mesh);
void minimize_curvature(SurfaceMesh &mesh);

} // namespace pmp
