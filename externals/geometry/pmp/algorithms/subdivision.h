// Refinement schemes: each call replaces every face by smaller ones in
// place, keeps "h:tex" per corner and polls the mesh's cancel flag.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

namespace pmp {

// Any polygon mesh becomes a quad mesh; "v:feature"/"e:feature" stay sharp.
void catmull_clark_subdivision(SurfaceMesh &mesh);

// Triangles into four; throws InvalidInputException on other faces.
void loop_subdivision(SurfaceMesh &mesh);

// Triangles into four triangles, other n-gons into n quads, then smoothed.
void quad_tri_subdivision(SurfaceMesh &mesh);

} // namespace pmp
