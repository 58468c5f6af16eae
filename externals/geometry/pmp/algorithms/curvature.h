// Per-vertex principal curvatures, estimated from the cotangent Laplace
// vector and the angle defect or from a tensor of dihedral angles, then
// averaged onto the boundary and optionally smoothed; a chosen kind is
// written to "v:curv" and can be mapped to texture coordinates for display.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

namespace pmp {

enum class Curvature { minimum = 0, maximum = 1, mean = 2, gaussian = 3, largest_absolute = 4 };

// Holds "curv:min" and "curv:zez" (the maximum) for as long as it lives.
// The mesh must hold no deleted vertices.
class CurvatureAnalyzer {
public:
    // Throws InvalidInputException when either name is already taken.
    explicit CurvatureAnalyzer(SurfaceMesh &mesh);
    ~CurvatureAnalyzer();
    CurvatureAnalyzer(const CurvatureAnalyzer &) = delete;
    CurvatureAnalyzer &operator=(const CurvatureAnalyzer &) = delete;

    // Mean curvature from |L x| / 2A, Gaussian from the angle defect.
    void analyze(unsigned int post_smoothing_steps = 0);
    // Dihedral angles summed over the one-ring (or two-ring) edges.
    void analyze_tensor(unsigned int post_smoothing_steps = 0, bool two_ring_neighborhood = false);
    // Boundary vertices take the mean of their interior neighbours.
    void set_boundary_curvatures();
    void smooth_curvatures(unsigned int iterations);

private:
    SurfaceMesh &mesh_;
    VertexProperty<Scalar> min_curvature_;
    VertexProperty<Scalar> max_curvature_;
};

// Runs an analysis and fills "v:curv" with the chosen kind; InvalidInputException
// "Unknown Curvature type" for any other value (after the analysis).
void curvature(SurfaceMesh &mesh, Curvature c = Curvature::mean, int smoothing_steps = 0, bool use_tensor = false,
               bool use_two_ring = false);

// "v:tex" = (u, 0) with u spreading "v:curv" between its 5 % quantiles
// (signed: 0 at 0.5), unclamped.
void curvature_to_texture_coordinates(SurfaceMesh &mesh);

} // namespace pmp
