// The layer's renderer mesh stub and resampler: what "vdr_gl_mesh" records,
// and how "vdr_scanwrap" picks source cells.
#include "platform/vidra/vidra_gl.h"

#include "support/kernel_fixture.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class VidraGl : public ::testing::Test {
protected:
    // The classes must be registered before a test can make objects by name, and once for the
    // whole suite is enough.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_init();
    }
};

// Starts from the default info and replaces type, planes and dimensions, so the remaining fields
// hold valid values. The number of dims sets dimcount.
void *matrix(const char *type, long planes, std::vector<long> dims)
{
    t_vdr_matrix_info info;
    vdr_matrix_info_default(&info);
    info.type = gensym(type);
    info.planecount = planes;
    info.dimcount = long(dims.size());
    for (std::size_t d = 0; d < dims.size(); ++d)
        info.dim[d] = dims[d];
    return vdr_object_new(gensym("vdr_matrix"), &info);
}

// T has to match the type the matrix was made with, as nothing here checks it. The pointer stays
// null if the matrix has no data.
template <typename T> T *cells(void *m)
{
    void *data = nullptr;
    vdr_object_method(m, _vdr_sym_getdata, &data);
    return static_cast<T *>(data);
}

TEST_F(VidraGl, the_mesh_records_each_build_and_its_messages)
{
    void *mesh = vdr_object_new(gensym("vdr_gl_mesh"), nullptr);
    ASSERT_NE(mesh, nullptr);
    t_symbol *name = vdr_attr_getsym(mesh, gensym("name"));
    EXPECT_EQ(vdr_object_findregistered(name), mesh);
    // The log belongs to the mesh and is updated in place, so this one pointer shows every later
    // message. It must not be read once the mesh is freed. Objects of other classes give null.
    const vidra_gl_mesh_log *log = vidra_gl_mesh_log_of(mesh);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(vidra_gl_mesh_log_of(matrix("char", 1, {1})), nullptr);

    void *holder = vdr_object_method(mesh, _vdr_sym_get_geometry);
    ASSERT_NE(holder, nullptr);
    float positions[] = {1, 2, 3, 4, 5, 6}, tex[] = {0.5f, 0.25f, 1, 0};
    // The arguments are raw, so the count is widened to the size of a pointer. Two vertices take 2
    // × 3 positions and 2 × 2 texture coordinates. The closing null stands where the normals would
    // be and leaves hasNormals false.
    vdr_object_method(holder, gensym("build_from_data"), reinterpret_cast<void *>(std::intptr_t(2)),
                      static_cast<void *>(positions), static_cast<void *>(tex), nullptr);
    EXPECT_EQ(log->builds, 1);
    EXPECT_EQ(log->count, 2);
    EXPECT_EQ(log->positions, std::vector<float>(positions, positions + 6));
    EXPECT_EQ(log->texcoords, std::vector<float>(tex, tex + 4));
    EXPECT_TRUE(log->hasTexcoords);
    EXPECT_FALSE(log->hasNormals);
    EXPECT_TRUE(log->normals.empty());
    positions[0] = 9; // copies, not views
    EXPECT_EQ(log->positions[0], 1.0f);

    vdr_attr_setsym(mesh, gensym("draw_mode"), _vdr_sym_gl_points);
    EXPECT_EQ(vdr_attr_getsym(mesh, gensym("draw_mode")), _vdr_sym_gl_points);
    vdr_object_method(mesh, gensym("update_from_geom"), gensym("vidra_gl_test_from"));
    vdr_object_method(mesh, gensym("reset"));
    EXPECT_EQ(log->updates, 1);
    EXPECT_EQ(log->updatedFrom, gensym("vidra_gl_test_from"));
    EXPECT_EQ(log->resets, 1);
    vdr_object_free(mesh);
    EXPECT_EQ(vdr_object_findregistered(name), nullptr);
}

TEST_F(VidraGl, the_resampler_takes_cells_in_row_major_order_by_the_floor_of_k_m_over_n)
{
    void *scan = vdr_object_new(gensym("vdr_scanwrap"), reinterpret_cast<void *>(std::intptr_t(3)), gensym("float32"));
    ASSERT_NE(scan, nullptr);
    vdr_attr_setlong(scan, gensym("mode"), 3);
    // 3 × 2 char cells, two planes: cell (x, y) holds (10y + x, 100 − x).
    void *src = matrix("char", 2, {3, 2});
    t_vdr_matrix_info info{};
    vdr_object_method(src, _vdr_sym_getinfo, &info);
    for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 3; ++x) {
            // Steps by the matrix's own byte strides, so it doesn't matter whether a row takes
            // more than its 3 × 2 bytes of cells.
            unsigned char *c = cells<unsigned char>(src) + y * info.dimstride[1] + x * info.dimstride[0];
            // The tens give the row and the units the column, so a value names its cell: 12 is x =
            // 2, y = 1.
            c[0] = static_cast<unsigned char>(10 * y + x);
            c[1] = static_cast<unsigned char>(100 - x);
        }
    // Target cell k takes source cell floor(k × 6 / n), counted row by row. For n = 4 that is 0,
    // 1, 3, 4, which hold 0, 1, 10, 11. For n = 9 some cells repeat: 0, 0, 1, 2, 2, 3, 4, 4, 5.
    const struct {
        long n;
        std::vector<float> firstPlane;
    } rows[] = {{6, {0, 1, 2, 10, 11, 12}}, {4, {0, 1, 10, 11}}, {1, {0}}, {9, {0, 0, 1, 2, 2, 10, 11, 11, 12}}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.n);
        void *dst = matrix("float32", 3, {r.n});
        // A null result is ERR_NONE passed back as a pointer.
        EXPECT_EQ(vdr_object_method(scan, gensym("matrix_calc"), src, dst), nullptr);
        const float *f = cells<float>(dst);
        for (long k = 0; k < r.n; ++k) {
            EXPECT_EQ(f[3 * k], r.firstPlane[std::size_t(k)]) << k;
            // The units of the first plane are x, so this checks that both planes came from the
            // same cell: 12 gives x = 2 and 98.
            EXPECT_EQ(f[3 * k + 1], 100.0f - float(int(r.firstPlane[std::size_t(k)]) % 10)) << k;
            EXPECT_EQ(f[3 * k + 2], 0.0f) << k; // beyond the source's planes
        }
        vdr_object_free(dst);
    }
    // Only mode 3 and float32 destinations are served.
    vdr_attr_setlong(scan, gensym("mode"), 0);
    void *dst = matrix("float32", 3, {2});
    // The destination is of the same kind as those accepted above, so the error comes from the
    // mode alone.
    EXPECT_NE(vdr_object_method(scan, gensym("matrix_calc"), src, dst), nullptr);
    vdr_object_free(dst);
    vdr_object_free(src);
    vdr_object_free(scan);
}

} // namespace
