/*
 * Runs uniform and adaptive remeshing on small meshes (spheres, flat grids, a cube, a fan and a
 * two-triangle cap) and checks topology, edge lengths, features and property names afterwards. The
 * helpers build a mesh or measure one, and the measuring helpers leave their mesh unchanged.
 * Remeshing edits its argument in place, so a test that needs a reference copies the mesh, its
 * points or its property names before the call. Results are mostly compared by position and by
 * counts, because splits and collapses do not keep vertex indices meaningful.
 */
#include "externals/geometry/pmp/algorithms/remeshing.h"

#include "../mesh_fixtures.h"
#include "algorithm_fixtures.h"
#include "externals/geometry/pmp/algorithms/differential_geometry.h"
#include "externals/geometry/pmp/algorithms/normals.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace mesh_fixtures;
using algorithm_fixtures::all_property_names;
using algorithm_fixtures::dist_to_surface;
using algorithm_fixtures::grid;
using algorithm_fixtures::uv_sphere;
using pmp::Edge;
using pmp::Scalar;

// The start values let the first measured edge replace both extremes.
struct EdgeStats {
    double mean = 0, shortest = 1e30, longest = 0;
};

EdgeStats edge_stats(const SurfaceMesh &m)
{
    EdgeStats s;
    for (const Edge e : m.edges()) {
        const double l = pmp::norm(m.position(m.vertex(e, 0)) - m.position(m.vertex(e, 1)));
        s.mean += l;
        s.shortest = std::min(s.shortest, l);
        s.longest = std::max(s.longest, l);
    }
    // Needs at least one edge: with none this is 0.0 / 0.0 and the mean is NaN.
    s.mean /= double(m.n_edges());
    return s;
}

// Share of the edges whose length lies in [lo, hi].
double share_in_band(const SurfaceMesh &m, double lo, double hi)
{
    // Both ends count as inside: for a target of 0.15 with factors 0.5 and 1.5, lengths from about
    // 0.075 to 0.225 are counted.
    size_t in = 0;
    for (const Edge e : m.edges()) {
        const double l = pmp::norm(m.position(m.vertex(e, 0)) - m.position(m.vertex(e, 1)));
        in += (l >= lo && l <= hi) ? 1 : 0;
    }
    return double(in) / double(m.n_edges());
}

std::map<size_t, size_t> valence_histogram(const SurfaceMesh &m)
{
    std::map<size_t, size_t> h;
    for (const Vertex v : m.vertices())
        ++h[m.valence(v)];
    return h;
}

// Largest distance of a vertex of m to the surface of ref.
double max_distance_to(const SurfaceMesh &m, const SurfaceMesh &ref)
{
    // One-sided: only the vertices of m are measured, so a part of ref that m no longer covers
    // does not show up here.
    double worst = 0;
    for (const Vertex v : m.vertices())
        worst = std::max(worst, double(dist_to_surface(ref, m.position(v))));
    return worst;
}

// The unit cube in triangles, every one of its 12 creases a feature line.
SurfaceMesh feature_cube()
{
    SurfaceMesh m = cube_triangles();
    auto vf = m.add_vertex_property<bool>("v:feature", false);
    auto ef = m.add_edge_property<bool>("e:feature", false);
    for (const Edge e : m.edges()) {
        const Point d = m.position(m.vertex(e, 0)) - m.position(m.vertex(e, 1));
        // A crease changes one coordinate, as from (0,0,0) to (1,0,0), while a face diagonal
        // changes two, as from (0,0,0) to (1,1,0). Only axes == 1 therefore marks a feature; the
        // diagonals stay free to be flipped.
        int axes = 0;
        for (int i = 0; i < 3; ++i)
            axes += d[i] != 0 ? 1 : 0;
        if (axes == 1) {
            ef[e] = true;
            vf[m.vertex(e, 0)] = vf[m.vertex(e, 1)] = true;
        }
    }
    return m;
}

// At least two coordinates must lie within 1e-5 of 0 or 1. The third is not range-checked, so
// (5,0,0) passes as well; the cube test also runs on_cube_surface on every vertex, which supplies
// that bound.
bool on_cube_edge(const Point &p)
{
    int on_face = 0;
    for (int i = 0; i < 3; ++i)
        on_face += (std::fabs(p[i]) < 1e-5f || std::fabs(p[i] - 1) < 1e-5f) ? 1 : 0;
    return on_face >= 2;
}

// Being near a face plane is not enough: (0,3,0) has coordinates at 0 but lies outside the cube,
// so the range test must hold for all three axes too.
bool on_cube_surface(const Point &p)
{
    bool inside = true, on_face = false;
    for (int i = 0; i < 3; ++i) {
        inside = inside && p[i] > -1e-5f && p[i] < 1 + 1e-5f;
        on_face = on_face || std::fabs(p[i]) < 1e-5f || std::fabs(p[i] - 1) < 1e-5f;
    }
    return inside && on_face;
}

// The comparison is exact, without a tolerance, so it finds only a vertex whose coordinates are
// bit for bit those of p.
bool has_position(const SurfaceMesh &m, const Point &p)
{
    for (const Vertex v : m.vertices())
        if (m.position(v) == p)
            return true;
    return false;
}

TEST(UniformRemeshing, SphereReachesTheTargetLengthOnTheInputSurface)
{
    SurfaceMesh m = uv_sphere(16, 16);
    const SurfaceMesh input = m;
    const Scalar target = 0.15f;
    pmp::uniform_remeshing(m, target, 5, true);

    expect_consistent(m);
    EXPECT_EQ(euler_characteristic(m), 2);
    EXPECT_TRUE(m.is_triangle_mesh());
    EXPECT_FALSE(m.has_garbage());
    const EdgeStats s = edge_stats(m);
    // With a target of 0.15 the mean must fall between about 0.12 and 0.2, the usual collapse and
    // split limits of 4/5 and 4/3 of the target.
    EXPECT_GT(s.mean, 0.8 * target);
    EXPECT_LT(s.mean, 4.0 / 3.0 * target);
    EXPECT_GT(share_in_band(m, 0.5 * target, 1.5 * target), 0.95);
    // Flips drive the valences towards 6.
    const auto hist = valence_histogram(m);
    // Valences 5, 6 and 7 all count as regular, since a closed sphere cannot have valence 6
    // everywhere.
    size_t regular = 0;
    for (const auto &[valence, count] : hist)
        if (valence >= 5 && valence <= 7)
            regular += count;
    EXPECT_GT(double(regular) / double(m.n_vertices()), 0.9);
    EXPECT_LT(max_distance_to(m, input), 1e-4);
    // Only "v:normal" is new, from the normals the remeshing computes.
    auto names = all_property_names(input);
    names.push_back("v:normal");
    // The vectors are compared element by element, so the appended name has to be sorted into
    // place.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(all_property_names(m), names);
}

TEST(UniformRemeshing, WithoutProjectionAFlatGridStaysFlatAndItsBorderStays)
{
    // All input heights are 0 and projection is off, so averaging and splitting can only produce 0
    // again. That is why the height check below can be exact.
    SurfaceMesh m = grid(4, true, false);
    pmp::uniform_remeshing(m, 0.5f, 3, false);
    expect_consistent(m);
    EXPECT_EQ(euler_characteristic(m), 1);
    for (const Vertex v : m.vertices()) {
        const Point p = m.position(v);
        EXPECT_EQ(p[2], 0.0f) << v.idx();
        if (m.is_boundary(v)) {
            const bool on_border = p[0] == 0 || p[0] == 4 || p[1] == 0 || p[1] == 4;
            EXPECT_TRUE(on_border) << p[0] << " " << p[1];
        }
    }
    const EdgeStats s = edge_stats(m);
    // The limit works out to 1.0, so one unsplit unit edge of the input grid is enough to fail.
    // The lower limit for the mean is 0.32.
    EXPECT_LT(s.longest, 4.0 / 3.0 * 0.5 * 1.5);
    EXPECT_GT(s.mean, 0.8 * 0.5 * 0.8);
}

TEST(UniformRemeshing, ZeroIterationsLeaveTheMeshAsItWas)
{
    SurfaceMesh m = uv_sphere(8, 8);
    const SurfaceMesh input = m;
    // The target is far below the sphere's edge lengths, so even a single pass would split edges
    // and change the counts. Cap removal still runs with zero iterations, as the capped pair test
    // shows, but a flip alters neither counts nor positions.
    pmp::uniform_remeshing(m, 0.01f, 0, true);
    ASSERT_EQ(m.n_vertices(), input.n_vertices());
    ASSERT_EQ(m.n_faces(), input.n_faces());
    for (const Vertex v : m.vertices())
        EXPECT_EQ(m.position(v), input.position(v));
    // A set cancel flag is not even read without iterations.
    m.cancel_requested = true;
    EXPECT_NO_THROW(pmp::uniform_remeshing(m, 0.01f, 0, true));
}

TEST(UniformRemeshing, CubeKeepsItsCornersAndCreases)
{
    SurfaceMesh m = feature_cube();
    pmp::uniform_remeshing(m, 0.25f, 5, true);
    expect_consistent(m);
    EXPECT_EQ(euler_characteristic(m), 2);
    // The cube starts with 8 vertices, so this proves that edges were really split.
    EXPECT_GT(m.n_vertices(), 50u);
    for (const Point &corner : cube_corners())
        EXPECT_TRUE(has_position(m, corner)) << corner[0] << corner[1] << corner[2];
    const auto vf = m.get_vertex_property<bool>("v:feature");
    const auto ef = m.get_edge_property<bool>("e:feature");
    // Both handles are dereferenced below, so the test must stop here if either property is gone.
    ASSERT_TRUE(vf && ef);
    for (const Vertex v : m.vertices()) {
        EXPECT_TRUE(on_cube_surface(m.position(v))) << v.idx();
        if (vf[v]) {
            EXPECT_TRUE(on_cube_edge(m.position(v))) << v.idx();
        }
    }
    // The creases are still covered by feature edges: 12 unit lengths.
    double crease_length = 0;
    for (const Edge e : m.edges())
        if (ef[e]) {
            const Point a = m.position(m.vertex(e, 0)), b = m.position(m.vertex(e, 1));
            // Checking the midpoint catches a feature edge that cuts across a face: (0.5,0,0) and
            // (0,0.5,0) both lie on creases, but their midpoint (0.25,0.25,0) touches only the
            // plane z = 0.
            EXPECT_TRUE(on_cube_edge((a + b) * 0.5f)) << e.idx();
            crease_length += pmp::norm(a - b);
        }
    // A gap in the creases would make the sum smaller than 12, and overlapping feature edges would
    // make it larger.
    EXPECT_NEAR(crease_length, 12.0, 1e-4);
    // These are the names of the remeshing's working properties, which must not outlive the call.
    // Each is looked up among vertices and edges alike.
    for (const std::string name : {"v:locked", "e:locked", "v:sizing", "valence", "v:update"}) {
        EXPECT_FALSE(m.has_vertex_property(name) || m.has_edge_property(name)) << name;
    }
}

TEST(UniformRemeshing, OnlyTheSelectedDiscChanges)
{
    SurfaceMesh m = grid(8, true, false);
    auto selected = m.add_vertex_property<bool>("v:selected", false);
    const Point centre(4, 4, 0);
    // Strictly inside radius 2.5: the grid point (6,5) is about 2.24 from the centre and selected,
    // while (6,6) is about 2.83 away and is not.
    for (const Vertex v : m.vertices())
        selected[v] = pmp::norm(m.position(v) - centre) < 2.5f;
    const SurfaceMesh input = m;
    pmp::uniform_remeshing(m, 0.4f, 3, true);
    expect_consistent(m);

    // Every unselected vertex keeps its position and its links.
    for (const Vertex v : input.vertices()) {
        if (selected[v])
            continue;
        ASSERT_TRUE(has_position(m, input.position(v)));
    }
    // Faces of unselected vertices alone have locked edges only: all stay.
    std::vector<Point> kept;
    for (const Vertex v : input.vertices())
        if (!selected[v])
            kept.push_back(input.position(v));
    // Counts the faces whose corners all sit on kept positions. Matching by position lets the same
    // lambda serve the input and the remeshed mesh, whatever their indices.
    auto count_kept_faces = [&](const SurfaceMesh &mesh) {
        size_t count = 0;
        for (const Face f : mesh.faces()) {
            bool all = true;
            for (const Vertex w : mesh.vertices(f))
                all = all && std::find(kept.begin(), kept.end(), mesh.position(w)) != kept.end();
            count += all ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(count_kept_faces(m), count_kept_faces(input));
    // The target of 0.4 is well below the unit grid spacing, so the disc must gain vertices;
    // otherwise the checks above would also pass for a call that did nothing.
    EXPECT_GT(m.n_vertices(), input.n_vertices());
    EXPECT_TRUE(m.has_vertex_property("v:selected"));
}

TEST(UniformRemeshing, RefusesBadInputBeforeAnyChange)
{
    struct Case {
        const char *name;
        bool edge;
    };
    // Each name is one the remeshing wants for itself; edge tells which kind of property the
    // caller has already taken it for.
    for (const Case c : {Case{"v:locked", false}, Case{"e:locked", true}, Case{"v:sizing", false}, Case{"valence", false},
                         Case{"v:update", false}}) {
        for (const bool uniform : {true, false}) {
            // A fresh mesh for each pairing keeps a property from one case out of the next.
            SurfaceMesh m = two_triangles();
            if (c.edge)
                m.add_edge_property<float>(c.name, 0);
            else
                m.add_vertex_property<float>(c.name, 0);
            const auto before = all_property_names(m);
            try {
                if (uniform)
                    pmp::uniform_remeshing(m, 0.1f, 1, true);
                else
                    pmp::adaptive_remeshing(m, 0.1f, 1, 0.01f, 1, true);
                // Records the failure without leaving the test, so the remaining names are still
                // tried.
                ADD_FAILURE() << c.name;
            } catch (const pmp::InvalidInputException &e) {
                // For the first case the whole text is "uniform_remeshing: Property v:locked
                // already exists."
                EXPECT_EQ(std::string(e.what()), std::string(uniform ? "uniform_remeshing" : "adaptive_remeshing") +
                                                     ": Property " + c.name + " already exists.");
            }
            // The list includes the clashing property, so this checks both that it survives and
            // that no working property was added before the refusal.
            EXPECT_EQ(all_property_names(m), before);
        }
    }

    SurfaceMesh quads = grid(2, false, false);
    const auto before = all_property_names(quads);
    try {
        pmp::uniform_remeshing(quads, 0.1f, 1, true);
        ADD_FAILURE();
    } catch (const pmp::InvalidInputException &e) {
        // Unlike the messages above, this one carries no function name in front.
        EXPECT_STREQ(e.what(), "Input is not a triangle mesh!");
    }
    EXPECT_EQ(all_property_names(quads), before);
}

TEST(UniformRemeshing, RefusesATargetLengthOfZeroOrLessBeforeAnyChange)
{
    // No edge is ever short enough: every pass would split them all.
    for (const Scalar length : {0.0f, -0.0f, -1.0f}) {
        // Negative zero compares equal to zero, so a check for length <= 0 covers it together with
        // the other two values.
        SurfaceMesh m = two_triangles();
        const auto names = all_property_names(m);
        const std::vector<pmp::Point> points = m.positions();
        try {
            pmp::uniform_remeshing(m, length, 1, false);
            ADD_FAILURE() << length;
        } catch (const pmp::InvalidInputException &e) {
            EXPECT_STREQ(e.what(), "uniform_remeshing: Target edge length must be positive.") << length;
        }
        EXPECT_EQ(m.n_vertices(), 4u) << length;
        EXPECT_EQ(m.n_faces(), 2u) << length;
        EXPECT_EQ(m.positions(), points) << length;
        EXPECT_EQ(all_property_names(m), names) << length;
    }
}

TEST(UniformRemeshing, CancelledCallLeavesNoWorkingProperty)
{
    SurfaceMesh m = feature_cube();
    // The caller's edge flags stay; the vertex flags the remeshing adds go.
    auto vf = m.get_vertex_property<bool>("v:feature");
    m.remove_vertex_property(vf);
    const auto before = all_property_names(m);
    m.cancel_requested = true;
    EXPECT_THROW(pmp::uniform_remeshing(m, 0.25f, 2, true), pmp::MeshOperationInterrupted);
    auto names = before;
    // The normals stay after a cancelled call just as they do after a finished one; every other
    // added property must be gone.
    names.push_back("v:normal");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(all_property_names(m), names);
}

// Two triangles over the edge (0,0)-(2,0): the upper apex sits almost on
// the edge (an angle near 177 degrees), the lower one far below it.
SurfaceMesh capped_pair()
{
    SurfaceMesh m;
    auto v = add_points(m, {{0, 0, 0}, {2, 0, 0}, {1, 0.05f, 0}, {1, -1, 0}});
    m.add_triangle(v[0], v[1], v[2]);
    // The shared edge runs the opposite way here, from v[1] to v[0], which gives both triangles
    // the same orientation. The apex angle of the first is 2 atan(1 / 0.05), about 174 degrees.
    m.add_triangle(v[1], v[0], v[3]);
    return m;
}

TEST(UniformRemeshing, CapsAreFlippedAndOnFeaturesTheirApexMovesFirst)
{
    struct Case {
        const char *what;
        bool feature_edge, feature_apex;
        bool flipped;
        Point apex;
    };
    // A plain cap is flipped with its apex in place. On a feature edge the apex first drops from
    // (1,0.05,0) onto the edge at (1,0,0), so the crease still has a vertex to run through. If the
    // apex is a feature too, it may not move and the edge stays.
    for (const Case c : {Case{"plain", false, false, true, Point(1, 0.05f, 0)}, Case{"feature edge", true, false, true, Point(1, 0, 0)},
                         Case{"feature apex", true, true, false, Point(1, 0.05f, 0)}}) {
        SurfaceMesh m = capped_pair();
        const Edge e = m.find_edge(Vertex(0), Vertex(1));
        if (c.feature_edge)
            m.add_edge_property<bool>("e:feature", false)[e] = true;
        if (c.feature_apex)
            m.add_vertex_property<bool>("v:feature", false)[Vertex(2)] = true;
        // Zero iterations skip splitting, collapsing and smoothing, so what changes here comes
        // from cap removal alone.
        pmp::uniform_remeshing(m, 1.0f, 0, false);
        expect_consistent(m);
        // Vertices 2 and 3 are the two apexes; an edge joins them only after the shared edge 0-1
        // has been flipped.
        EXPECT_EQ(m.find_edge(Vertex(2), Vertex(3)).is_valid(), c.flipped) << c.what;
        EXPECT_EQ(m.position(Vertex(2)), c.apex) << c.what;
        // Feature properties remain only where the caller created them; ones added during the call
        // must be removed.
        EXPECT_EQ(m.has_edge_property("e:feature"), c.feature_edge) << c.what;
        EXPECT_EQ(m.has_vertex_property("v:feature"), c.feature_apex) << c.what;
    }
}

TEST(UniformRemeshing, DegenerateRingFallsBackToTheWeightedCentroid)
{
    // Two rim vertices of the fan coincide: one triangle has a zero-length
    // side and the squared-area system is not a number.
    SurfaceMesh m = fan(6, true);
    m.position(Vertex(2)) = m.position(Vertex(1));
    auto selected = m.add_vertex_property<bool>("v:selected", false);
    selected[Vertex(0)] = true; // everything else, and every edge, locked
    pmp::uniform_remeshing(m, 1.0f, 1, false);
    const Point p = m.position(Vertex(0));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(p[i])) << i;
    // The whole ring lies in the plane z = 0, so any weighted mean of it does too.
    EXPECT_EQ(p[2], 0.0f);
    EXPECT_GT(pmp::norm(p), 0.01f); // pulled off the centre by the uneven ring
    EXPECT_EQ(m.n_faces(), 6u);
}

TEST(AdaptiveRemeshing, FlatGridTakesTheLongestLengthAndKeepsCurvature)
{
    SurfaceMesh m = grid(4, true, false);
    // Zero curvature asks for an unbounded edge length, so the sizing is capped at the upper bound
    // of 0.6.
    pmp::adaptive_remeshing(m, 0.1f, 0.6f, 0.01f, 5, true);
    expect_consistent(m);
    for (const Vertex v : m.vertices())
        EXPECT_NEAR(m.position(v)[2], 0.0f, 1e-6f);
    const EdgeStats s = edge_stats(m);
    // In numbers, the mean must exceed 0.384 and no edge may reach 1.2, so the grid's diagonals of
    // about 1.41 have to be split.
    EXPECT_GT(s.mean, 0.8 * 0.6 * 0.8);
    EXPECT_LT(s.longest, 4.0 / 3.0 * 0.6 * 1.5);
    EXPECT_TRUE(m.has_vertex_property("v:curv"));
    EXPECT_FALSE(m.has_vertex_property("v:sizing"));
}

TEST(AdaptiveRemeshing, SphereLengthsFollowTheCurvatureBetweenTheBounds)
{
    // Unit sphere: curvature 1, so h = sqrt(6e - 3e^2) for error e.
    SurfaceMesh m = uv_sphere(16, 16);
    const SurfaceMesh input = m;
    const double e = 0.005;
    // This gives h = sqrt(0.03 - 0.000075), about 0.173. It lies well between the bounds 0.05 and
    // 1.0, so the error tolerance sets the length and neither bound does.
    const double h = std::sqrt(6 * e - 3 * e * e);
    pmp::adaptive_remeshing(m, 0.05f, 1.0f, Scalar(e), 5, true);
    expect_consistent(m);
    EXPECT_EQ(euler_characteristic(m), 2);
    const EdgeStats s = edge_stats(m);
    EXPECT_GT(s.mean, 0.7 * h);
    EXPECT_LT(s.mean, 4.0 / 3.0 * h);
    EXPECT_LT(max_distance_to(m, input), 1e-4);
}

} // namespace
