// Height-field displacement against heights worked out by hand: channel
// weights, nearest lookups by texture coordinate, position sampling of a
// flat mesh, stored normals, the refusals and an empty second inlet.
#include "externals/geometry/ops/displace_op.h"

#include "externals/geometry/interface/geom_interface.h"

#include "support/kernel_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using jutil::VdrGeom;

// Two triangles in the xz plane (y up), texture coordinates per corner
// from the given per-vertex values.
jgeom::Mesh quad(std::vector<pmp::TexCoord> uv = {})
{
    // Corner order puts both normals at +y: for a, c, b, (1, 0, 1) × (1, 0, 0) is (0, 1, 0).
    // Positive heights therefore raise y.
    pmp::SurfaceMesh s;
    const auto a = s.add_vertex({0, 0, 0}), b = s.add_vertex({1, 0, 0}), c = s.add_vertex({1, 0, 1}),
               d = s.add_vertex({0, 0, 1});
    s.add_triangle(a, c, b);
    s.add_triangle(a, d, c);
    if (!uv.empty()) {
        auto tex = s.add_halfedge_property<pmp::TexCoord>("h:tex");
        // Takes in boundary halfedges as well, each getting the value of the vertex it points to.
        // When given, uv must have four entries, one per vertex.
        for (pmp::Halfedge h : s.halfedges())
            tex[h] = uv[s.to_vertex(h).idx()];
    }
    return jgeom::Mesh(s);
}

class DisplaceOpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_init();
        jutil::vdr_geom_interface_init();
        jutil::vdr_geom_displace_init();
    }
    void TearDown() override
    {
        for (void *m : made_)
            vdr_object_free(m);
    }
    // Builds a matrix and copies the cells in as one block of bytes, so T has to be the C++ type
    // of the named matrix type and cells must not hold more than the matrix does. dims starts with
    // the column count. The fixture frees the result.
    template <typename T> void *matrix(const char *type, long planes, std::vector<long> dims, const std::vector<T> &cells)
    {
        t_vdr_matrix_info info;
        vdr_matrix_info_default(&info);
        info.type = gensym(type);
        info.planecount = planes;
        info.dimcount = long(dims.size());
        for (size_t i = 0; i < dims.size(); ++i)
            info.dim[i] = dims[i];
        void *m = vdr_object_new(gensym("vdr_matrix"), &info);
        made_.push_back(m);
        void *data = nullptr;
        vdr_object_method(m, _vdr_sym_getdata, &data);
        // A shape with no cells may give no data pointer, and an empty vector has nothing to copy;
        // either one skips the copy.
        if (data && !cells.empty())
            std::memcpy(data, cells.data(), cells.size() * sizeof(T));
        return m;
    }
    std::vector<void *> made_;
};

TEST_F(DisplaceOpTest, a_red_char_pixel_moves_every_vertex_by_the_weighted_height)
{
    jgeom::Mesh m = quad();
    // The first plane, 255, reads as 1 and carries a weight of 0.2989. Less the default mid of 0.5
    // that makes -0.2011 along the upward normal, so the mesh sinks.
    void *field = matrix<unsigned char>("char", 4, {1, 1}, {255, 0, 0, 0});
    ASSERT_TRUE(jutil::displaceByMatrix(m, field, jutil::DisplaceAttr{}));
    for (pmp::Vertex v : m.pmpMesh().vertices())
        EXPECT_NEAR(m.pmpMesh().position(v)[1], -0.2011f, 1e-5) << v.idx();
}

TEST_F(DisplaceOpTest, nearest_reads_rows_from_the_top)
{
    // Row 0: 10 20; row 1: 30 40. v = 1 is row 0.
    void *field = matrix<float>("float32", 1, {2, 2}, {10, 20, 30, 40});
    jutil::DisplaceAttr a;
    // With mid at 0 the height read is the distance moved, so the results below are plain cell
    // values.
    a.mid = 0;
    // Vertex 0 looks up (0.1, 0.9), left column and top row, which holds 10. Vertex 1 looks up
    // (0.9, 0.1), right column and bottom row, which holds 40.
    jgeom::Mesh m = quad({{0.1f, 0.9f}, {0.9f, 0.1f}, {0.1f, 0.9f}, {0.9f, 0.1f}});
    // Stored normals are used as they are: straight up here.
    auto n = m.pmpMesh().add_vertex_property<pmp::Normal>("v:normal", pmp::Normal(0, 1, 0));
    (void)n;
    ASSERT_TRUE(jutil::displaceByMatrix(m, field, a));
    EXPECT_FLOAT_EQ(m.pmpMesh().position(pmp::Vertex(0))[1], 10.0f);
    EXPECT_FLOAT_EQ(m.pmpMesh().position(pmp::Vertex(1))[1], 40.0f);

    // By position: x across the columns, z up the rows turned over.
    jutil::DisplaceAttr byPos = a;
    byPos.tex_coord_mode = gensym("position");
    // All corners share one texture coordinate, which would give 10 everywhere. Four different
    // heights can come from the positions alone.
    jgeom::Mesh p = quad({{0.1f, 0.9f}, {0.1f, 0.9f}, {0.1f, 0.9f}, {0.1f, 0.9f}});
    p.pmpMesh().add_vertex_property<pmp::Normal>("v:normal", pmp::Normal(0, 1, 0));
    ASSERT_TRUE(jutil::displaceByMatrix(p, field, byPos));
    // z = 0 reads the bottom row, giving 30 at x = 0 and 40 at x = 1; z = 1 reads the top row,
    // giving 20 at x = 1 and 10 at x = 0.
    const float want[4] = {30, 40, 20, 10}; // (0,0) (1,0) (1,1) (0,1) in (x, z)
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(p.pmpMesh().position(pmp::Vertex(k))[1], want[k]) << k;
}

TEST_F(DisplaceOpTest, a_flat_mesh_and_bilinear_sampling)
{
    // The mesh has no extent in y; along x a 1-D ramp 0 → 1 in two cells.
    void *ramp = matrix<float>("float32", 1, {2}, {0, 1});
    jutil::DisplaceAttr a;
    a.sampler = gensym("bilinear");
    a.mid = 0;
    // Made without texture coordinates, so the lookup falls back to positions although the mode
    // was left at its default. The division by the mesh's zero height must not spoil the result.
    jgeom::Mesh m = quad();
    m.pmpMesh().add_vertex_property<pmp::Normal>("v:normal", pmp::Normal(0, 1, 0));
    ASSERT_TRUE(jutil::displaceByMatrix(m, ramp, a));
    // The two ends of the mesh read the end cells unblended: 0 at x = 0 and 1 at x = 1.
    EXPECT_FLOAT_EQ(m.pmpMesh().position(pmp::Vertex(0))[1], 0.0f);
    EXPECT_FLOAT_EQ(m.pmpMesh().position(pmp::Vertex(1))[1], 1.0f);

    // A one-plane field of 0.5 with the default mid leaves the mesh alone.
    jgeom::Mesh still = quad();
    ASSERT_TRUE(jutil::displaceByMatrix(still, matrix<float>("float32", 1, {1}, {0.5f}), jutil::DisplaceAttr{}));
    for (pmp::Vertex v : still.pmpMesh().vertices())
        EXPECT_FLOAT_EQ(still.pmpMesh().position(v)[1], 0.0f);
}

TEST_F(DisplaceOpTest, refusals_leave_the_mesh_untouched)
{
    // Each matrix breaks one rule: three dimensions, a float64 type, two planes, and no cells at
    // all.
    struct {
        void *m;
        const char *message;
    } rows[] = {
        {matrix<float>("float32", 1, {1, 1, 1}, {1}), "Height field matrix must be one or two dimensional"},
        {matrix<double>("float64", 1, {1}, {1}), "Height field matrix must be of type float32 or char"},
        {matrix<float>("float32", 2, {1}, {1, 1}), "Height field matrix must have 1, 3 or 4 planes"},
        {matrix<float>("float32", 1, {0}, {}), "Height field matrix has no data"},
    };
    for (const auto &r : rows) {
        if (!r.m)
            continue; // the matrix engine refused the shape itself
        jgeom::Mesh m = quad();
        auto res = jutil::displaceByMatrix(m, r.m, jutil::DisplaceAttr{});
        ASSERT_FALSE(res) << r.message;
        EXPECT_EQ(res.error().message, r.message);
        // Vertex normals must not have been added either, so the matrix has to be checked before
        // the mesh is prepared.
        EXPECT_FALSE(m.pmpMesh().has_vertex_property("v:normal")) << r.message;
    }
}

TEST_F(DisplaceOpTest, nothing_at_the_second_inlet_changes_nothing)
{
    t_symbol *s = gensym("vdr_geom_displace");
    // Kept out of made_ and freed at the end of the test.
    void *x = vdr_object_new(s, s, nullptr, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(jutil::geomInterfaceOf(x)->inlet_count, 2);
    // The argument is the inlet index counted from 0, so 1 asks about the second inlet.
    EXPECT_STREQ(static_cast<const char *>(vdr_object_method(x, gensym("getinletassist"), reinterpret_cast<void *>(1))),
                 "Height field matrix (1, 3 or 4 plane)");
    VdrGeom g(nullptr);
    g.setMesh(quad());
    auto *w = static_cast<jutil::VdrObjectWrapper<jutil::GeomDisplace, jutil::DisplaceAttr> *>(x);
    EXPECT_TRUE(w->op->compute(g));
    // Compute succeeds with no matrix and must not even leave normals behind.
    EXPECT_FALSE(g.tryGetMesh()->pmpMesh().has_vertex_property("v:normal"));
    vdr_object_free(x);
}

} // namespace
