// Quadric-error decimation of a triangle mesh by halfedge collapses, with
// optional limits on aspect ratio, edge length, valence, normal deviation
// and Hausdorff distance; texture seams of "h:tex" are kept.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

#include <cstdint>

namespace pmp {

// A limit of 0 switches its test off; the normal deviation and the seam
// angle deviation are in degrees. Polls the cancel flag before each collapse
// and garbage-collects at the end.
void decimate(SurfaceMesh &mesh, std::uint32_t target_vertices, Scalar aspect_ratio_limit, Scalar edge_length_limit,
              std::uint32_t valence_limit, Scalar normal_deviation, Scalar hausdorff_limit, Scalar seam_distance,
              Scalar seam_angle_deviation);

} // namespace pmp
