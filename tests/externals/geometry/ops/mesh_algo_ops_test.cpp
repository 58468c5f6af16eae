// The mesh algorithm operators on meshes made in the test: triangulation
// first only where the algorithm needs it, decimation's per-pass target,
// the subdivision guards with the memory query replaced, cancellation and
// the face-count refusal.
#include "externals/geometry/ops/mesh_algo_ops.h"

#include "externals/geometry/interface/geom_interface.h"

#include "support/kernel_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using jutil::AlgoType;
using jutil::SubdivideType;
using jutil::VdrGeom;

// The memory the guards believe is available. fakeRam stands in for the real query, so a test
// chooses the amount by assigning this value before it calls algoCompute.
std::uint64_t g_ram = 0;
std::uint64_t fakeRam() { return g_ram; }

// A w × h grid of quads (or of triangle pairs), slightly bumped so that
// decimation has something to weigh.
jgeom::Mesh grid(int w, int h, bool quads)
{
    pmp::SurfaceMesh s;
    for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i)
            s.add_vertex({float(i), float(j), 0.01f * float((i * 7 + j * 3) % 5)});
    // Relies on the vertices having been added row by row, w + 1 to a row. In a grid with w = 4,
    // point (1, 2) is vertex 2 × 5 + 1 = 11.
    const auto at = [&](int i, int j) { return pmp::Vertex(pmp::IndexType(j * (w + 1) + i)); };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (quads) {
                s.add_quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
            } else {
                // Both halves share the diagonal from (i, j) to (i + 1, j + 1) and have the same
                // winding, so neighbouring faces join up as a consistent surface.
                s.add_triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                s.add_triangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        }
    return jgeom::Mesh(s);
}

class MeshAlgoOpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_init();
        jutil::vdr_geom_interface_init();
        jutil::vdr_geom_mesh_algorithms_init();
    }
    void SetUp() override
    {
        // 2^40 bytes, 1 TiB, keeps the memory guard out of the way. It is set again before every
        // test because the guard test lowers it.
        g_ram = std::uint64_t(1) << 40;
        jutil::algoAvailableRam = &fakeRam;
    }
    // Needs a geometry that already holds a mesh, since the pointer is used unchecked. The
    // reference is good only while the geometry keeps that mesh.
    static pmp::SurfaceMesh &meshOf(VdrGeom &g) { return g.tryGetMesh()->pmpMesh(); }
};

TEST_F(MeshAlgoOpsTest, operators_register_with_their_defaults)
{
    struct {
        const char *cls;
        long iterations;
    } rows[] = {{"vdr_geom_subdivide", 1}, {"vdr_geom_decimate", 1}, {"vdr_geom_smooth", 10}, {"vdr_geom_remesh", 10}};
    for (const auto &r : rows) {
        t_symbol *s = gensym(r.cls);
        void *x = vdr_object_new(s, s, nullptr, nullptr);
        ASSERT_NE(x, nullptr) << r.cls;
        EXPECT_EQ(vdr_attr_getlong(x, gensym("iterations")), r.iterations) << r.cls;
        EXPECT_EQ(jutil::geomInterfaceOf(x)->geomoptype, 2) << r.cls;
        vdr_object_free(x);
    }
}

TEST_F(MeshAlgoOpsTest, triangulation_only_where_the_algorithm_needs_it)
{
    // Zero iterations leave the algorithm itself nothing to do, so whether the quads became
    // triangles shows the preparation alone. Among the subdivisions here only loop needs it.
    struct {
        AlgoType algo;
        SubdivideType sub;
        long iterations;
        bool triangles;
    } rows[] = {
        {AlgoType::decimate, SubdivideType::none, 0, true},  {AlgoType::remesh, SubdivideType::none, 0, true},
        {AlgoType::subdivide, SubdivideType::loop, 0, true}, {AlgoType::subdivide, SubdivideType::catmull, 0, false},
        {AlgoType::subdivide, SubdivideType::quad, 0, false}, {AlgoType::smooth, SubdivideType::none, 0, false},
    };
    for (const auto &r : rows) {
        VdrGeom g(nullptr);
        g.setMesh(grid(3, 3, true));
        // Fills the cached bounding box. The run must clear it even when no iteration was made,
        // and the last check of the loop looks for that.
        g.tryGetMesh()->aabb();
        ASSERT_TRUE(jutil::algoCompute(g, r.algo, r.sub, r.iterations)) << int(r.algo);
        EXPECT_EQ(meshOf(g).is_triangle_mesh(), r.triangles) << int(r.algo) << " " << int(r.sub);
        EXPECT_FALSE(g.tryGetMesh()->hasCachedAABB()) << "marked changed";
    }
}

TEST_F(MeshAlgoOpsTest, decimation_keeps_a_tenth_per_pass)
{
    VdrGeom g(nullptr);
    // 40 × 25 points make the 1,000 vertices. A pass aims at a tenth, 100, and the test allows up
    // to 110 because decimation may stop a little short of its target.
    g.setMesh(grid(39, 24, false)); // 1,000 vertices
    ASSERT_EQ(meshOf(g).n_vertices(), 1000u);
    ASSERT_TRUE(jutil::algoCompute(g, AlgoType::decimate, SubdivideType::none, 1));
    const std::size_t once = meshOf(g).n_vertices();
    EXPECT_GE(once, 100u);
    EXPECT_LE(once, 110u);
    ASSERT_TRUE(jutil::algoCompute(g, AlgoType::decimate, SubdivideType::none, 1));
    EXPECT_LE(meshOf(g).n_vertices(), once / 10 + 10);

    VdrGeom none(nullptr);
    none.setMesh(grid(4, 4, false));
    // A negative count means no passes, not an error: all 5 × 5 = 25 vertices remain.
    EXPECT_TRUE(jutil::algoCompute(none, AlgoType::decimate, SubdivideType::none, -3));
    EXPECT_EQ(meshOf(none).n_vertices(), 25u);
}

TEST_F(MeshAlgoOpsTest, subdivision_guards)
{
    const std::string memoryPrefix = "Mesh operation requires ";
    // The count is judged before the memory: 512 iterations would also exceed any estimate limit,
    // but the message is about the count. In the row with nothing available, 2 faces × 4^0 × 16
    // bytes = 32 bytes are already too much for 0, though both amounts print as 0.00.
    struct {
        const char *what;
        std::uint64_t ram;
        SubdivideType sub;
        long iterations;
        std::string message; // "" for success
    } rows[] = {
        {"too many iterations", 1ull << 40, SubdivideType::catmull, 512, "Subdivision count too large."},
        {"too many for simple too", 1ull << 40, SubdivideType::simple, 600, "Subdivision count too large."},
        // 2 quads × 4^10 × 16 bytes = 32 MiB against 0.95 × 32 MiB.
        {"estimate above the threshold", 32ull << 20, SubdivideType::simple, 10,
         "Mesh operation requires 0.03 GB of RAM, which exceeds 95.00 percent of available system RAM (0.03 GB). "
         "Canceling mesh operation to prevent system instability"},
        {"nothing available", 0, SubdivideType::none, 0,
         "Mesh operation requires 0.00 GB of RAM, which exceeds 95.00 percent of available system RAM (0.00 GB). "
         "Canceling mesh operation to prevent system instability"},
        {"unknown type runs the checks then only polls", 1ull << 40, SubdivideType::none, 3, ""},
        {"simple within the limit", 1ull << 40, SubdivideType::simple, 1, ""},
    };
    for (const auto &r : rows) {
        g_ram = r.ram;
        VdrGeom g(nullptr);
        g.setMesh(grid(2, 1, true));
        auto res = jutil::algoCompute(g, AlgoType::subdivide, r.sub, r.iterations);
        if (r.message.empty()) {
            EXPECT_TRUE(res) << r.what;
        } else {
            ASSERT_FALSE(res) << r.what;
            EXPECT_EQ(res.error().message, r.message) << r.what;
            // A refusal comes before any change, so the two quads are still there.
            EXPECT_EQ(meshOf(g).n_faces(), 2u) << r.what;
        }
    }
    g_ram = 1ull << 40;
    VdrGeom g(nullptr);
    g.setMesh(grid(2, 1, true));
    // With no subdivision type the three iterations change nothing, so the following Catmull step
    // still starts from 2 quads and makes four of each, 8 in all.
    ASSERT_TRUE(jutil::algoCompute(g, AlgoType::subdivide, SubdivideType::none, 3));
    EXPECT_EQ(meshOf(g).n_faces(), 2u);
    ASSERT_TRUE(jutil::algoCompute(g, AlgoType::subdivide, SubdivideType::catmull, 1));
    EXPECT_EQ(meshOf(g).n_faces(), 8u);
}

TEST_F(MeshAlgoOpsTest, cancel_succeeds_quietly_and_leaves_the_mesh_unmarked)
{
    for (SubdivideType sub : {SubdivideType::catmull, SubdivideType::loop, SubdivideType::simple}) {
        VdrGeom g(nullptr);
        g.setMesh(grid(2, 2, false));
        g.tryGetMesh()->aabb();
        // The request is raised before the run begins, so the first poll finds it. Cancelling
        // counts as success, the 2 × 2 × 2 = 8 triangles remain, and the cached bounding box
        // survives because the mesh was not marked as changed.
        meshOf(g).cancel_requested.exchange(true);
        EXPECT_TRUE(jutil::algoCompute(g, AlgoType::subdivide, sub, 2)) << int(sub);
        EXPECT_EQ(meshOf(g).n_faces(), 8u) << int(sub);
        EXPECT_TRUE(g.tryGetMesh()->hasCachedAABB()) << int(sub);
    }
}

TEST_F(MeshAlgoOpsTest, remesh_refuses_too_few_faces)
{
    // The limit applies to the faces after triangulation: one quad gives 2 and is refused, two
    // quads give 4 and pass.
    for (int w : {1, 2}) {
        VdrGeom g(nullptr);
        g.setMesh(grid(w, 1, true)); // w quads → w stored faces
        auto r = jutil::algoCompute(g, AlgoType::remesh, SubdivideType::none, 1);
        if (w == 1) {
            // One quad triangulates into two stored faces.
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message, "Invalid face count");
        } else {
            EXPECT_TRUE(r);
        }
    }
    // Edges of no length give no length to aim for: the library's refusal,
    // with the mesh as it was.
    {
        pmp::SurfaceMesh s;
        for (int i = 0; i < 5; ++i)
            s.add_vertex({1, 2, 3});
        // A fan of three triangles around vertex 0, all five points in one place. Three faces are
        // enough to get past the face count check, so the refusal comes from the remeshing itself.
        for (int i = 1; i < 4; ++i)
            s.add_triangle(pmp::Vertex(0), pmp::Vertex(pmp::IndexType(i)), pmp::Vertex(pmp::IndexType(i + 1)));
        VdrGeom g(nullptr);
        g.setMesh(jgeom::Mesh(s));
        auto r = jutil::algoCompute(g, AlgoType::remesh, SubdivideType::none, 1);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, "uniform_remeshing: Target edge length must be positive.");
        EXPECT_EQ(meshOf(g).n_vertices(), 5u);
        EXPECT_EQ(meshOf(g).n_faces(), 3u);
    }
    VdrGeom g(nullptr);
    g.setMesh(grid(4, 4, false));
    // A negative count is accepted here as well, by both remeshing and smoothing.
    EXPECT_TRUE(jutil::algoCompute(g, AlgoType::remesh, SubdivideType::none, -1));
    EXPECT_TRUE(jutil::algoCompute(g, AlgoType::smooth, SubdivideType::none, -1));
}

} // namespace
