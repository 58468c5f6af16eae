/*
 * Checks explicit and implicit smoothing on noisy grids, a fan, a noisy sphere and a grid with a
 * zero-area vertex. The noisy grid supplies interior vertices that should move together with a rim
 * and an isolated vertex that should not, and roughness reduces the result to one number to
 * compare before and after. Smoothing changes positions only, so vertex indices stay valid across
 * a call and saved positions can be looked up by index.
 */
#include "externals/geometry/pmp/algorithms/smoothing.h"

#include "externals/geometry/pmp/algorithms/differential_geometry.h"
#include "tests/externals/geometry/pmp/algorithms/algorithm_fixtures.h"
#include "tests/externals/geometry/pmp/algorithms/operator_fixtures.h"
#include "tests/externals/geometry/pmp/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace pmp;

// A flat grid with every interior vertex pushed up or down, plus an
// isolated vertex.
SurfaceMesh noisy_grid()
{
    SurfaceMesh m = algorithm_fixtures::grid(8, true, false);
    // The residue minus 3 runs from -3 to 3, giving heights from -0.9 to 0.9: vertex 10 has 370 %
    // 7 = 6 and height 0.9, vertex 12 has residue 3 and stays at 0. The cast to int comes before
    // the subtraction because an unsigned residue below 3 would wrap.
    for (const Vertex v : m.vertices())
        if (!m.is_boundary(v))
            m.position(v)[2] = 0.3f * float(int(v.idx() * 37 % 7) - 3);
    // Added after the loop, so its height is not overwritten. It has no neighbours, and pmp counts
    // such a vertex as boundary.
    m.add_vertex(Point(20, 20, 1));
    return m;
}

// Sum over interior vertices of the squared distance to their neighbours' mean.
double roughness(const SurfaceMesh &m)
{
    double r = 0;
    for (const Vertex v : m.vertices()) {
        // This also skips isolated vertices, for which k would stay 0 and the mean could not be
        // formed.
        if (m.is_boundary(v))
            continue;
        Point mean(0, 0, 0);
        float k = 0;
        for (const Vertex w : m.vertices(v)) {
            mean += m.position(w);
            ++k;
        }
        r += sqrnorm(Point(m.position(v) - mean / k));
    }
    return r;
}

// Compares exactly: a held vertex must not be rewritten even with a rounding error. The isolated
// vertex is covered because it counts as boundary.
void expect_boundary_and_isolated_unmoved(const SurfaceMesh &m, const std::vector<Point> &before)
{
    for (const Vertex v : m.vertices()) {
        if (m.is_boundary(v)) {
            EXPECT_EQ(m.position(v), before[v.idx()]) << v.idx();
        }
    }
}

TEST(ExplicitSmoothing, reduces_roughness_and_holds_boundary_and_isolated)
{
    for (bool uniform : {true, false}) {
        SurfaceMesh m = noisy_grid();
        const std::vector<Point> before = m.positions();
        const double r0 = roughness(m);
        explicit_smoothing(m, 10, uniform);
        EXPECT_LT(roughness(m), 0.05 * r0) << uniform;
        expect_boundary_and_isolated_unmoved(m, before);
    }
}

TEST(ExplicitSmoothing, one_uniform_step_moves_halfway_to_the_neighbour_mean)
{
    SurfaceMesh m = mesh_fixtures::fan(6, true);
    Point mean(0, 0, 0);
    for (const Vertex w : m.vertices(Vertex(0)))
        mean += m.position(w);
    mean /= 6.0f;
    m.position(Vertex(0)) = Point(0.4f, 0.2f, 1.0f);
    explicit_smoothing(m, 1, true);
    // The rim is boundary and does not move, so the mean taken before the call still holds. The
    // centre's height goes from 1 to 0.5 for a rim at height 0.
    const Point expected = Point(0.4f, 0.2f, 1.0f) * 0.5f + mean * 0.5f;
    EXPECT_LT(norm(Point(m.position(Vertex(0)) - expected)), 1e-6f);
}

TEST(ExplicitSmoothing, zero_iterations_cancel_and_empty_meshes_change_nothing)
{
    SurfaceMesh m = noisy_grid();
    const std::vector<Point> before = m.positions();
    explicit_smoothing(m, 0);
    EXPECT_EQ(m.positions(), before);
    m.cancel_requested = true;
    try {
        explicit_smoothing(m, 5);
        FAIL();
    } catch (const MeshOperationInterrupted &e) {
        EXPECT_STREQ(e.what(), "Mesh operation canceled.");
    }
    EXPECT_EQ(m.positions(), before);
    SurfaceMesh empty;
    // The flag would make a non-empty mesh throw, so the two calls below also show that an empty
    // mesh returns before the flag matters.
    empty.cancel_requested = true;
    EXPECT_NO_THROW(explicit_smoothing(empty, 3));
    EXPECT_NO_THROW(implicit_smoothing(empty, 0.1f));
}

TEST(ExplicitSmoothing, zero_area_vertex_keeps_its_place_and_nothing_turns_nan)
{
    SurfaceMesh m = operator_fixtures::collapsed_ring();
    const Point centre = m.position(Vertex(12));
    // The non-uniform weights involve the vertex area, which is 0 at vertex 12; dividing by it
    // would spread NaN or infinity to the neighbours in later steps.
    explicit_smoothing(m, 5, false);
    for (const Vertex v : m.vertices())
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(std::isfinite(m.position(v)[i])) << v.idx();
    EXPECT_EQ(m.position(Vertex(12)), centre);
}

TEST(ImplicitSmoothing, reduces_roughness_and_holds_boundary_and_isolated)
{
    for (bool uniform : {true, false}) {
        SurfaceMesh m = noisy_grid();
        const std::vector<Point> before = m.positions();
        const double r0 = roughness(m);
        // One implicit step replaces ten explicit ones, so the required drop is only to half.
        implicit_smoothing(m, uniform ? 1.0f : 0.5f, uniform, false);
        EXPECT_LT(roughness(m), 0.5 * r0) << uniform;
        expect_boundary_and_isolated_unmoved(m, before);
    }
}

TEST(ImplicitSmoothing, rescale_keeps_area_and_centroid_of_a_closed_mesh)
{
    SurfaceMesh m = algorithm_fixtures::uv_sphere(16, 16);
    // Scales the radii by 0.9 to 1.1 and then moves the sphere off the origin. The shift matters:
    // rescaling about the origin instead of the centroid would move the centroid and fail the last
    // check.
    for (const Vertex v : m.vertices())
        m.position(v) = m.position(v) * (1.0f + 0.05f * float(int(v.idx() % 5) - 2)) + Point(3, -1, 2);
    const float a0 = surface_area(m);
    const Point c0 = centroid(m);
    SurfaceMesh shrunk = m;
    implicit_smoothing(shrunk, 0.01f, false, false);
    // Shows that smoothing alone loses more than 1% of the area, so the area check after rescaling
    // cannot pass by chance.
    EXPECT_LT(surface_area(shrunk), 0.99f * a0);
    implicit_smoothing(m, 0.01f, false, true);
    EXPECT_NEAR(surface_area(m), a0, 1e-4f * a0);
    EXPECT_LT(norm(Point(centroid(m) - c0)), 1e-4f);
}

TEST(Smoothing, deleted_vertices_are_refused_by_name)
{
    for (const std::string name : {"explicit_smoothing", "implicit_smoothing"}) {
        SurfaceMesh m = noisy_grid();
        // The vertex is only marked as deleted, with no garbage collection before the call.
        m.delete_vertex(Vertex(3));
        try {
            if (name == "explicit_smoothing")
                explicit_smoothing(m, 2);
            else
                implicit_smoothing(m, 0.1f);
            FAIL();
        } catch (const InvalidInputException &e) {
            EXPECT_EQ(std::string(e.what()), name + ": Mesh has deleted vertices.");
        }
    }
}

} // namespace
