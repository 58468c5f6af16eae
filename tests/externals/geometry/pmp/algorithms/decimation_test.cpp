/*
 * Runs the mesh decimation on small grids and spheres and checks the result against references
 * worked out separately. Vertices are matched by position, because a run renumbers the handles but
 * leaves each kept vertex where it was. The tests therefore copy positions, property names or the
 * whole mesh before the call and look them up again afterwards. They cover the choice of the first
 * collapse, the refusals, the optional limits, texture seams and cancelling, and which working
 * properties remain on the mesh at each exit.
 */
#include "externals/geometry/pmp/algorithms/decimation.h"

#include "../mesh_fixtures.h"
#include "algorithm_fixtures.h"
#include "externals/geometry/pmp/algorithms/differential_geometry.h"
#include "externals/geometry/pmp/algorithms/normals.h"
#include "externals/geometry/pmp/algorithms/subdivision.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace mesh_fixtures;
using algorithm_fixtures::all_property_names;
using algorithm_fixtures::dist_to_surface;
using algorithm_fixtures::grid;
using algorithm_fixtures::grid_uv;
using algorithm_fixtures::uv_sphere;
using pmp::Edge;
using pmp::Normal;
using pmp::TexCoord;

// Only the target and the seam parameters; every optional test off.
void decimate_plain(SurfaceMesh &m, unsigned target) { pmp::decimate(m, target, 0, 0, 0, 0, 0, 1e-2f, 1); }

// Compares coordinates exactly, with no tolerance. That works because a kept vertex has the very
// floats it started with.
bool has_position(const SurfaceMesh &m, const Point &p)
{
    for (const Vertex v : m.vertices())
        if (m.position(v) == p)
            return true;
    return false;
}

// Gives the first vertex at exactly p, or an invalid handle if none is there, so callers assert
// is_valid() before they build on the result.
Vertex vertex_at(const SurfaceMesh &m, const Point &p)
{
    for (const Vertex v : m.vertices())
        if (m.position(v) == p)
            return v;
    return Vertex();
}

// A bumpy 3 x 3 grid of triangles: no two collapses cost the same.
SurfaceMesh bumpy_grid(int n)
{
    SurfaceMesh m = grid(n, true, false);
    for (const Vertex v : m.vertices()) {
        Point &p = m.position(v);
        // Just the height changes; x and y stay on the integer grid. The product term breaks the
        // symmetry that the sine and cosine alone could leave between collapses.
        p[2] = 0.15f * std::sin(1.7f * p[0] + 0.3f) * std::cos(1.1f * p[1] - 0.2f) + 0.03f * p[0] * p[1];
    }
    return m;
}

TEST(Decimate, FirstCollapseIsTheLeastQuadricError)
{
    SurfaceMesh m = bumpy_grid(3);
    // These normals belong to the untouched mesh. Both the error and the flip test below measure
    // against them, so they must be computed before any vertex is moved.
    pmp::face_normals(m);
    auto fn = m.get_face_property<Normal>("f:normal");
    // Brute force: the error of moving v0 onto v1 is the sum over v0's
    // faces of the squared distance of p1 from the face's plane (v1's own
    // planes pass through p1); legal as the plain tests say.
    double best = 1e30, second = 1e30;
    Halfedge best_h;
    for (const Halfedge h : m.halfedges()) {
        const Vertex v0 = m.from_vertex(h), v1 = m.to_vertex(h);
        // A boundary vertex may slide along the boundary but not into the interior, which would
        // pull the outline inwards.
        if (m.is_boundary(v0) && !m.is_boundary(v1))
            continue;
        if (!m.is_collapse_ok(h) || m.valence(v0) <= 2)
            continue;
        // Copies, not references: the position of v0 is overwritten below and has to be restored
        // from p0.
        const Point p0 = m.position(v0), p1 = m.position(v1);
        double error = 0;
        bool flips = false;
        // Plays the collapse through by geometry alone. With v0 sitting on p1, face_normal gives
        // the normals that the faces would have afterwards, while the connectivity stays as it is.
        m.position(v0) = p1;
        for (const Face f : m.faces(v0)) {
            // Distance of p1 from the old plane of f. With the normal (0, 0, 1) and p1 higher by
            // 0.2, d is 0.2 and the face adds 0.04.
            const double d = pmp::dot(fn[f], Point(p1 - p0));
            error += d * d;
            // The two faces beside h shrink to nothing in the collapse and have no usable normal,
            // so they are left out of the flip test. They still pass through the sum above, where
            // they add about 0 because p1 lies in their planes.
            if (f != m.face(h) && f != m.face(m.opposite_halfedge(h)) && pmp::dot(fn[f], pmp::face_normal(m, f)) < 0)
                flips = true;
        }
        // Must come before the continue below, or a rejected candidate would leave the mesh bent
        // for the next halfedge.
        m.position(v0) = p0;
        if (flips)
            continue;
        if (error < best) {
            // The old best becomes the runner-up. For the errors 5, 3, 4 the pair (best, second)
            // goes (5, 1e30), (3, 5), (3, 4).
            second = best;
            best = error;
            best_h = h;
        } else if (error < second) {
            second = error;
        }
    }
    ASSERT_TRUE(best_h.is_valid());
    // If two collapses cost nearly the same, rounding could make the decimation pick the other
    // one, and the checks below would fail for no good reason.
    ASSERT_GT(second - best, 1e-6 * second) << "the reference needs a unique minimum";
    // Taken as positions before the run, since the handles in best_h mean nothing once the mesh
    // has been compacted.
    const Point removed = m.position(m.from_vertex(best_h)), kept = m.position(m.to_vertex(best_h));
    std::vector<Point> ring;
    for (const Vertex w : m.vertices(m.from_vertex(best_h)))
        ring.push_back(m.position(w));

    // The grid has 4 x 4 = 16 vertices, so a target of 15 allows exactly one collapse, the one
    // predicted above.
    decimate_plain(m, 15);
    expect_consistent(m);
    EXPECT_EQ(m.n_vertices(), 15u);
    EXPECT_FALSE(has_position(m, removed));
    const Vertex v1 = vertex_at(m, kept);
    ASSERT_TRUE(v1.is_valid());
    // The ring contains the kept vertex itself, which has no edge to itself and is skipped.
    for (const Point &p : ring)
        if (p != kept) {
            EXPECT_TRUE(m.find_edge(v1, vertex_at(m, p)).is_valid()) << "the kept vertex takes over the ring";
        }
}

TEST(Decimate, RefusesNonTriangleMeshBeforeAnyProperty)
{
    SurfaceMesh m = cube_quads();
    // The list of names is compared again after the throw, so a property created before the
    // triangle check would show up as a difference.
    const auto names = all_property_names(m);
    try {
        decimate_plain(m, 4);
        FAIL() << "no exception";
    } catch (const pmp::InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "Input is not a triangle mesh!");
    }
    EXPECT_EQ(all_property_names(m), names);
}

TEST(Decimate, TakenWorkingNameIsRefusedBeforeAnyChange)
{
    // One fresh mesh for each name, so that a clash is tested alone and the message must quote
    // that very name.
    for (const char *name : {"v:quadric", "v:prio", "v:heap", "v:target"}) {
        SurfaceMesh m = uv_sphere(8, 8);
        m.add_vertex_property<int>(name);
        const auto names = all_property_names(m);
        try {
            decimate_plain(m, 10);
            FAIL() << "no exception";
        } catch (const pmp::InvalidInputException &e) {
            EXPECT_EQ(std::string(e.what()), std::string("decimate: Property ") + name + " already exists.");
        }
        EXPECT_EQ(all_property_names(m), names);
        // 58 is 7 rings of 8 vertices plus the two poles: nothing was collapsed before the
        // refusal.
        EXPECT_EQ(m.n_vertices(), 58u);
    }
    // For e:seam the type matters, not the mere presence: float is refused here, while the next
    // test passes in a bool property of that name and the run goes through.
    SurfaceMesh m = uv_sphere(8, 8);
    m.add_edge_property<float>("e:seam");
    try {
        decimate_plain(m, 10);
        FAIL() << "no exception";
    } catch (const pmp::InvalidInputException &e) {
        EXPECT_STREQ(e.what(), "decimate: Property e:seam has another type.");
    }
}

TEST(Decimate, TargetAboveCountStillCollectsAndCleansUp)
{
    SurfaceMesh m = uv_sphere(8, 8);
    // Leaves a deleted face in storage, so that has_garbage() below can turn false only if the run
    // compacts the mesh even without a collapse to do.
    m.delete_face(Face(0));
    m.add_edge_property<bool>("e:seam", true);
    // (9, 9, 9) is no unit normal. If the run kept existing values instead of recomputing them,
    // the comparison below would fail.
    auto fn = m.add_face_property<Normal>("f:normal", Normal(9, 9, 9));
    const size_t nv = m.n_vertices();
    decimate_plain(m, 1000);
    EXPECT_FALSE(m.has_garbage());
    EXPECT_EQ(m.n_vertices(), nv);
    EXPECT_FALSE(m.has_edge_property("e:seam")) << "removed although it was there before";
    // Fetched again by name, so that the check reads the property the mesh holds after the run and
    // not an older handle.
    fn = m.get_face_property<Normal>("f:normal");
    ASSERT_TRUE(fn);
    for (const Face f : m.faces())
        EXPECT_EQ(fn[f], pmp::face_normal(m, f));
    for (const char *name : {"v:quadric", "v:prio", "v:heap", "v:target"})
        EXPECT_FALSE(m.has_vertex_property(name)) << name;
}

TEST(Decimate, FlipTestKeepsEveryFaceFacingItsStart)
{
    SurfaceMesh m = bumpy_grid(12);
    decimate_plain(m, 20);
    expect_consistent(m);
    // The test takes f:normal to hold the normals from the start of the run. A dot product of at
    // least 0 then means that a face has turned by no more than 90 degrees.
    auto fn = m.get_face_property<Normal>("f:normal");
    for (const Face f : m.faces())
        EXPECT_GE(pmp::dot(fn[f], pmp::face_normal(m, f)), 0.0f) << f.idx();
}

TEST(Decimate, BoundaryStaysOnTheBoundary)
{
    SurfaceMesh m = bumpy_grid(10);
    // A full copy serves as the reference, because m loses vertices and renumbers the rest. The
    // lookup below goes from a position in m to the vertex in old.
    const SurfaceMesh old = m;
    decimate_plain(m, 30);
    expect_consistent(m);
    EXPECT_EQ(m.n_vertices(), 30u);
    for (const Vertex v : m.vertices())
        if (m.is_boundary(v)) {
            const Vertex o = vertex_at(old, m.position(v));
            ASSERT_TRUE(o.is_valid());
            EXPECT_TRUE(old.is_boundary(o)) << "a boundary vertex sits where an old boundary vertex was";
        }
}

// After the target come the limits for aspect ratio, edge length, valence, normal cone in degrees
// and Hausdorff distance, where 0 leaves a limit off. Each block switches on one of them, except
// the last, which uses a vertex selection instead.
TEST(Decimate, OptionalLimitsHold)
{
    {
        SCOPED_TRACE("valence");
        SurfaceMesh m = bumpy_grid(10);
        pmp::decimate(m, 10, 0, 0, 6, 0, 0, 1e-2f, 1);
        for (const Vertex v : m.vertices())
            EXPECT_LE(m.valence(v), 6u);
    }
    {
        SCOPED_TRACE("edge length");
        SurfaceMesh m = bumpy_grid(10);
        // On the unit grid 1.6 admits a side (1) and a flat diagonal (about 1.41), but no edge
        // across two cells, which is at least 2 long. Collapses run out long before 10 vertices.
        pmp::decimate(m, 10, 0, 1.6f, 0, 0, 0, 1e-2f, 1);
        EXPECT_GT(m.n_vertices(), 10u) << "the limit stops the run early";
        for (const Edge e : m.edges())
            EXPECT_LE(pmp::norm(Point(m.position(m.vertex(e, 0)) - m.position(m.vertex(e, 1)))), 1.6f);
    }
    {
        SCOPED_TRACE("normal cone");
        SurfaceMesh m = uv_sphere(30, 30);
        pmp::decimate(m, 80, 0, 0, 0, 20, 0, 1e-2f, 1);
        auto fn = m.get_face_property<Normal>("f:normal");
        for (const Face f : m.faces()) {
            // Rounding can push the dot product of two unit normals slightly above 1, where acos
            // gives NaN and the comparison fails. The clamp prevents that.
            const double c = std::clamp(double(pmp::dot(fn[f], pmp::face_normal(m, f))), -1.0, 1.0);
            EXPECT_LE(std::acos(c) * 180 / M_PI, 20.0 + 1e-3) << f.idx();
        }
        EXPECT_FALSE(m.has_face_property("f:normalCone"));
    }
    {
        SCOPED_TRACE("hausdorff");
        SurfaceMesh m = bumpy_grid(10);
        const SurfaceMesh old = m;
        pmp::decimate(m, 10, 0, 0, 0, 0, 0.05f, 1e-2f, 1);
        EXPECT_GT(m.n_vertices(), 10u);
        // Measured from the old vertices to the new surface. The other direction is not checked
        // here.
        for (const Vertex v : old.vertices())
            EXPECT_LT(dist_to_surface(m, old.position(v)), 0.05f) << v.idx();
        EXPECT_FALSE(m.has_face_property("f:points"));
    }
    {
        SCOPED_TRACE("aspect ratio");
        SurfaceMesh m = bumpy_grid(10);
        pmp::decimate(m, 10, 10, 0, 0, 0, 0, 1e-2f, 1);
        for (const Face f : m.faces()) {
            std::vector<Point> c;
            for (const Vertex v : m.vertices(f))
                c.push_back(m.position(v));
            // Longest squared edge over twice the area, which equals the longest edge divided by
            // its height. A right triangle with legs 1 and 1 gives 2 / 1 = 2.
            const float l = std::max({pmp::sqrnorm(Point(c[0] - c[1])), pmp::sqrnorm(Point(c[1] - c[2])), pmp::sqrnorm(Point(c[2] - c[0]))});
            EXPECT_LE(l / pmp::norm(pmp::cross(Point(c[0] - c[1]), Point(c[1] - c[2]))), 10.0f) << f.idx();
        }
    }
    {
        SCOPED_TRACE("selection");
        SurfaceMesh m = bumpy_grid(6);
        auto sel = m.add_vertex_property<bool>("v:selected", false);
        // Selects the columns x = 0, 1, 2. The other four columns, 28 of the 49 vertices, must
        // survive, so the target of 5 cannot be reached.
        for (const Vertex v : m.vertices())
            sel[v] = m.position(v)[0] < 2.5f;
        // Copied after the selection is set, so that old carries the flags for the loop below.
        const SurfaceMesh old = m;
        const auto old_sel = old.get_vertex_property<bool>("v:selected");
        decimate_plain(m, 5);
        EXPECT_LT(m.n_vertices(), old.n_vertices());
        for (const Vertex v : old.vertices())
            if (!old_sel[v]) {
                EXPECT_TRUE(has_position(m, old.position(v))) << v.idx();
            }
    }
}

// Decimation never moves a vertex, so every corner must still carry its
// chart's coordinate of where the vertex is.
void expect_charts_kept(const SurfaceMesh &m, TexCoord (*chart)(const Point &, const Point &))
{
    auto tex = m.get_halfedge_property<TexCoord>("h:tex");
    for (const Face f : m.faces()) {
        // The centroid tells which chart a face belongs to. A vertex on a seam has several
        // coordinates, so its position alone could not decide.
        Point c(0, 0, 0);
        for (const Vertex v : m.vertices(f))
            c += m.position(v);
        c = c / 3.0f;
        // The texture coordinate of a corner is stored on the halfedge that points to it, hence
        // to_vertex both here and where the test fills h:tex.
        for (const Halfedge h : m.halfedges(f)) {
            const TexCoord e = chart(m.position(m.to_vertex(h)), c);
            EXPECT_NEAR(tex[h][0], e[0], 1e-6f) << "face " << f.idx();
            EXPECT_NEAR(tex[h][1], e[1], 1e-6f) << "face " << f.idx();
        }
    }
}

TexCoord one_seam(const Point &p, const Point &centre) { return grid_uv(p, centre[0] > 5); }

// Three charts meeting at (5, 5): the seam x = 5 and, right of it, y = 5.
TexCoord t_seam(const Point &p, const Point &centre)
{
    // At p = (5, 5) the u coordinate is 0.5 for a face on the left, 0.8 for one at the lower right
    // and 1.1 for one at the upper right. One vertex thus carries three values.
    const float shift = centre[0] < 5 ? 0.0f : (centre[1] < 5 ? 3.0f : 6.0f);
    return TexCoord((p[0] + shift) / 10.0f, p[1] / 10.0f);
}

TEST(Decimate, TextureSeamsSurvive)
{
    for (auto chart : {one_seam, t_seam}) {
        SurfaceMesh m = grid(10, true, false);
        auto tex = m.add_halfedge_property<TexCoord>("h:tex", TexCoord(0, 0));
        for (const Face f : m.faces()) {
            Point c(0, 0, 0);
            for (const Vertex v : m.vertices(f))
                c += m.position(v);
            for (const Halfedge h : m.halfedges(f))
                tex[h] = chart(m.position(m.to_vertex(h)), c / 3.0f);
        }
        pmp::decimate(m, 8, 0, 0, 0, 0, 0, 1e-2f, 1);
        expect_consistent(m);
        // The grid starts with 121 vertices. The seams may stop the run short of 8, so the test
        // asks merely for a clear reduction.
        EXPECT_LT(m.n_vertices(), 60u);
        expect_charts_kept(m, chart);
        if (chart == t_seam) {
            EXPECT_TRUE(has_position(m, Point(5, 5, 0))) << "three seams meet here";
        }
    }
}

TEST(Decimate, CancelledBeforeTheFirstPass)
{
    SurfaceMesh m = uv_sphere(10, 10);
    const auto names = all_property_names(m);
    const size_t nv = m.n_vertices();
    m.cancel_requested = true;
    EXPECT_THROW(decimate_plain(m, 10), pmp::MeshOperationInterrupted);
    EXPECT_EQ(m.n_vertices(), nv);
    auto after = names;
    // The face normals are the one addition that outlives a cancelled run. The name is then sorted
    // into place because the lists are compared in order.
    after.push_back("f:normal");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(all_property_names(m), after) << "every working property is removed";
}

TEST(Decimate, CancelledFromAnotherThread)
{
    SurfaceMesh m = uv_sphere();
    pmp::loop_subdivision(m);
    const size_t nv = m.n_vertices();
    // A race on purpose: the flag may be raised during the run or after it. Both outcomes are
    // accepted, and the mesh must be consistent in either case.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m.cancel_requested = true;
    });
    bool interrupted = false;
    try {
        decimate_plain(m, unsigned(nv / 10));
    } catch (const pmp::MeshOperationInterrupted &) {
        interrupted = true;
    }
    // Joined before the checks, because the thread writes to m and a std::thread that is still
    // joinable ends the program when it is destroyed.
    canceller.join();
    expect_consistent(m);
    for (const char *name : {"v:quadric", "v:prio", "v:heap", "v:target"})
        EXPECT_FALSE(m.has_vertex_property(name)) << name;
    EXPECT_FALSE(m.has_edge_property("e:seam"));
    // The target count and the compacted storage are promised just for a run that finished. An
    // interrupted one may stop anywhere in between.
    if (!interrupted) {
        EXPECT_EQ(m.n_vertices(), nv / 10);
        EXPECT_FALSE(m.has_garbage());
    }
}

} // namespace
