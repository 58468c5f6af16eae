/*
 * Tests the geometry value and its matrix-backed holders: the kind they report, who owns the vidra
 * object after a set, copy or move, and which matrices are accepted as points. The fixture starts
 * the kernel first, since symbols and objects come from it. Small helpers build the inputs, among
 * them objects that do not answer as a matrix. Ownership is judged mainly by object pointers: the
 * same pointer means the object was handed over, a different one that it was copied.
 */
#include "externals/geometry/value/geom_syms.h"
#include "externals/geometry/value/vdr_geom.h"
#include "externals/geometry/value/vdr_object_wrapper.h"

#include "support/kernel_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using jc::Vec3;
using jutil::GeomMatrix;
using jutil::GeomPoints;
using jutil::VdrGeom;

class GeomValue : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

// Not to be confused with the static GeomMatrix::matrixOf, which looks up the matrix behind an
// existing object. The object made here is freed before the return, so the holder must not depend
// on it.
GeomMatrix matrixOf(const char *type, long planes, std::vector<long> dims)
{
    t_vdr_matrix_info info;
    vdr_matrix_info_default(&info);
    info.type = gensym(type);
    info.planecount = planes;
    info.dimcount = long(dims.size());
    for (size_t i = 0; i < dims.size(); ++i)
        info.dim[i] = dims[i];
    void *m = vdr_object_new(gensym("vdr_matrix"), &info);
    GeomMatrix holder = GeomMatrix::fromVdrMatrix(m);
    vdr_object_free(m);
    return holder;
}

jgeom::Mesh triangle()
{
    pmp::SurfaceMesh s;
    const auto a = s.add_vertex({0, 0, 0}), b = s.add_vertex({1, 0, 0}), c = s.add_vertex({0, 1, 0});
    s.add_face({a, b, c});
    return jgeom::Mesh(s);
}

TEST_F(GeomValue, kind_names)
{
    // The values are single bits. 8 has no name here, and 3, being surface and points together, is
    // no single kind, so both read as "none".
    struct {
        jutil::GeomKind kind;
        const char *name;
    } rows[] = {{0, "none"}, {1, "surface"}, {2, "points"}, {4, "path"}, {8, "none"}, {3, "none"}, {-1, "none"}};
    for (const auto &r : rows)
        EXPECT_STREQ(jutil::geomKindName(r.kind), r.name) << r.kind;
}

TEST_F(GeomValue, symbols_in_order_and_safe_from_any_thread)
{
    const jutil::GeomSyms *fromThread = nullptr;
    // Joining before the pointer is read makes the thread's write visible here without further
    // locking.
    std::thread([&] { fromThread = &jutil::geomSyms(); }).join();
    const jutil::GeomSyms &s = jutil::geomSyms();
    EXPECT_EQ(fromThread, &s);
    const char *names[] = {"vdr_geometry", "geomoptype", "compute", "cache_attr_state", "output",
                           "notify_output", "notify_reset", "dirtygeom", "iterations", "geomlist",
                           "inlet_count", "getinputlist", "crease_angle", "vertex", "accepts"};
    // The cast below reads the struct as an array of symbol pointers, so a field added or removed
    // must stop the build until the name list and loop bound follow. The names must stand in field
    // order.
    static_assert(sizeof(jutil::GeomSyms) == 15 * sizeof(t_symbol *));
    auto *fields = reinterpret_cast<t_symbol *const *>(&s);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(fields[i], gensym(names[i])) << names[i];
}

TEST_F(GeomValue, new_value_is_empty_and_clean_reset_leaves_it_empty_but_dirty)
{
    VdrGeom g(nullptr);
    EXPECT_TRUE(g.isEmpty());
    EXPECT_FALSE(g.isDirty());
    // An empty value still holds a mesh in its variant, so the variant alone does not tell whether
    // there is geometry; tryGetMesh() returns null all the same.
    EXPECT_TRUE(std::holds_alternative<jgeom::Mesh>(g.data()));
    EXPECT_EQ(g.tryGetMesh(), nullptr);

    g.setMesh(triangle());
    EXPECT_EQ(g.kind(), jutil::geom_kind::surface);
    ASSERT_NE(g.tryGetMesh(), nullptr);
    EXPECT_EQ(g.tryGetMesh()->pmpMesh().n_faces(), 1u);
    // Cleaned first, so that the dirty flag seen below can only come from reset().
    g.markClean();
    g.reset();
    EXPECT_TRUE(g.isEmpty());
    EXPECT_TRUE(g.isDirty());
    EXPECT_EQ(g.tryGetMesh(), nullptr);
    EXPECT_EQ(std::get<jgeom::Mesh>(g.data()).pmpMesh().n_vertices(), 0u);
}

TEST_F(GeomValue, set_matrix_takes_the_object_set_points_and_copies_never_share)
{
    VdrGeom g(nullptr);
    GeomMatrix m = matrixOf("char", 4, {2, 2});
    // Noted before the set, because setMatrix() empties its argument and the same object must turn
    // up inside g.
    void *object = m.vdrMatrix();
    g.setMatrix(m);
    EXPECT_TRUE(m.isEmpty());
    EXPECT_EQ(g.kind(), jutil::geom_kind::matrix);
    ASSERT_NE(g.tryGetMatrix(), nullptr);
    EXPECT_EQ(g.tryGetMatrix()->vdrMatrix(), object);

    const Vec3 pts[] = {{1, 2, 3}, {4, 5, 6}};
    const GeomPoints points = GeomPoints::fromPoints(pts);
    VdrGeom p(nullptr);
    p.setPoints(points);
    ASSERT_NE(p.tryGetPoints(), nullptr);
    // Unlike setMatrix(), setPoints() leaves its source filled and stores a copy.
    EXPECT_FALSE(points.isEmpty());
    EXPECT_NE(p.tryGetPoints()->vdrMatrix(), points.vdrMatrix());
    auto [first, count] = p.tryGetPoints()->data();
    ASSERT_EQ(count, 2);
    EXPECT_EQ(first[1], Vec3(4, 5, 6));

    VdrGeom c(nullptr);
    c.copyDataFrom(p);
    EXPECT_EQ(c.kind(), jutil::geom_kind::points);
    EXPECT_TRUE(c.isDirty());
    EXPECT_NE(c.tryGetPoints()->vdrMatrix(), p.tryGetPoints()->vdrMatrix());
    // Writing through the copy must not reach the points it was copied from.
    c.tryGetPoints()->data().first[0] = Vec3(9, 9, 9);
    EXPECT_EQ(p.tryGetPoints()->data().first[0], Vec3(1, 2, 3));

    VdrGeom empty(nullptr);
    GeomPoints none;
    // Setting empty points still gives a holder to ask, one without a matrix, whose data is a null
    // pointer and a count of 0.
    empty.setPoints(none);
    EXPECT_TRUE(empty.tryGetPoints()->isEmpty());
    EXPECT_EQ(empty.tryGetPoints()->data().first, nullptr);
    EXPECT_EQ(empty.tryGetPoints()->data().second, 0);
}

TEST_F(GeomValue, points_from_a_matrix_report_the_first_failing_check)
{
    // The rows pin the order of the checks: dimensions, then planes, then type. The first row
    // breaks all three and reports the dimensions; the second passes that check but breaks the
    // other two and reports the planes.
    struct {
        const char *type;
        long planes;
        std::vector<long> dims;
        const char *error; // null: accepted
    } rows[] = {
        {"char", 4, {2, 2}, "GeomPoints::fromMatrix: matrix must be 1D"},
        {"char", 4, {2}, "GeomPoints::fromMatrix: matrix must have 3 planes"},
        {"float64", 3, {2}, "GeomPoints::fromMatrix: matrix must be of type float32"},
        {"float32", 3, {2}, nullptr},
    };
    for (const auto &r : rows) {
        GeomMatrix source = matrixOf(r.type, r.planes, r.dims);
        void *object = source.vdrMatrix();
        jc::Result<GeomPoints> result = GeomPoints::fromMatrix(source);
        if (r.error) {
            ASSERT_FALSE(result.ok()) << r.error;
            EXPECT_EQ(result.error().message, r.error);
            // A refused source keeps its matrix, while an accepted one gives up that same object
            // to the points.
            EXPECT_EQ(source.vdrMatrix(), object);
        } else {
            ASSERT_TRUE(result.ok());
            EXPECT_TRUE(source.isEmpty());
            EXPECT_EQ(result.value().vdrMatrix(), object);
            EXPECT_EQ(result.value().data().second, 2);
        }
    }
}

// A class that claims to describe a matrix but answers its query with an
// error: whatever it wrote is not to be trusted.
struct t_refusing {
    t_object ob;
};

// Writes a complete, plausible description before failing, so code that ignored the returned error
// would go on to build a matrix of 3 cells and be caught by the test.
t_zov_err refusingGetinfo(t_refusing *, t_vdr_matrix_info *info)
{
    info->type = gensym("float32");
    info->dimcount = 1;
    info->dim[0] = 3;
    info->planecount = 3;
    return ERR_FAILED;
}

// The class is registered on the first call for a name and found again later, so getinfo counts
// only on that first call. With a null getinfo the class gets no such method.
void *testObject(const char *cls, method getinfo)
{
    if (!vdr_class_findbyname(gensym(cls))) {
        void *c = vdr_class_new(cls, nullptr, nullptr, sizeof(t_refusing), 0);
        if (getinfo)
            vdr_class_addmethod(c, getinfo, "getinfo", VDR_METHOD_PRIVATE, 0);
        vdr_class_register(c);
    }
    return vdr_object_alloc(vdr_class_findbyname(gensym(cls)));
}

TEST_F(GeomValue, only_an_object_that_answers_as_a_matrix_is_copied)
{
    void *wrapper = vdr_object_new(gensym("vdr_matrix_wrapper"));
    ASSERT_NE(wrapper, nullptr);
    void *inner = vdr_object_method(wrapper, gensym("getmatrix"));
    t_vdr_matrix_info info;
    vdr_matrix_info_default(&info);
    info.type = gensym("float32");
    info.dimcount = 1;
    // 4 cells of 5 planes make the inner matrix easy to recognise once it has been copied.
    info.dim[0] = 4;
    info.planecount = 5;
    vdr_object_method(inner, gensym("setinfo"), &info);
    void *silent = testObject("vdr_test_nomatrix", nullptr);
    void *refusing = testObject("vdr_test_refusinginfo", jutil::toMethod(refusingGetinfo));

    EXPECT_EQ(GeomMatrix::matrixOf(wrapper), inner);
    EXPECT_EQ(GeomMatrix::matrixOf(inner), inner);
    EXPECT_EQ(GeomMatrix::matrixOf(silent), nullptr);
    EXPECT_EQ(GeomMatrix::matrixOf(nullptr), nullptr);

    const GeomMatrix unwrapped = GeomMatrix::fromVdrMatrix(GeomMatrix::matrixOf(wrapper));
    ASSERT_FALSE(unwrapped.isEmpty());
    EXPECT_EQ(unwrapped.info().dim[0], 4);
    EXPECT_EQ(unwrapped.info().planecount, 5);

    // A holder that had a matrix is left empty, never with one made from an
    // unanswered or refused query.
    for (void *source : {wrapper, silent, refusing}) {
        // Starts from a filled holder, so that old contents left behind would show. The wrapper
        // ends up empty too: copying does not unwrap it, which is why the case above goes through
        // GeomMatrix::matrixOf first.
        GeomMatrix m = matrixOf("float32", 3, {2});
        m.copyToInternalMatrix(source);
        EXPECT_TRUE(m.isEmpty()) << vdr_object_classname(source)->s_name;
    }
    for (void *o : {wrapper, silent, refusing})
        vdr_object_free(o);
}

TEST_F(GeomValue, holder_copies_and_moves)
{
    GeomMatrix a = matrixOf("long", 1, {3});
    GeomMatrix b(a);
    EXPECT_NE(b.vdrMatrix(), a.vdrMatrix());
    EXPECT_EQ(b.info().dim[0], 3);
    // Self-assignment must not free the matrix before copying from it.
    b = b;
    EXPECT_FALSE(b.isEmpty());
    GeomMatrix c;
    c = std::move(b);
    EXPECT_TRUE(b.isEmpty());
    EXPECT_FALSE(c.isEmpty());
    c = GeomMatrix();
    EXPECT_TRUE(c.isEmpty());
    // The caller owns the released object and must free it.
    void *owned = a.releaseOwnership();
    EXPECT_TRUE(a.isEmpty());
    vdr_object_free(owned);
}

} // namespace
