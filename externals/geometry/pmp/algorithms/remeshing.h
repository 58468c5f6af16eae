// Remeshing of a triangle mesh towards a target edge length, the same
// everywhere or following the curvature: long edges are split, short ones
// collapsed, edges flipped towards valence 6 (4 on the boundary) and the
// vertices relaxed tangentially. Feature lines ("v:feature", "e:feature")
// and a "v:selected" selection are kept; with projection, moved vertices
// are put back onto a copy of the input surface.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

#include <cstdint>

namespace pmp {

// Polls the cancel flag before each iteration; a cancelled call leaves
// none of its working properties on the mesh. A target length of 0 or less
// is refused (InvalidInputException) before any change.
void uniform_remeshing(SurfaceMesh &mesh, Scalar edge_length, std::uint32_t iterations = 10, bool use_projection = true);

// Cannot be cancelled; leaves "v:curv" on the mesh.
void adaptive_remeshing(SurfaceMesh &mesh, Scalar shortest_edge_length, Scalar longest_edge_length, Scalar approximation_error,
                        std::uint32_t iterations = 10, bool use_projection = true);

} // namespace pmp
