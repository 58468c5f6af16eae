#include "externals/geometry/pmp/algorithms/fairing.h"

#include "tests/externals/geometry/pmp/algorithms/algorithm_fixtures.h"
#include "tests/externals/geometry/pmp/algorithms/operator_fixtures.h"
#include "tests/externals/geometry/pmp/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace pmp;
using algorithm_fixtures::all_property_names;

// Rings from the boundary of an n x n grid: 0 on the rim, 1 next in, ...
int ring(int n, Vertex v)
{
    const int x = int(v.idx()) % (n + 1), y = int(v.idx()) / (n + 1);
    return std::min(std::min(x, n - x), std::min(y, n - y));
}

// The plane z = 0.3 x - 0.2 y + 1 sampled on a grid, then the vertices at
// least `depth` rings in pushed off it.
SurfaceMesh bumped_plane(int n, int depth)
{
    SurfaceMesh m = algorithm_fixtures::grid(n, true, false);
    for (const Vertex v : m.vertices()) {
        Point &p = m.position(v);
        p[2] = 0.3f * p[0] - 0.2f * p[1] + 1;
        if (ring(n, v) >= depth)
            p[2] += 0.5f + 0.1f * float(v.idx() % 4);
    }
    return m;
}

float off_plane(const Point &p) { return std::fabs(p[2] - (0.3f * p[0] - 0.2f * p[1] + 1)); }

TEST(Fairing, bumped_plane_returns_flat_and_held_rings_stay_put)
{
    struct Case {
        unsigned k;
        int held_rings; // rings from the rim that must not move
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {7, 3}};
    for (const auto &c : cases) {
        // The held rings lie on the plane; every free vertex is off it.
        const int n = 8;
        SurfaceMesh m = bumped_plane(n, c.held_rings);
        const std::vector<Point> before = m.positions();
        fair(m, c.k);
        for (const Vertex v : m.vertices()) {
            if (ring(n, v) < c.held_rings) {
                EXPECT_EQ(m.position(v), before[v.idx()]) << c.k << " " << v.idx();
            } else {
                EXPECT_NE(m.position(v), before[v.idx()]) << c.k << " " << v.idx();
                EXPECT_LT(off_plane(m.position(v)), 1e-4f) << c.k << " " << v.idx();
            }
        }
        EXPECT_FALSE(m.has_vertex_property("fairing:locked"));
    }
}

TEST(Fairing, minimize_area_and_curvature_are_orders_one_and_two)
{
    // The held second ring is off the plane, so order 2 keeps a bump.
    SurfaceMesh a = bumped_plane(8, 1), b = bumped_plane(8, 1);
    minimize_area(a);
    fair(b, 1);
    EXPECT_EQ(a.positions(), b.positions());
    SurfaceMesh c = bumped_plane(8, 1), d = bumped_plane(8, 1);
    minimize_curvature(c);
    fair(d, 2);
    EXPECT_EQ(c.positions(), d.positions());
    EXPECT_NE(a.positions(), c.positions());
}

TEST(Fairing, selection_limits_the_moving_vertices)
{
    SurfaceMesh m = algorithm_fixtures::icosahedron();
    auto selected = m.add_vertex_property<bool>("v:selected", false);
    selected[Vertex(0)] = true;
    m.position(Vertex(0)) *= 1.5f;
    const std::vector<Point> before = m.positions();
    minimize_area(m);
    for (const Vertex v : m.vertices()) {
        if (v.idx() == 0)
            EXPECT_NE(m.position(v), before[0]);
        else
            EXPECT_EQ(m.position(v), before[v.idx()]);
    }
    // The lone free vertex lands where the clamped weights balance: inside
    // its ring's hull, closer in than it was.
    EXPECT_LT(norm(m.position(Vertex(0))), norm(before[0]) / 1.5f);
}

TEST(Fairing, nothing_held_is_refused_and_leaves_no_working_property)
{
    for (bool with_empty_selection : {false, true}) {
        SurfaceMesh m = algorithm_fixtures::icosahedron();
        if (with_empty_selection)
            m.add_vertex_property<bool>("v:selected", false);
        const auto names = all_property_names(m);
        const std::vector<Point> before = m.positions();
        try {
            minimize_curvature(m);
            FAIL();
        } catch (const InvalidInputException &e) {
            EXPECT_STREQ(e.what(), "fair: Missing boundary constraints.");
        }
        EXPECT_EQ(all_property_names(m), names);
        EXPECT_EQ(m.positions(), before);
    }
    SurfaceMesh empty;
    EXPECT_THROW(fair(empty, 2), InvalidInputException);
}

TEST(Fairing, failures_and_cancel_remove_the_working_property)
{
    // The zero-area vertex is free with an all-zero row: a zero pivot.
    SurfaceMesh singular = operator_fixtures::collapsed_ring();
    std::vector<Point> before = singular.positions();
    try {
        minimize_area(singular);
        FAIL();
    } catch (const SolverException &e) {
        EXPECT_STREQ(e.what(), "cholesky_solve: Failed to solve linear system.");
    }
    EXPECT_EQ(singular.positions(), before);
    EXPECT_FALSE(singular.has_vertex_property("fairing:locked"));

    SurfaceMesh m = bumped_plane(5, 1);
    before = m.positions();
    m.cancel_requested = true;
    EXPECT_THROW(minimize_curvature(m), MeshOperationInterrupted);
    EXPECT_EQ(m.positions(), before);
    EXPECT_FALSE(m.has_vertex_property("fairing:locked"));
    m.cancel_requested = false;
    EXPECT_NO_THROW(minimize_curvature(m)); // the name is free again

    auto taken = m.add_vertex_property<int>("fairing:locked", 3);
    try {
        fair(m, 2);
        FAIL();
    } catch (const InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "fair: Property fairing:locked already exists.");
    }
    EXPECT_EQ(taken[Vertex(0)], 3);

    SurfaceMesh d = bumped_plane(5, 1);
    d.delete_vertex(Vertex(0));
    try {
        fair(d, 2);
        FAIL();
    } catch (const InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "fair: Mesh has deleted vertices.");
    }
}

// A 6 x 6 grid in z = 0 whose vertex (c, c) has all its triangles flattened
// onto the line y = x, so that its mass is 0; the vertices at least `depth`
// rings in, but for those flattened, pushed off the plane.
SurfaceMesh flattened_corner_ring(int c, int depth)
{
    const int n = 6;
    SurfaceMesh m = algorithm_fixtures::grid(n, true, false);
    const Vertex centre(unsigned(c * (n + 1) + c));
    std::vector<Vertex> flat{centre};
    for (const Vertex w : m.vertices(centre))
        flat.push_back(w);
    operator_fixtures::flatten_onto_diagonal(m, flat);
    for (const Vertex v : m.vertices())
        if (ring(n, v) >= depth && std::find(flat.begin(), flat.end(), v) == flat.end())
            m.position(v)[2] = 0.5f + 0.1f * float(v.idx() % 4);
    return m;
}

TEST(Fairing, a_vertex_of_zero_mass_never_spreads_a_division_by_zero)
{
    // Held (one ring in, order 2): its empty row and column drop out and the
    // free vertices return to the plane of the held ones.
    SurfaceMesh held = flattened_corner_ring(1, 2);
    std::vector<Point> before = held.positions();
    minimize_curvature(held);
    for (const Vertex v : held.vertices()) {
        const Point &p = held.position(v);
        ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2])) << v.idx();
        if (ring(6, v) < 2)
            EXPECT_EQ(p, before[v.idx()]) << v.idx();
        else
            EXPECT_LT(std::fabs(p[2]), 1e-4f) << v.idx();
    }

    // Free (three rings in), at the orders that divide by the mass: no
    // equation holds it, so the system is singular and refused, positions
    // untouched.
    for (unsigned k : {2u, 3u}) {
        SurfaceMesh free = flattened_corner_ring(3, 7);
        before = free.positions();
        try {
            fair(free, k);
            FAIL() << k;
        } catch (const SolverException &e) {
            EXPECT_STREQ(e.what(), "cholesky_solve: Failed to solve linear system.") << k;
        }
        EXPECT_EQ(free.positions(), before) << k;
        EXPECT_FALSE(free.has_vertex_property("fairing:locked")) << k;
    }
}

TEST(Fairing, isolated_vertices_are_held)
{
    SurfaceMesh m = bumped_plane(5, 1);
    const Vertex lone = m.add_vertex(Point(9, 9, 9));
    minimize_area(m);
    EXPECT_EQ(m.position(lone), Point(9, 9, 9));
    for (const Vertex v : m.vertices()) {
        if (v != lone) {
            EXPECT_LT(off_plane(m.position(v)), 1e-4f) << v.idx();
        }
    }
}

} // namespace
