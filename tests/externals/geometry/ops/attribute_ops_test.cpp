// The attribute operators on values made in the test: which normals each
// normgen setting leaves, prop keeping existing values, the three texture
// mappings and their refusal, the plane normal's guard, and thru.
#include "externals/geometry/ops/attribute_ops.h"

#include "externals/geometry/interface/geom_interface.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using jutil::VdrGeom;

jgeom::Mesh quad()
{
    pmp::SurfaceMesh s;
    const auto a = s.add_vertex({0, 0, 0}), b = s.add_vertex({1, 0, 0}), c = s.add_vertex({1, 1, 0}),
               d = s.add_vertex({0, 1, 0});
    s.add_triangle(a, b, c);
    s.add_triangle(a, c, d);
    return jgeom::Mesh(s);
}

template <typename Op, typename Attr> struct Made {
    jutil::VdrObjectWrapper<Op, Attr> *x;
    Op &op() { return *x->op; }
    Attr &attrs() { return x->attrs; }
};

class AttributeOpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_init();
        jutil::vdr_geom_interface_init();
        jutil::vdr_geom_normgen_init();
        jutil::vdr_geom_prop_init();
        jutil::vdr_geom_texgen_init();
        jutil::vdr_geom_thru_init();
    }
    void TearDown() override
    {
        for (void *o : objects_)
            vdr_object_free(o);
    }
    template <typename Op, typename Attr> Made<Op, Attr> make(const char *cls)
    {
        t_symbol *s = gensym(cls);
        objects_.push_back(vdr_object_new(s, s, nullptr, nullptr));
        return {static_cast<jutil::VdrObjectWrapper<Op, Attr> *>(objects_.back())};
    }
    std::vector<void *> objects_;
};

TEST_F(AttributeOpsTest, normgen_keeps_only_the_normals_its_setting_asks_for)
{
    auto n = make<jutil::NormGen, jutil::NormGenAttr>("vdr_geom_normgen");
    EXPECT_EQ(n.attrs().type, gensym("crease_angle"));
    EXPECT_FLOAT_EQ(n.attrs().crease_angle, 45.0f);
    struct {
        const char *type;
        float angle;
        bool f, v, h;
    } rows[] = {
        {"crease_angle", 0.5f, true, false, false}, {"crease_angle", 180.0f, false, true, false},
        {"crease_angle", 45.0f, false, false, true}, {"face", 45.0f, true, false, false},
        {"vertex", 45.0f, false, true, false},       {"other", 90.0f, false, false, true},
    };
    for (const auto &r : rows) {
        jgeom::Mesh mesh = quad();
        pmp::SurfaceMesh &s = mesh.pmpMesh();
        s.add_face_property<pmp::Normal>("f:normal");
        s.add_vertex_property<pmp::Normal>("v:normal");
        s.add_halfedge_property<pmp::Normal>("h:normal");
        VdrGeom g(nullptr);
        g.setMesh(mesh);
        n.attrs().type = gensym(r.type);
        n.attrs().crease_angle = r.angle;
        n.op().cacheAttrState();
        ASSERT_TRUE(n.op().compute(g));
        const pmp::SurfaceMesh &out = g.tryGetMesh()->pmpMesh();
        const std::string what = std::string(r.type) + " " + std::to_string(r.angle);
        EXPECT_EQ(out.has_face_property("f:normal"), r.f) << what;
        EXPECT_EQ(out.has_vertex_property("v:normal"), r.v) << what;
        EXPECT_EQ(out.has_halfedge_property("h:normal"), r.h) << what;
        if (r.f) {
            auto fn = out.get_face_property<pmp::Normal>("f:normal");
            EXPECT_FLOAT_EQ(fn[pmp::Face(0)][2], 1.0f) << what;
        }
    }
    // No faces: nothing changes.
    pmp::SurfaceMesh lone;
    lone.add_vertex({0, 0, 0});
    VdrGeom g(nullptr);
    g.setMesh(jgeom::Mesh(lone));
    EXPECT_TRUE(n.op().compute(g));
    EXPECT_FALSE(g.tryGetMesh()->pmpMesh().has_halfedge_property("h:normal"));
}

TEST_F(AttributeOpsTest, prop_adds_centroids_and_areas_but_keeps_existing_ones)
{
    auto p = make<jutil::GeomProp, jutil::PropAttr>("vdr_geom_prop");
    VdrGeom g(nullptr);
    g.setMesh(quad());
    p.attrs().prop = gensym("centroid");
    p.op().cacheAttrState();
    ASSERT_TRUE(p.op().compute(g));
    pmp::SurfaceMesh &s = g.tryGetMesh()->pmpMesh();
    auto c = s.get_face_property<pmp::Point>("f:centroid");
    ASSERT_TRUE(c);
    EXPECT_NEAR(c[pmp::Face(0)][0], 2.0f / 3, 1e-6);
    c[pmp::Face(0)] = pmp::Point(9, 9, 9);
    ASSERT_TRUE(p.op().compute(g));
    EXPECT_FLOAT_EQ(s.get_face_property<pmp::Point>("f:centroid")[pmp::Face(0)][0], 9.0f);

    p.attrs().prop = gensym("area");
    p.op().cacheAttrState();
    ASSERT_TRUE(p.op().compute(g));
    EXPECT_FLOAT_EQ(s.get_face_property<float>("f:area")[pmp::Face(1)], 0.5f);

    p.attrs().prop = gensym("volume");
    p.op().cacheAttrState();
    EXPECT_TRUE(p.op().compute(g));
}

TEST_F(AttributeOpsTest, texgen_mappings)
{
    auto t = make<jutil::GeomTexGen, jutil::TexGenAttr>("vdr_geom_texgen");
    auto coordsOf = [&](const char *type, jgeom::Mesh mesh) {
        t.attrs().type = gensym(type);
        t.op().cacheAttrState();
        VdrGeom g(nullptr);
        g.setMesh(mesh);
        EXPECT_TRUE(t.op().compute(g)) << type;
        const pmp::SurfaceMesh s = g.tryGetMesh()->pmpMesh();
        auto tex = s.get_halfedge_property<pmp::TexCoord>("h:tex");
        std::vector<std::pair<pmp::Point, pmp::TexCoord>> out;
        for (pmp::Face f : s.faces())
            for (pmp::Halfedge h : s.halfedges(f))
                out.emplace_back(s.position(s.to_vertex(h)), tex[h]);
        return out;
    };
    for (auto &[p, uv] : coordsOf("planar", quad())) {
        EXPECT_FLOAT_EQ(uv[0], p[0] * 0.5f + 0.5f);
        EXPECT_FLOAT_EQ(uv[1], p[1] * 0.5f + 0.5f);
    }

    // Triplanar on a face facing y: (x, 1.5 − z).
    pmp::SurfaceMesh floor;
    const auto a = floor.add_vertex({0, 0, 0}), b = floor.add_vertex({0, 0, 1}), c = floor.add_vertex({1, 0, 0});
    floor.add_triangle(a, b, c);
    for (auto &[p, uv] : coordsOf("triplanar", jgeom::Mesh(floor))) {
        EXPECT_FLOAT_EQ(uv[0], p[0] * 0.5f + 0.5f);
        EXPECT_FLOAT_EQ(uv[1], 1.5f - p[2] * 0.5f);
    }

    // Spherical from stored vertex normals, with the seam repaired.
    pmp::SurfaceMesh seam;
    const auto s0 = seam.add_vertex({-1, 0, -0.1f}), s1 = seam.add_vertex({-1, 0, 0.1f}), s2 = seam.add_vertex({-1, 1, 0});
    seam.add_triangle(s0, s1, s2);
    auto vn = seam.add_vertex_property<pmp::Normal>("v:normal");
    vn[s0] = pmp::Normal(-0.995f, 0, -0.0995f);
    vn[s1] = pmp::Normal(-0.995f, 0, 0.0995f);
    vn[s2] = pmp::Normal(-0.995f, 0, -0.0995f);
    for (auto &[p, uv] : coordsOf("spherical", jgeom::Mesh(seam))) {
        const float raw = float(std::atan2(p[2] > 0 ? 0.0995 : -0.0995, -0.995) * -0.1591 + 0.5);
        if (p[2] > 0)
            EXPECT_NEAR(uv[0], raw + 1.0f, 1e-6) << "wrapped corner";
        else
            EXPECT_NEAR(uv[0], raw, 1e-6);
        EXPECT_NEAR(uv[1], 0.5f, 1e-6);
    }

    zov_test::console_capture console;
    t.attrs().type = gensym("cubic");
    t.op().cacheAttrState();
    VdrGeom g(nullptr);
    g.setMesh(quad());
    auto r = t.op().compute(g);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Unknown texgen type 'cubic'");
    EXPECT_FALSE(g.tryGetMesh()->pmpMesh().has_halfedge_property("h:tex"));
}

TEST_F(AttributeOpsTest, plane_normal_is_normalised_and_a_zero_one_faces_z)
{
    auto t = make<jutil::GeomTexGen, jutil::TexGenAttr>("vdr_geom_texgen");
    struct {
        std::vector<double> in;
        float want[3];
    } rows[] = {{{0, 2, 0}, {0, 1, 0}}, {{3, 4}, {0.6f, 0.8f, 0}}, {{0, 0, 0}, {0, 0, 1}}};
    for (const auto &r : rows) {
        std::vector<t_atom> a(r.in.size());
        for (size_t i = 0; i < a.size(); ++i)
            atom_setfloat(&a[i], r.in[i]);
        object_attr_setvalueof(t.x, gensym("planenorm"), long(a.size()), a.data());
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(t.attrs().normalized[i], r.want[i]) << i;
    }
}

TEST_F(AttributeOpsTest, thru_accepts_every_kind_and_has_no_compute)
{
    auto t = make<jutil::GeomThru, jutil::NoGeomOpAttrs>("vdr_geom_thru");
    EXPECT_EQ(vdr_object_method(t.x, gensym("accepted_kinds")), reinterpret_cast<void *>(11));
    auto *g = static_cast<jutil::GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
    objects_.push_back(g);
    g->op->setMesh(quad());
    vdr_object_method(t.x, gensym("compute"), g->attrs.name);
    EXPECT_EQ(g->op->tryGetMesh()->pmpMesh().n_faces(), 2u);
    EXPECT_EQ(g->op->tryGetMesh()->pmpMesh().vertex_properties(), quad().pmpMesh().vertex_properties());
}

} // namespace
