// Distribute, crop and close on meshes made in the test: point counts and
// seeding, the unknown mode, the crop box in both coordinate modes and
// both crop modes, and holes filled smallest first.
#include "externals/geometry/ops/edit_ops.h"

#include "externals/geometry/interface/geom_interface.h"

#include "support/attr_values.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using jutil::VdrGeom;

// w × h quads from (x0, y0), one unit each; faces listed in skip are left out.
jgeom::Mesh grid(int w, int h, float x0 = 0, float y0 = 0, std::set<int> skip = {})
{
    pmp::SurfaceMesh s;
    // z is 0.5 throughout, inside the unit cube's range, so the absolute crops below are decided
    // by x and y.
    for (int j = 0; j <= h; ++j)
        for (int i = 0; i <= w; ++i)
            s.add_vertex({x0 + float(i), y0 + float(j), 0.5f});
    // Vertices are stored row by row with w + 1 to a row: in a grid 3 wide, (2, 1) is vertex 1 * 4
    // + 2 = 6. skip counts cells in the same manner, but with w to a row.
    const auto at = [&](int i, int j) { return pmp::Vertex(pmp::IndexType(j * (w + 1) + i)); };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (!skip.count(j * w + i))
                s.add_quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    return jgeom::Mesh(s);
}

// Returns the edge count of each boundary loop, sorted so that tests don't depend on the order in
// which loops are met. The outer rim counts as a loop too: a 7 × 3 grid has one of 2 * (7 + 3) =
// 20.
std::vector<int> holeSizes(const pmp::SurfaceMesh &m)
{
    std::vector<int> sizes;
    std::set<unsigned> seen;
    for (pmp::Halfedge h : m.halfedges()) {
        // Halfedges with a face are not on a boundary, and those in seen belong to a loop already
        // counted. Without the second check a loop of 4 would be listed four times.
        if (m.face(h).is_valid() || seen.count(h.idx()))
            continue;
        int n = 0;
        pmp::Halfedge x = h;
        do {
            seen.insert(x.idx());
            ++n;
            x = m.next_halfedge(x);
        } while (x != h);
        sizes.push_back(n);
    }
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

class EditOpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_init();
        jutil::vdr_geom_interface_init();
        jutil::vdr_geom_distribute_init();
        jutil::vdr_geom_crop_close_init();
    }
    void TearDown() override
    {
        for (void *o : objects_)
            vdr_object_free(o);
    }
    // The cast to W is unchecked, so W must be the wrapper registered under cls.
    template <typename W> W *make(const char *cls)
    {
        t_symbol *s = gensym(cls);
        objects_.push_back(vdr_object_new(s, s, nullptr, nullptr));
        return static_cast<W *>(objects_.back());
    }
    std::vector<void *> objects_;
};

using DS = jutil::VdrObjectWrapper<jutil::GeomDistribute, jutil::GeomDistributeAttr>;
using CR = jutil::VdrObjectWrapper<jutil::GeomCrop, jutil::CropAttr>;
using CL = jutil::VdrObjectWrapper<jutil::GeomClose, jutil::CloseAttr>;

// Flattens the points to x, y, z in a row so that two runs can be compared with ==. g must already
// hold points, as the pointer is used unchecked.
std::vector<float> pointsOf(VdrGeom &g)
{
    auto [p, n] = g.tryGetPoints()->data();
    std::vector<float> out;
    for (long i = 0; i < n; ++i)
        out.insert(out.end(), {p[i][0], p[i][1], p[i][2]});
    return out;
}

TEST_F(EditOpsTest, distribute_counts_modes_and_seeds)
{
    DS *x = make<DS>("vdr_geom_distribute");
    VdrGeom g(nullptr);
    g.setMesh(grid(3, 2));
    // With the attributes left alone, the mesh is still replaced by points, though by none of
    // them.
    ASSERT_TRUE(x->op->compute(g));
    ASSERT_EQ(g.kind(), jutil::geom_kind::points);
    EXPECT_TRUE(pointsOf(g).empty());

    x->attrs.mode = gensym("centroid");
    x->attrs.count = 100;
    x->op->cacheAttrState();
    g.setMesh(grid(3, 2));
    ASSERT_TRUE(x->op->compute(g));
    // One point per face: 6 faces times 3 floats. The count of 100 has no say in this mode.
    EXPECT_EQ(pointsOf(g).size(), 18u);

    // The same seed before each compute gives the same points on quads.
    x->attrs.mode = gensym("random");
    x->attrs.count = 20;
    x->op->cacheAttrState();
    std::vector<float> runs[3];
    for (int k = 0; k < 3; ++k) {
        // The seed goes through its setter and no cacheAttrState follows, so it takes effect at
        // once. Runs 0 and 1 use 7 and run 2 uses 8. Setting 7 again before run 1 is what restarts
        // the sequence.
        vdr_attr_setlong(x, gensym("seed"), k < 2 ? 7 : 8);
        // The compute before left points in g, so the mesh has to be put back for every run.
        g.setMesh(grid(3, 2));
        ASSERT_TRUE(x->op->compute(g));
        runs[k] = pointsOf(g);
        EXPECT_EQ(runs[k].size(), 60u);
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_NE(runs[0], runs[2]);

    x->attrs.mode = gensym("spiral");
    x->op->cacheAttrState();
    g.setMesh(grid(3, 2));
    auto r = x->op->compute(g);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Unknown distribution mode 'spiral'");
    // Even on failure g no longer holds the mesh but an empty set of points, unlike the twist and
    // texgen refusals, which keep their input.
    ASSERT_EQ(g.kind(), jutil::geom_kind::points);
    EXPECT_TRUE(pointsOf(g).empty());
}

TEST_F(EditOpsTest, crop_by_box)
{
    CR *x = make<CR>("vdr_geom_crop");
    // Runs one crop and returns a copy of the mesh, since g is local. lo goes to min and hi to
    // zez, three values each. All the settings are written on every call, so no crop depends on
    // the one before.
    auto run = [&](jgeom::Mesh mesh, const char *coordmode, const char *mode, std::vector<float> lo, std::vector<float> hi,
                   char invert) {
        std::copy(lo.begin(), lo.end(), x->attrs.min);
        std::copy(hi.begin(), hi.end(), x->attrs.zez);
        x->attrs.coordmode = gensym(coordmode);
        x->attrs.mode = gensym(mode);
        x->attrs.invert = invert;
        x->op->cacheAttrState();
        VdrGeom g(nullptr);
        g.setMesh(mesh);
        EXPECT_TRUE(x->op->compute(g));
        return *g.tryGetMesh();
    };
    // Defaults change nothing.
    EXPECT_EQ(run(grid(4, 4), "relative", "cut", {-1, -1, -1}, {1, 1, 1}, 0).pmpMesh().n_faces(), 16u);
    // In relative coordinates 0 to 1 spans the whole extent of the mesh, so inverting the box
    // leaves nothing. Counting vertices instead of faces also rules out stray ones.
    for (const char *mode : {"cut", "simple"})
        EXPECT_EQ(run(grid(4, 4), "relative", mode, {0, 0, 0}, {1, 1, 1}, 1).pmpMesh().n_vertices(), 0u) << mode;

    // Simple: a 4 × 4 grid from (-2, -2); faces with a corner in the unit cube stay.
    const jgeom::Mesh kept = run(grid(4, 4, -2, -2), "absolute", "simple", {0, 0, 0}, {1, 1, 1}, 0);
    const jgeom::Mesh complement = run(grid(4, 4, -2, -2), "absolute", "simple", {0, 0, 0}, {1, 1, 1}, 1);
    // Together the two crops account for all 16 faces, 9 kept and 7 in the complement.
    EXPECT_EQ(kept.pmpMesh().n_faces() + complement.pmpMesh().n_faces(), 16u);
    // The 3 × 3 cells with a corner in the closed unit square.
    EXPECT_EQ(kept.pmpMesh().n_faces(), 9u);

    // Cut keeps exactly the part inside the cube.
    const jgeom::Mesh cut = run(grid(4, 4, -2, -2), "absolute", "cut", {0, 0, 0}, {1, 1, 1}, 0);
    // Checked first because the loop below would pass on an empty mesh without testing anything.
    ASSERT_GT(cut.pmpMesh().n_faces(), 0u);
    for (pmp::Vertex v : cut.pmpMesh().vertices())
        for (int k = 0; k < 2; ++k) {
            EXPECT_GE(cut.pmpMesh().position(v)[k], -1e-5f);
            EXPECT_LE(cut.pmpMesh().position(v)[k], 1 + 1e-5f);
        }
}

TEST_F(EditOpsTest, close_fills_the_smallest_hole_first)
{
    CL *x = make<CL>("vdr_geom_close");
    EXPECT_EQ(x->attrs.iterations, 1);
    // Holes of 4 (face 8) and 6 (faces 10 and 11) inside a 7 × 3 grid.
    VdrGeom g(nullptr);
    // Cell 8 is column 1 of the middle row, cells 10 and 11 are columns 3 and 4. Cell 9 stays
    // between them and keeps the two holes apart.
    g.setMesh(grid(7, 3, 0, 0, {8, 10, 11}));
    ASSERT_EQ(holeSizes(g.tryGetMesh()->pmpMesh()), (std::vector<int>{4, 6, 20}));
    ASSERT_TRUE(x->op->compute(g));
    // One iteration fills one hole: the loop of 4 is gone and the 6 remains.
    EXPECT_EQ(holeSizes(g.tryGetMesh()->pmpMesh()), (std::vector<int>{6, 20}));

    // Cancelled: success, nothing filled.
    g.tryGetMesh()->pmpMesh().cancel_requested.exchange(true);
    ASSERT_TRUE(x->op->compute(g));
    EXPECT_EQ(holeSizes(g.tryGetMesh()->pmpMesh()), (std::vector<int>{6, 20}));
    g.tryGetMesh()->pmpMesh().cancel_requested.exchange(false);

    // More passes than holes stop when none is left.
    x->attrs.iterations = 10;
    x->op->cacheAttrState();
    ASSERT_TRUE(x->op->compute(g));
    // The rim of 20 is treated as a hole like the others, so enough iterations close it too and no
    // boundary is left.
    EXPECT_TRUE(holeSizes(g.tryGetMesh()->pmpMesh()).empty());
}

TEST_F(EditOpsTest, close_iterations_is_a_list_of_at_most_one_count)
{
    CL *x = make<CL>("vdr_geom_close");
    const struct {
        // With {2} the holes of 4 and 6 go. {1, 9} keeps its first value and drops the second. The
        // empty list comes after a row that stored 1, so it must clear the old value. 0 and -3 are
        // stored unchanged and fill nothing.
        std::vector<long> in, stored;
        std::vector<int> holesLeft;
    } rows[] = {
        {{2}, {2}, {20}},
        {{1, 9}, {1}, {6, 20}},
        {{}, {}, {4, 6, 20}}, // no count, nothing filled
        {{0}, {0}, {4, 6, 20}},
        {{-3}, {-3}, {4, 6, 20}},
    };
    for (const auto &r : rows) {
        const std::string what = std::to_string(r.in.size()) + " values";
        // One atom more than needed, so data() points at real storage even for the empty row; the
        // count passed to the setter is still the true number of values.
        std::vector<t_atom> av(r.in.size() + 1);
        for (size_t i = 0; i < r.in.size(); ++i)
            atom_setlong(&av[i], r.in[i]);
        ASSERT_EQ(object_attr_setvalueof(x, gensym("iterations"), long(r.in.size()), av.data()), ERR_NONE) << what;
        EXPECT_EQ(zov_test::attr_values<long>(x, "iterations"), r.stored) << what;

        x->op->cacheAttrState();
        VdrGeom g(nullptr);
        // A fresh grid for each row, since a filled hole would carry over into the next count.
        g.setMesh(grid(7, 3, 0, 0, {8, 10, 11}));
        ASSERT_TRUE(x->op->compute(g)) << what;
        EXPECT_EQ(holeSizes(g.tryGetMesh()->pmpMesh()), r.holesLeft) << what;
    }
}

} // namespace
