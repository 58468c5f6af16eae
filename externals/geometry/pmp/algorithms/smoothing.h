// Laplace smoothing of the interior vertices (boundary and isolated ones
// stay): explicit steps halfway to the weighted neighbour mean, or one
// implicit step of the Laplace flow. The mesh must hold no deleted vertices.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

namespace pmp {

// Polls the cancel flag before and after the iterations (never between
// them); positions are unchanged when cancelled.
void explicit_smoothing(SurfaceMesh &mesh, unsigned int iterations = 10, bool use_uniform_laplace = false);

// (M - timestep L) x = M x_old; rescale restores the surface area (about
// the origin) and then the centroid.
void implicit_smoothing(SurfaceMesh &mesh, Scalar timestep = 0.001f, bool use_uniform_laplace = false, bool rescale = true);

} // namespace pmp
