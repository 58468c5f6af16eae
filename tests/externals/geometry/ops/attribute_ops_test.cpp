// The attribute operators on values made in the test: which normals each
// normgen setting leaves, prop keeping existing values, the three texture
// mappings and their refusal, the plane normal's guard, the transform of
// xform's node on surfaces and points, and thru.
#include "externals/geometry/ops/attribute_ops.h"

#include "externals/geometry/interface/geom_interface.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using jutil::VdrGeom;

// Unit square in the z = 0 plane, cut along the diagonal from a to c. Both triangles run
// counterclockwise seen from +z, so the face normals point to (0, 0, 1) and each face has an area
// of 0.5. Later checks rest on this winding and on face 0 being a, b, c.
jgeom::Mesh quad()
{
    pmp::SurfaceMesh s;
    const auto a = s.add_vertex({0, 0, 0}), b = s.add_vertex({1, 0, 0}), c = s.add_vertex({1, 1, 0}),
               d = s.add_vertex({0, 1, 0});
    s.add_triangle(a, b, c);
    s.add_triangle(a, c, d);
    return jgeom::Mesh(s);
}

// A borrowed view of an operator: the fixture's objects_ list owns x, so a Made must not be used
// after TearDown and must not free x.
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
        // Once a process, as the bundle does: a repeated run would attach
        // the classes' interfaces again.
        static const bool registered = [] {
            vidra_init();
            jutil::vdr_geom_interface_init();
            jutil::vdr_geom_normgen_init();
            jutil::vdr_geom_prop_init();
            jutil::vdr_geom_texgen_init();
            jutil::vdr_geom_xform_init();
            jutil::vdr_geom_thru_init();
            return true;
        }();
        (void)registered;
    }
    // Runs after a test has stopped at a failed ASSERT too, so objects made through make() are
    // released on that path as well.
    void TearDown() override
    {
        for (void *o : objects_)
            vdr_object_free(o);
    }
    // The cast is unchecked: Op and Attr must be the pair the class named by cls was registered
    // with, or op() and attrs() read the wrong memory. The new object goes into objects_ before it
    // is handed out, so a test must not free it itself.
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
    // Each row names the one kind of normal that should be left. With crease_angle the number
    // decides: 0.5 gives face normals, 180 vertex normals, and 45, between the two, normals per
    // halfedge. "face" and "vertex" ignore that same 45, and the unknown "other" ends like the
    // halfedge case instead of failing.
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
        // All three normal properties exist before compute, so the checks below cover the removal
        // of the two unwanted kinds as well as the presence of the wanted one.
        s.add_face_property<pmp::Normal>("f:normal");
        s.add_vertex_property<pmp::Normal>("v:normal");
        s.add_halfedge_property<pmp::Normal>("h:normal");
        VdrGeom g(nullptr);
        g.setMesh(mesh);
        n.attrs().type = gensym(r.type);
        n.attrs().crease_angle = r.angle;
        // The attributes were written straight into the struct and not through their setters, so
        // the test calls cacheAttrState itself before compute.
        n.op().cacheAttrState();
        ASSERT_TRUE(n.op().compute(g));
        const pmp::SurfaceMesh &out = g.tryGetMesh()->pmpMesh();
        const std::string what = std::string(r.type) + " " + std::to_string(r.angle);
        EXPECT_EQ(out.has_face_property("f:normal"), r.f) << what;
        EXPECT_EQ(out.has_vertex_property("v:normal"), r.v) << what;
        EXPECT_EQ(out.has_halfedge_property("h:normal"), r.h) << what;
        if (r.f) {
            auto fn = out.get_face_property<pmp::Normal>("f:normal");
            // Face 0 has the edges (1, 0, 0) and (1, 1, 0) from its first corner; their cross
            // product is (0, 0, 1), hence 1 in z. It also shows that the values were filled in and
            // not just the property added.
            EXPECT_FLOAT_EQ(fn[pmp::Face(0)][2], 1.0f) << what;
        }
    }
    // No faces: nothing changes.
    pmp::SurfaceMesh lone;
    // The operator still carries the last row, "other" at 90, which leaves halfedge normals on a
    // mesh with faces. That is why the missing "h:normal" below says something about the empty
    // case.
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
    // The reference is kept across the later computes, so the checks through s rely on compute
    // working on the mesh g already holds.
    pmp::SurfaceMesh &s = g.tryGetMesh()->pmpMesh();
    auto c = s.get_face_property<pmp::Point>("f:centroid");
    ASSERT_TRUE(c);
    // Face 0 has x values 0, 1 and 1, so its centroid lies at 2/3.
    EXPECT_NEAR(c[pmp::Face(0)][0], 2.0f / 3, 1e-6);
    // (9, 9, 9) is a marker no computation on this square would give. If the second compute worked
    // the centroid out again, x would be back at 2/3.
    c[pmp::Face(0)] = pmp::Point(9, 9, 9);
    ASSERT_TRUE(p.op().compute(g));
    EXPECT_FLOAT_EQ(s.get_face_property<pmp::Point>("f:centroid")[pmp::Face(0)][0], 9.0f);

    p.attrs().prop = gensym("area");
    p.op().cacheAttrState();
    ASSERT_TRUE(p.op().compute(g));
    // Face 1 is a, c, d, half of the unit square.
    EXPECT_FLOAT_EQ(s.get_face_property<float>("f:area")[pmp::Face(1)], 0.5f);

    // Another name still ends in success here, whereas texgen answers an unknown type with an
    // error.
    p.attrs().prop = gensym("volume");
    p.op().cacheAttrState();
    EXPECT_TRUE(p.op().compute(g));
}

TEST_F(AttributeOpsTest, texgen_mappings)
{
    auto t = make<jutil::GeomTexGen, jutil::TexGenAttr>("vdr_geom_texgen");
    // Runs one mapping on a mesh of its own and returns the position and texture coordinate of
    // each face corner. A halfedge's coordinate belongs to the vertex it points to, so both are
    // looked up from the same h. The success check is an EXPECT because ASSERT macros need a
    // function returning void.
    auto coordsOf = [&](const char *type, jgeom::Mesh mesh) {
        t.attrs().type = gensym(type);
        t.op().cacheAttrState();
        VdrGeom g(nullptr);
        g.setMesh(mesh);
        EXPECT_TRUE(t.op().compute(g)) << type;
        // A copy of the mesh, and the pairs in out are values too, so nothing returned refers to
        // g, which dies with this call.
        const pmp::SurfaceMesh s = g.tryGetMesh()->pmpMesh();
        auto tex = s.get_halfedge_property<pmp::TexCoord>("h:tex");
        std::vector<std::pair<pmp::Point, pmp::TexCoord>> out;
        for (pmp::Face f : s.faces())
            for (pmp::Halfedge h : s.halfedges(f))
                out.emplace_back(s.position(s.to_vertex(h)), tex[h]);
        return out;
    };
    for (auto &[p, uv] : coordsOf("planar", quad())) {
        // Positions from -1 to 1 map onto 0 to 1: x = 0 gives 0.5 and x = 1 gives 1. The loop's
        // references stay valid because the range-for keeps the returned vector alive.
        EXPECT_FLOAT_EQ(uv[0], p[0] * 0.5f + 0.5f);
        EXPECT_FLOAT_EQ(uv[1], p[1] * 0.5f + 0.5f);
    }

    // Triplanar on a face facing y: (x, 1.5 − z).
    pmp::SurfaceMesh floor;
    // The order a, b, c matters: (0, 0, 1) × (1, 0, 0) is (0, 1, 0), so the face looks along +y.
    // Another facing could select a different projection.
    const auto a = floor.add_vertex({0, 0, 0}), b = floor.add_vertex({0, 0, 1}), c = floor.add_vertex({1, 0, 0});
    floor.add_triangle(a, b, c);
    for (auto &[p, uv] : coordsOf("triplanar", jgeom::Mesh(floor))) {
        EXPECT_FLOAT_EQ(uv[0], p[0] * 0.5f + 0.5f);
        // v runs against z: z = 0 gives 1.5 and z = 1 gives 1, so the values here lie outside 0 to
        // 1.
        EXPECT_FLOAT_EQ(uv[1], 1.5f - p[2] * 0.5f);
    }

    // Spherical from stored vertex normals, with the seam repaired.
    pmp::SurfaceMesh seam;
    // The corners sit on both sides of z = 0 at negative x, where atan2 jumps between -π and π.
    // With the normals stored below, s0 and s2 get a raw u of about 0.984 and s1 about 0.016;
    // unrepaired, the triangle would stretch across nearly the whole texture.
    const auto s0 = seam.add_vertex({-1, 0, -0.1f}), s1 = seam.add_vertex({-1, 0, 0.1f}), s2 = seam.add_vertex({-1, 1, 0});
    seam.add_triangle(s0, s1, s2);
    auto vn = seam.add_vertex_property<pmp::Normal>("v:normal");
    vn[s0] = pmp::Normal(-0.995f, 0, -0.0995f);
    vn[s1] = pmp::Normal(-0.995f, 0, 0.0995f);
    vn[s2] = pmp::Normal(-0.995f, 0, -0.0995f);
    for (auto &[p, uv] : coordsOf("spherical", jgeom::Mesh(seam))) {
        // The sign of z picks the normal stored for that corner; s2, at z = 0, falls on the
        // negative side, as its stored normal does. The corner with positive z then has to come
        // out one higher, about 1.016, next to the 0.984 of the other two.
        const float raw = float(std::atan2(p[2] > 0 ? 0.0995 : -0.0995, -0.995) * -0.1591 + 0.5);
        if (p[2] > 0)
            EXPECT_NEAR(uv[0], raw + 1.0f, 1e-6) << "wrapped corner";
        else
            EXPECT_NEAR(uv[0], raw, 1e-6);
        // All three stored normals have y = 0, which lands in the middle of the v range, even for
        // s2 at height 1. Positions therefore play no part.
        EXPECT_NEAR(uv[1], 0.5f, 1e-6);
    }

    zov_test::console_capture console;
    t.attrs().type = gensym("cubic");
    t.op().cacheAttrState();
    VdrGeom g(nullptr);
    g.setMesh(quad());
    auto r = t.op().compute(g);
    // An ASSERT, because the message may be read only from a result that holds an error.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Unknown texgen type 'cubic'");
    // The refusal has to come before any coordinates are attached to the mesh.
    EXPECT_FALSE(g.tryGetMesh()->pmpMesh().has_halfedge_property("h:tex"));
}

TEST_F(AttributeOpsTest, plane_normal_is_normalised_and_a_zero_one_faces_z)
{
    auto t = make<jutil::GeomTexGen, jutil::TexGenAttr>("vdr_geom_texgen");
    // The second row passes just two values: 3 and 4 have length 5, giving 0.6 and 0.8 with z at
    // 0. The last row has length 0, where a division would give NaN, and must yield (0, 0, 1).
    struct {
        std::vector<double> in;
        float want[3];
    } rows[] = {{{0, 2, 0}, {0, 1, 0}}, {{3, 4}, {0.6f, 0.8f, 0}}, {{0, 0, 0}, {0, 0, 1}}};
    for (const auto &r : rows) {
        std::vector<t_atom> a(r.in.size());
        for (size_t i = 0; i < a.size(); ++i)
            atom_setfloat(&a[i], r.in[i]);
        // Goes through the attribute setter, since normalized is checked right afterwards with no
        // other call between: it must be up to date as soon as the set returns.
        object_attr_setvalueof(t.x, gensym("planenorm"), long(a.size()), a.data());
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(t.attrs().normalized[i], r.want[i]) << i;
    }
}

// Sets three floats through the attribute system instead of writing a struct, so setters and their
// side effects run. x may be the operator or its node.
void set3(void *x, const char *name, const float v[3])
{
    t_atom av[3];
    for (int i = 0; i < 3; ++i)
        atom_setfloat(av + i, v[i]);
    object_attr_setvalueof(x, gensym(name), 3, av);
}

using XformMade = Made<jutil::GeomXform, jutil::GeomXformAttr>;

TEST_F(AttributeOpsTest, xform_moves_positions_and_points_by_translate_rz_ry_rx_scale)
{
    auto x = make<jutil::GeomXform, jutil::GeomXformAttr>("vdr_geom_xform");
    ASSERT_NE(x.attrs().node, nullptr);
    // Expected points worked by hand: scale, then x, y, z turns, then move.
    const struct {
        // Rows with one order of steps would differ under another. In the fourth, (1, 0, 0) scales
        // to (2, 0, 0), turns to (0, 2, 0) and moves to (1, 4, 3); turning first would end at (1,
        // 3, 3). In the fifth, turning about z before x would give (-1, 0, 0) instead of (0, 0,
        // 1).
        float position[3], rotatexyz[3], scale[3];
        pmp::Point in, want;
    } rows[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
        {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 2, 3}},
        {{0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
        {{1, 2, 3}, {0, 0, 90}, {2, 1, 1}, {1, 0, 0}, {1, 4, 3}},   // scaled before turned, turned before moved
        {{0, 0, 0}, {90, 0, 90}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}},  // x before z
        {{0, 0, 0}, {90, 90, 0}, {1, 1, 1}, {0, 1, 0}, {1, 0, 0}},  // x before y
        {{0, 0, 0}, {0, 90, 90}, {1, 1, 1}, {1, 0, 0}, {0, 0, -1}}, // y before z
    };
    for (const auto &r : rows) {
        // Set on the operator: the node answers as its interface.
        set3(x.x, "position", r.position);
        // One operator serves all rows, so position, rotation and scale are all set again each
        // time; otherwise a value from the row before would leak in.
        set3(x.x, "rotatexyz", r.rotatexyz);
        set3(x.x, "scale", r.scale);
        x.op().cacheAttrState();
        const std::string what = "rotation " + std::to_string(r.rotatexyz[0]) + " " +
                                 std::to_string(r.rotatexyz[1]) + " " + std::to_string(r.rotatexyz[2]);

        pmp::SurfaceMesh s;
        // b and c just complete a triangle; a carries the row's input and is the vertex compared.
        const auto a = s.add_vertex(r.in), b = s.add_vertex({5, 0, 0}), c = s.add_vertex({0, 5, 0});
        s.add_triangle(a, b, c);
        auto vn = s.add_vertex_property<pmp::Normal>("v:normal");
        auto fn = s.add_face_property<pmp::Normal>("f:normal");
        // Neither stored normal is the true normal of the triangle, so recomputing them would
        // show. Turning them would show as well: 90 degrees about z takes (0, 1, 0) to (-1, 0, 0).
        // Since they should pass through untouched, the checks below compare exactly.
        vn[a] = pmp::Normal(0.6f, 0, 0.8f);
        fn[pmp::Face(0)] = pmp::Normal(0, 1, 0);
        VdrGeom g(nullptr);
        g.setMesh(jgeom::Mesh(s));
        ASSERT_TRUE(x.op().compute(g)) << what;
        const pmp::SurfaceMesh &out = g.tryGetMesh()->pmpMesh();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out.position(a)[i], r.want[i], 1e-5) << what << " mesh " << i;
        const pmp::Normal keptV = out.get_vertex_property<pmp::Normal>("v:normal")[a];
        const pmp::Normal keptF = out.get_face_property<pmp::Normal>("f:normal")[pmp::Face(0)];
        EXPECT_EQ(keptV[0], 0.6f) << what;
        EXPECT_EQ(keptV[2], 0.8f) << what;
        EXPECT_EQ(keptF[1], 1.0f) << what;

        // The second point is the origin, which scaling and turning leave in place, so it must
        // land exactly on the row's position. That tests the move apart from the rest.
        const jc::Vec3 pts[2] = {jc::Vec3(r.in[0], r.in[1], r.in[2]), jc::Vec3(0, 0, 0)};
        VdrGeom p(nullptr);
        p.setPoints(jutil::GeomPoints::fromPoints(pts));
        ASSERT_TRUE(x.op().compute(p)) << what;
        auto [moved, n] = p.tryGetPoints()->data();
        ASSERT_EQ(n, 2);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(moved[0][i], r.want[i], 1e-5) << what << " point " << i;
            EXPECT_NEAR(moved[1][i], r.position[i], 1e-5) << what << " origin " << i;
        }
    }
}

TEST_F(AttributeOpsTest, xform_answers_its_nodes_messages_and_a_node_change_marks_it_dirty)
{
    auto x = make<jutil::GeomXform, jutil::GeomXformAttr>("vdr_geom_xform");
    void *node = x.attrs().node;
    ASSERT_NE(node, nullptr);
    // Messages and attributes the operator lacks resolve to the node: one method and one attribute
    // are tried here.
    EXPECT_EQ(vdr_object_target(x.x, gensym("update_node")), node);
    EXPECT_EQ(vdr_object_target(x.x, gensym("worldtransform")), node);
    // Both know `name`: the operator interface, attached first, keeps it.
    t_symbol *name = vdr_attr_getsym(x.x, gensym("name"));
    EXPECT_EQ(vdr_object_findregistered(name), x.x);
    EXPECT_NE(name, vdr_attr_getsym(node, gensym("name")));
    // The set of accepted kinds is a bit mask returned as a pointer value: 3 is 1 + 2, so asking
    // for 2 succeeds and asking for 8 gives null.
    EXPECT_EQ(vdr_object_method(x.x, gensym("accepted_kinds")), reinterpret_cast<void *>(3));
    EXPECT_EQ(vdr_object_method(x.x, gensym("accepts"), reinterpret_cast<void *>(8)), nullptr);
    EXPECT_NE(vdr_object_method(x.x, gensym("accepts"), reinterpret_cast<void *>(2)), nullptr);

    // "update_node" sent to the operator brings the node's transform up to date.
    const float at[3] = {4, 5, 6};
    set3(x.x, "position", at);
    vdr_object_method(x.x, gensym("update_node"));
    float m[16] = {};
    // Elements 12 to 14 of the 16 hold the translation, as the checks below read them. The value
    // is fetched after update_node, which carries the new position into the matrix.
    ASSERT_EQ(object_attr_getfloat_array(x.x, gensym("worldtransform"), 16, m), 16);
    EXPECT_EQ(m[12], 4.0f);
    EXPECT_EQ(m[13], 5.0f);
    EXPECT_EQ(m[14], 6.0f);

    // Sets of the node, through the operator or on the node itself, mark
    // the operator dirty; the node's own changes of state do not.
    jutil::GeomInterface *i = jutil::geomInterfaceOf(x.x);
    ASSERT_NE(i, nullptr);
    const float one[3] = {1, 1, 1};
    for (void *target : {static_cast<void *>(x.x), node}) {
        for (const char *attr : {"position", "rotatexyz", "scale"}) {
            // Cleared before each set, so all six sets have to raise the flag themselves. The
            // second target repeats the values the first one stored, which means setting an
            // unchanged value counts too.
            i->st->dirty = false;
            set3(target, attr, one);
            EXPECT_TRUE(i->st->dirty.load()) << attr << (target == node ? " on the node" : "");
        }
    }
    i->st->dirty = false;
    // Sent after the node's attributes have changed, so there is a transform to bring up to date;
    // doing that must leave the flag down.
    vdr_object_method(x.x, gensym("update_node"));
    EXPECT_FALSE(i->st->dirty.load());
}

TEST_F(AttributeOpsTest, xform_frees_its_node_with_it)
{
    t_symbol *cls = gensym("vdr_geom_xform");
    // Made without make() because the test frees the object itself; listed in objects_, it would
    // be freed a second time in TearDown.
    auto *x = static_cast<jutil::VdrObjectWrapper<jutil::GeomXform, jutil::GeomXformAttr> *>(
        vdr_object_new(cls, cls, nullptr, nullptr));
    ASSERT_NE(x, nullptr);
    // The symbol is fetched before the free, as x and its attributes can't be read afterwards. The
    // lookup on the next line proves that the name was registered, which gives the null result at
    // the end its meaning.
    t_symbol *nodeName = vdr_attr_getsym(x->attrs.node, gensym("name"));
    EXPECT_EQ(vdr_object_findregistered(nodeName), x->attrs.node);
    vdr_object_free(x);
    EXPECT_EQ(vdr_object_findregistered(nodeName), nullptr);
}

TEST_F(AttributeOpsTest, thru_accepts_every_kind_and_has_no_compute)
{
    auto t = make<jutil::GeomThru, jutil::NoGeomOpAttrs>("vdr_geom_thru");
    // The mask 11 is 1 + 2 + 8.
    EXPECT_EQ(vdr_object_method(t.x, gensym("accepted_kinds")), reinterpret_cast<void *>(11));
    auto *g = static_cast<jutil::GeomObject *>(vdr_object_new(gensym("vdr_geometry")));
    objects_.push_back(g);
    g->op->setMesh(quad());
    // The message is sent with the geometry's registered name, in the usual way of addressing it,
    // and must have no effect on that geometry.
    vdr_object_method(t.x, gensym("compute"), g->attrs.name);
    EXPECT_EQ(g->op->tryGetMesh()->pmpMesh().n_faces(), 2u);
    // Comparing the property lists with those of a fresh quad catches an attribute added to the
    // mesh even when the faces are unchanged.
    EXPECT_EQ(g->op->tryGetMesh()->pmpMesh().vertex_properties(), quad().pmpMesh().vertex_properties());
}

} // namespace
