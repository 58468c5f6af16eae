/*
 * Checks vertex curvature on meshes whose answer is known or can be bounded: spheres, a flat grid,
 * a small pyramid and a mesh with a zero-area vertex. Most cases run twice, with the tensor flag
 * off and on, since both ways of computing must meet the same expectations. A curvature call
 * leaves its result in the vertex property "v:curv", which the next call overwrites, so the tests
 * copy the values out between calls. Failure cases compare property names before and after,
 * because a refused or cancelled call must leave no working property behind. The last tests place
 * curvatures by hand and check the texture ramp made from them.
 */
#include "externals/geometry/pmp/algorithms/curvature.h"

#include "tests/externals/geometry/pmp/algorithms/algorithm_fixtures.h"
#include "tests/externals/geometry/pmp/algorithms/operator_fixtures.h"
#include "tests/externals/geometry/pmp/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace pmp;
using algorithm_fixtures::all_property_names;

// Scaling the unit sphere by the radius gives principal curvatures of 1 / radius, the value the
// tests compare with.
SurfaceMesh sphere(float radius)
{
    SurfaceMesh m = algorithm_fixtures::uv_sphere(50, 50);
    for (auto &p : m.positions())
        p *= radius;
    return m;
}

// Vertices at least 30 degrees from the poles, where the UV sphere's
// triangles are well shaped.
bool away_from_poles(const SurfaceMesh &m, Vertex v, float radius) { return std::fabs(m.position(v)[2]) < 0.85f * radius; }

// Returns a copy, so the result outlives the next curvature call. A missing property is a test
// failure and gives an empty vector, which callers that index by vertex must not go on to read.
std::vector<float> values(const SurfaceMesh &m, const char *name)
{
    const auto p = m.get_vertex_property<Scalar>(name);
    EXPECT_TRUE(p) << name;
    return p ? p.vector() : std::vector<float>();
}

TEST(Curvature, sphere_curvatures_are_one_over_the_radius)
{
    const float r = 2.0f;
    for (bool tensor : {false, true}) {
        SurfaceMesh m = sphere(r);
        curvature(m, Curvature::minimum, 0, tensor);
        const auto kmin = values(m, "v:curv");
        curvature(m, Curvature::maximum, 0, tensor);
        const auto kmax = values(m, "v:curv");
        curvature(m, Curvature::gaussian, 0, tensor);
        const auto gauss = values(m, "v:curv");
        for (const Vertex v : m.vertices()) {
            // With radius 2 this keeps vertices with |z| below 1.7; the thin triangles near the
            // poles would break the tolerances.
            if (!away_from_poles(m, v, r))
                continue;
            EXPECT_NEAR(kmin[v.idx()], 1 / r, 0.03 / r) << tensor << " " << v.idx();
            EXPECT_NEAR(kmax[v.idx()], 1 / r, 0.03 / r) << tensor << " " << v.idx();
            // Gaussian curvature is the product of two values that may each be 3 % off, so its
            // tolerance is about twice as wide: 0.25 within 0.015 for radius 2.
            EXPECT_NEAR(gauss[v.idx()], 1 / (r * r), 0.06 / (r * r)) << tensor << " " << v.idx();
        }
    }
}

TEST(Curvature, kinds_combine_minimum_and_maximum)
{
    SurfaceMesh m = mesh_fixtures::pyramid(0.7f);
    // Lowering one rim vertex takes away the symmetry, so that minimum and maximum are not just
    // equal.
    m.position(Vertex(2))[2] = -0.4f; // a saddle-ish apex: signs differ
    curvature(m, Curvature::minimum);
    const auto lo = values(m, "v:curv");
    curvature(m, Curvature::maximum);
    const auto hi = values(m, "v:curv");
    // The lambdas capture nothing and so convert to plain function pointers. For lo = -3 and hi =
    // 1 they give 1 for the mean, which is an absolute value, -3 for gaussian and 3 for the
    // largest absolute.
    struct Case {
        Curvature kind;
        float (*expected)(float, float);
    } cases[] = {
        {Curvature::mean, [](float a, float b) { return std::fabs((a + b) * 0.5f); }},
        {Curvature::gaussian, [](float a, float b) { return a * b; }},
        {Curvature::largest_absolute, [](float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }},
    };
    for (const auto &c : cases) {
        curvature(m, c.kind);
        const auto got = values(m, "v:curv");
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.expected(lo[i], hi[i])) << int(c.kind) << " " << i;
    }
    // These two keep the comparisons above from passing on nothing but zeros at the apex.
    EXPECT_LE(lo[0], hi[0]);
    EXPECT_NE(lo[0], 0.0f);
}

TEST(Curvature, flat_interior_is_zero_and_boundary_takes_interior_neighbours)
{
    for (bool tensor : {false, true}) {
        SurfaceMesh grid = algorithm_fixtures::grid(4, true, false);
        // For the tensor a tolerance of zero asks for exactly 0. The Laplace way may leave about
        // sqrt(1.7e-7) = 4e-4, which is under 1e-3.
        curvature(grid, Curvature::largest_absolute, 0, tensor);
        // The angle sum is a float sum and float(2 pi) exceeds 2 pi, so the
        // Laplace-based defect is -1.7e-7 per unit area: sqrt of that remains.
        for (const float k : values(grid, "v:curv"))
            EXPECT_NEAR(k, 0.0f, tensor ? 0.0f : 1e-3f) << tensor;

        // The pyramid's rim has only the apex as an interior neighbour.
        SurfaceMesh pyramid = mesh_fixtures::pyramid(1.0f);
        curvature(pyramid, Curvature::maximum, 0, tensor);
        const auto k = values(pyramid, "v:curv");
        EXPECT_GT(k[0], 0.0f) << tensor;
        // Averaging over a single interior neighbour must give back its value exactly, hence EQ
        // and not NEAR.
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(k[i], k[0]) << tensor << " " << i;

        // No interior neighbour at all: zero.
        SurfaceMesh tri = mesh_fixtures::one_triangle();
        curvature(tri, Curvature::maximum, 0, tensor);
        for (const float c : values(tri, "v:curv"))
            EXPECT_EQ(c, 0.0f);
    }
}

// A rough sphere: every vertex pushed in or out by up to 3 %.
SurfaceMesh rough_sphere()
{
    SurfaceMesh m = algorithm_fixtures::uv_sphere(24, 24);
    // The factor depends on the index alone, so two calls build identical meshes. Index 0 has
    // remainder 0 and gives 0.97, index 1 has remainder 10 and gives 1.03. The cast to int comes
    // before the subtraction so that small remainders go negative.
    for (const Vertex v : m.vertices())
        m.position(v) *= 1.0f + 0.03f * float(int(v.idx() * 7919 % 11) - 5) / 5.0f;
    return m;
}

// Standard deviation, dividing by the count. An empty list gives NaN, and a comparison with NaN
// fails, so missing values cannot pass as a small spread.
double spread(const std::vector<float> &k)
{
    double mean = 0;
    for (const float x : k)
        mean += x;
    mean /= double(k.size());
    double s = 0;
    for (const float x : k)
        s += (x - mean) * (x - mean);
    return std::sqrt(s / double(k.size()));
}

TEST(Curvature, smoothing_steps_reduce_the_spread_and_zero_steps_change_nothing)
{
    for (bool tensor : {false, true}) {
        SurfaceMesh a = rough_sphere(), b = rough_sphere();
        curvature(a, Curvature::mean, 0, tensor);
        curvature(b, Curvature::mean, 5, tensor);
        // Five steps must at least halve the spread; a mere decrease could come from a much weaker
        // smoothing.
        EXPECT_LT(spread(values(b, "v:curv")), 0.5 * spread(values(a, "v:curv"))) << tensor;
    }
    SurfaceMesh m = rough_sphere();
    // The analyzer is used directly because its "curv:" properties exist only while it lives;
    // after a plain curvature call they are gone.
    CurvatureAnalyzer analyzer(m);
    analyzer.analyze(0);
    const auto lo = values(m, "curv:min"), hi = values(m, "curv:zez");
    analyzer.smooth_curvatures(0);
    EXPECT_EQ(values(m, "curv:min"), lo);
    EXPECT_EQ(values(m, "curv:zez"), hi);
}

TEST(Curvature, two_ring_tensor_differs_from_one_ring_but_stays_on_the_sphere)
{
    SurfaceMesh a = sphere(1.0f), b = sphere(1.0f);
    curvature(a, Curvature::mean, 0, true, false);
    curvature(b, Curvature::mean, 0, true, true);
    const auto one = values(a, "v:curv"), two = values(b, "v:curv");
    // If the two-ring flag were ignored the lists would be equal, and the tolerance check below
    // would still pass.
    EXPECT_NE(one, two);
    for (const Vertex v : b.vertices()) {
        if (away_from_poles(b, v, 1.0f)) {
            EXPECT_NEAR(two[v.idx()], 1.0f, 0.05f) << v.idx();
        }
    }
}

TEST(Curvature, zero_area_vertex_gets_zero_and_smoothing_stays_finite)
{
    const Vertex centre(12);
    for (bool tensor : {false, true}) {
        SurfaceMesh m = operator_fixtures::collapsed_ring();
        curvature(m, Curvature::maximum, 0, tensor);
        EXPECT_EQ(values(m, "v:curv")[centre.idx()], 0.0f) << tensor;
        // Smoothing mixes neighbours' values, so one NaN or infinity from a division by the zero
        // area would spread; every vertex is checked, not just the centre.
        curvature(m, Curvature::maximum, 3, tensor);
        for (const float k : values(m, "v:curv"))
            EXPECT_TRUE(std::isfinite(k)) << tensor;
    }
}

TEST(Curvature, unknown_kind_throws_after_the_analysis_and_cleans_up)
{
    SurfaceMesh m = mesh_fixtures::pyramid(1.0f);
    try {
        // A value outside the enumerators, reached only by a cast. FAIL runs if nothing is thrown
        // and ends the test.
        curvature(m, Curvature(5));
        FAIL();
    } catch (const InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "Unknown Curvature type");
    }
    // The kind is looked at only after the output property has been made, so that one stays, while
    // the analyzer's own properties are removed as the exception passes.
    EXPECT_TRUE(m.has_vertex_property("v:curv"));
    EXPECT_FALSE(m.has_vertex_property("curv:min"));
    EXPECT_FALSE(m.has_vertex_property("curv:zez"));
}

TEST(Curvature, taken_names_deleted_vertices_and_cancel_are_refused_cleanly)
{
    SurfaceMesh m = mesh_fixtures::pyramid(1.0f);
    {
        // The inner scope ends the first analyzer's life, which the check after the block relies
        // on.
        CurvatureAnalyzer first(m);
        try {
            CurvatureAnalyzer second(m);
            FAIL();
        } catch (const InvalidInputException &e) {
            EXPECT_STREQ(e.what(), "curvature: Property curv:min already exists.");
        }
        // The refused second analyzer must not remove properties that belong to the first.
        EXPECT_TRUE(m.has_vertex_property("curv:zez"));
    }
    EXPECT_FALSE(m.has_vertex_property("curv:min"));

    // Only the tensor way needs this name, so the call below asks for the tensor. The value 7
    // shows afterwards that the caller's property was neither replaced nor written to.
    auto taken = m.add_edge_property<int>("curv:angle", 7);
    const auto names = all_property_names(m);
    try {
        curvature(m, Curvature::mean, 0, true);
        FAIL();
    } catch (const InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "curvature: Property curv:angle already exists.");
    }
    EXPECT_EQ(all_property_names(m), names);
    EXPECT_EQ(taken[Edge(0)], 7);
    // Freed so that the next refusal can come only from "v:curv".
    m.remove_edge_property(taken);

    // The name is taken with type int. An existing "v:curv" of type Scalar is no obstacle, as the
    // repeated calls in other tests show.
    m.add_vertex_property<int>("v:curv");
    EXPECT_THROW(curvature(m, Curvature::mean), InvalidInputException);
    EXPECT_THROW(curvature_to_texture_coordinates(m), InvalidInputException);

    for (bool tensor : {false, true}) {
        SurfaceMesh c = mesh_fixtures::pyramid(1.0f);
        const auto before = all_property_names(c);
        // Set before the call, so the work is interrupted at its first check. The names must then
        // match the earlier list, which means that even "v:curv" is taken away again.
        c.cancel_requested = true;
        EXPECT_THROW(curvature(c, Curvature::mean, 1, tensor), MeshOperationInterrupted);
        EXPECT_EQ(all_property_names(c), before);
    }

    SurfaceMesh d = mesh_fixtures::pyramid(1.0f);
    // Deleting only marks the vertex until garbage collection, which is not run here, so the mesh
    // still holds deleted elements when curvature is called.
    d.delete_vertex(Vertex(3));
    try {
        curvature(d, Curvature::mean);
        FAIL();
    } catch (const InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "curvature: Mesh has deleted vertices.");
    }
}

// Vertices without faces are enough, since the ramp reads only the values. The property is added
// first and grows with each vertex, so vertex i holds k[i].
SurfaceMesh with_curvatures(const std::vector<float> &k)
{
    SurfaceMesh m;
    auto curv = m.add_vertex_property<Scalar>("v:curv");
    for (size_t i = 0; i < k.size(); ++i)
        curv[m.add_vertex(Point(float(i), 0, 0))] = k[i];
    return m;
}

// Also checks that the second coordinate is 0 at each vertex, as the ramp runs along u alone.
std::vector<float> u_of(const SurfaceMesh &m)
{
    std::vector<float> u;
    const auto tex = m.get_vertex_property<TexCoord>("v:tex");
    for (const Vertex v : m.vertices()) {
        u.push_back(tex[v][0]);
        EXPECT_EQ(tex[v][1], 0.0f);
    }
    return u;
}

// Without negative values u is (k - lo) / (hi - lo): with lo = 1 and hi = 18 the value 20 gives 19
// / 17 and the value 0 gives -1 / 17. The ends come from quantiles, so outliers fall outside 0 to
// 1.
TEST(CurvatureTexture, quantile_ramps_unsigned_and_signed)
{
    std::vector<float> k;
    for (int i = 0; i <= 20; ++i)
        k.push_back(float(20 - i)); // any order
    SurfaceMesh m = with_curvatures(k);
    curvature_to_texture_coordinates(m);
    auto u = u_of(m);
    EXPECT_FLOAT_EQ(u[0], 19.0f / 17.0f); // value 20, beyond hi = 18: unclamped
    EXPECT_FLOAT_EQ(u[19], 0.0f);        // value 1 = lo
    EXPECT_LT(u[20], 0.0f);

    // Signed: lo = -9, hi = 8, so k = 9 and 0 sits at 0.5.
    k.clear();
    // Index i now holds i - 10, so u[10] belongs to the value 0 and u[19] to 9. With signs present
    // u is 0.5 + value / 18.
    for (int i = -10; i <= 10; ++i)
        k.push_back(float(i));
    m = with_curvatures(k);
    curvature_to_texture_coordinates(m);
    u = u_of(m);
    EXPECT_FLOAT_EQ(u[10], 0.5f);
    EXPECT_FLOAT_EQ(u[19], 1.0f);
    EXPECT_FLOAT_EQ(u[0], 0.5f - 10.0f / 18.0f);
}

TEST(CurvatureTexture, few_or_equal_values_sit_mid_ramp_and_missing_curvature_is_refused)
{
    // One value, thirty zeros and five equal values: each leaves a range of zero, where dividing
    // by it would give no usable number, so the middle of the ramp is expected.
    for (const std::vector<float> &k : {std::vector<float>{3.0f}, std::vector<float>(30, 0.0f), std::vector<float>(5, 2.0f)}) {
        SurfaceMesh m = with_curvatures(k);
        curvature_to_texture_coordinates(m);
        for (const float u : u_of(m))
            EXPECT_EQ(u, 0.5f) << k.size();
    }
    SurfaceMesh empty = with_curvatures({});
    EXPECT_NO_THROW(curvature_to_texture_coordinates(empty));

    SurfaceMesh m = mesh_fixtures::one_triangle();
    try {
        curvature_to_texture_coordinates(m);
        FAIL();
    } catch (const InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "curvature_to_texture_coordinates: Missing property v:curv.");
    }
    // The input is checked before the output is made, so a refused call adds no texture property.
    EXPECT_FALSE(m.has_vertex_property("v:tex"));
}

} // namespace
