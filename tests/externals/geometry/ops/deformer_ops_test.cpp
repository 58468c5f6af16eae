// The deformer operators against the mesh functions they wrap: the twist
// axes (the custom one made unit, a zero one leaving the mesh alone, an
// unknown one refused), the wave rotation in radians, dimples, normalize.
#include "externals/geometry/ops/deformer_ops.h"

#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/mesh/deformers.h"

#include "support/kernel_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using jutil::VdrGeom;

// A slanted sheet of 5 × 5 vertices and 16 quads. x and y run from -1 to 1 and z rises from 0 to 2
// with i + j, so the last vertex is (1, 1, 2). Extent along all three axes lets a twist about any
// of them move something.
jgeom::Mesh box()
{
    pmp::SurfaceMesh s;
    std::vector<pmp::Vertex> v;
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i)
            v.push_back(s.add_vertex({float(i) * 0.5f - 1, float(j) * 0.5f - 1, float(i + j) * 0.25f}));
    // Vertices were pushed row by row, so (i, j) is found at j * 5 + i.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            s.add_quad(v[j * 5 + i], v[j * 5 + i + 1], v[(j + 1) * 5 + i + 1], v[(j + 1) * 5 + i]);
    return jgeom::Mesh(s);
}

// Compares by vertex index, so both meshes must come from the same construction. The ASSERT on the
// count ends just this helper; the calling test carries on.
void expectSamePositions(const jgeom::Mesh &a, const jgeom::Mesh &b, const std::string &what)
{
    ASSERT_EQ(a.pmpMesh().vertices_size(), b.pmpMesh().vertices_size()) << what;
    for (pmp::Vertex v : a.pmpMesh().vertices())
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(a.pmpMesh().position(v)[k], b.pmpMesh().position(v)[k]) << what << " " << v.idx();
}

class DeformerOpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_init();
        jutil::vdr_geom_interface_init();
        jutil::vdr_geom_deformers_init();
    }
    void TearDown() override
    {
        for (void *o : objects_)
            vdr_object_free(o);
    }
    // W is the whole wrapper type and the cast is unchecked, so it must match the class behind
    // cls. TearDown frees the object.
    template <typename W> W *make(const char *cls)
    {
        t_symbol *s = gensym(cls);
        objects_.push_back(vdr_object_new(s, s, nullptr, nullptr));
        return static_cast<W *>(objects_.back());
    }
    std::vector<void *> objects_;
};

TEST_F(DeformerOpsTest, twist_axes_match_the_mesh_functions)
{
    using TW = jutil::VdrObjectWrapper<jutil::GeomTwist, jutil::GeomTwistAttr>;
    TW *x = make<TW>("vdr_geom_twist");
    EXPECT_EQ(x->attrs.axis, gensym("X"));
    EXPECT_FLOAT_EQ(x->attrs.angle, 360.0f);
    EXPECT_EQ(vdr_object_method(x, gensym("accepted_kinds")), reinterpret_cast<void *>(1));
    // direct is the mesh function expected to give the same result on a fresh box. The custom axis
    // (0, 0, 2) is compared with the unit axis (0, 0, 1), so its length must not change the twist,
    // and (0, 0, 0) is compared with doing nothing at all.
    struct {
        const char *axis;
        float custom[3];
        std::function<void(jgeom::Mesh &)> direct;
    } rows[] = {
        {"X", {0, 1, 0}, [](jgeom::Mesh &m) { jgeom::twistX(m, 90); }},
        {"Y", {0, 1, 0}, [](jgeom::Mesh &m) { jgeom::twistY(m, 90); }},
        {"Z", {0, 1, 0}, [](jgeom::Mesh &m) { jgeom::twistZ(m, 90); }},
        {"custom", {0, 0, 2}, [](jgeom::Mesh &m) { jgeom::twist(m, jc::Vec3(0, 0, 1), 90); }},
        {"custom", {0, 0, 0}, [](jgeom::Mesh &) {}},
        {"points", {0, 1, 0}, [](jgeom::Mesh &m) { jgeom::twist(m, jc::Vec3(0, 1, 0), jc::Vec3(0, -1, 0), 90); }},
    };
    for (const auto &r : rows) {
        x->attrs.axis = gensym(r.axis);
        x->attrs.angle = 90;
        std::copy(r.custom, r.custom + 3, x->attrs.custom_axis);
        x->op->cacheAttrState();
        VdrGeom g(nullptr);
        g.setMesh(box());
        ASSERT_TRUE(x->op->compute(g)) << r.axis;
        jgeom::Mesh want = box();
        r.direct(want);
        expectSamePositions(*g.tryGetMesh(), want, r.axis);
    }
    // The angle is still 90 and the custom axis still (0, 1, 0) from the last row, so a fallback
    // to some twist would show up in the position check below.
    x->attrs.axis = gensym("diagonal");
    x->op->cacheAttrState();
    VdrGeom g(nullptr);
    g.setMesh(box());
    auto res = x->op->compute(g);
    ASSERT_FALSE(res);
    EXPECT_EQ(res.error().message, "Unknown twist axis 'diagonal'");
    expectSamePositions(*g.tryGetMesh(), box(), "unknown axis");
}

TEST_F(DeformerOpsTest, waves_turn_the_rotation_into_radians)
{
    using WV = jutil::VdrObjectWrapper<jutil::GeomWaves, jutil::GeomWavesAttr>;
    WV *x = make<WV>("vdr_geom_waves");
    // Given in degrees: 90 × π / 180 is the 1.5707964 passed to the direct call.
    x->attrs.rotation = 90;
    x->attrs.radial = 0;
    x->op->cacheAttrState();
    VdrGeom g(nullptr);
    g.setMesh(box());
    ASSERT_TRUE(x->op->compute(g));
    jgeom::Mesh want = box();
    // Apart from rotation and radial, nothing was set on the operator, so the other arguments must
    // agree with its attribute defaults. Changing a default means changing this call.
    jgeom::waves(want, jc::Vec3(0, 0, 1), 4, 1, 0, 0, false, jc::Vec3(0, 0, 0), 1.5707964f);
    expectSamePositions(*g.tryGetMesh(), want, "waves");
}

TEST_F(DeformerOpsTest, dimples_and_normalize)
{
    using DM = jutil::VdrObjectWrapper<jutil::GeomDimples, jutil::GeomDimplesAttr>;
    using NM = jutil::VdrObjectWrapper<jutil::GeomNormalize, jutil::NoGeomOpAttrs>;
    DM *d = make<DM>("vdr_geom_dimples");
    EXPECT_FLOAT_EQ(d->attrs.offset, 0.1f);
    VdrGeom g(nullptr);
    g.setMesh(box());
    // No attribute was changed, so compute runs on the state the operator had when it was made.
    ASSERT_TRUE(d->op->compute(g));
    jgeom::Mesh want = box();
    jgeom::dimples(want, 0.1f);
    expectSamePositions(*g.tryGetMesh(), want, "dimples");

    NM *n = make<NM>("vdr_geom_normalize");
    // Works on the mesh already dimpled above. box() by itself measures 2 along each axis, the
    // same length the longest side must have afterwards.
    ASSERT_TRUE(n->op->compute(g));
    const jc::AABB &b = g.tryGetMesh()->aabb();
    EXPECT_NEAR(std::max({b.maxX - b.minX, b.maxY - b.minY, b.maxZ - b.minZ}), 2.0f, 1e-5);
}

} // namespace
