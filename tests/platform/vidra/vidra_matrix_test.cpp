/*
 * Checks how a matrix takes its shape, lays out its cells and converts them when copied from
 * another matrix. Shapes are built as info structs over the defaults, turned into owned matrices,
 * and read back through the info call, so strides and sizes are checked as reported. Individual
 * cells are reached by computing their byte address from those reported strides, which lets the
 * same helper serve packed and widened layouts. The kernel has to be up before any of this,
 * because cell types are symbols.
 */
#include "platform/vidra/vidra_matrix.h"

#include "support/kernel_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

class VidraMatrix : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

// Lets the smart pointer release a matrix through its own free call. unique_ptr skips the deleter
// when it holds null, so a refused creation needs no special handling.
struct MatrixDeleter {
    void operator()(vidra_matrix *m) const { vidra_matrix_free(m); }
};
using Matrix = std::unique_ptr<vidra_matrix, MatrixDeleter>;

// Fills in the defaults first, so fields the caller doesn't name hold defined values: with one
// listed size, dim[1] keeps its default of 1 while dimcount says 1.
t_vdr_matrix_info shape(const char *type, long planes, std::initializer_list<long> dims)
{
    t_vdr_matrix_info info;
    vdr_matrix_info_default(&info);
    info.type = gensym(type);
    info.planecount = planes;
    info.dimcount = long(dims.size());
    long i = 0;
    // There is no bound check here, so a list must fit the info's dim array; the longest one used
    // has 32 entries.
    for (long d : dims)
        info.dim[i++] = d;
    return info;
}

// Gives an empty pointer when the shape is refused, so tests can assert on the result directly.
Matrix make(const char *type, long planes, std::initializer_list<long> dims)
{
    const t_vdr_matrix_info info = shape(type, planes, dims);
    return Matrix(vidra_matrix_new(&info));
}

// T must match the matrix's cell type, and the indices aren't checked. The info and data pointer
// are fetched on every call because a setinfo between calls can change both. For three float32
// planes, x = 1 and plane 2 give byte 1 × 12 + 2 × 4 = 20. With one dimension y is ignored, since
// the second stride has no meaning there.
template <typename T> T &cell(vidra_matrix *m, long x, long y, long plane)
{
    t_vdr_matrix_info info;
    vidra_matrix_getinfo(m, &info);
    auto *p = static_cast<unsigned char *>(vidra_matrix_getdata(m));
    return *reinterpret_cast<T *>(p + x * info.dimstride[0] + (info.dimcount > 1 ? y * info.dimstride[1] : 0)
                                  + plane * vidra_matrix_cellsize(info.type));
}

TEST_F(VidraMatrix, default_info_is_one_char_cell)
{
    t_vdr_matrix_info info;
    // Fills the struct with junk first, so a field that the defaults leave unwritten can't pass by
    // happening to be zero.
    std::memset(&info, 0x5a, sizeof info);
    vdr_matrix_info_default(&info);
    EXPECT_EQ(info.type, gensym("char"));
    EXPECT_EQ(info.flags, 0);
    EXPECT_EQ(info.dimcount, 2);
    EXPECT_EQ(info.dim[0], 1);
    EXPECT_EQ(info.dim[1], 1);
    EXPECT_EQ(info.dim[2], 0);
    EXPECT_EQ(info.planecount, 1);
}

TEST_F(VidraMatrix, packed_strides_for_each_cell_type)
{
    struct {
        const char *type;
        long cellsize;
    } rows[] = {{"char", 1}, {"long", 4}, {"float32", 4}, {"float64", 8}};
    for (const auto &r : rows) {
        Matrix m = make(r.type, 3, {5, 2});
        ASSERT_TRUE(m) << r.type;
        t_vdr_matrix_info info;
        vidra_matrix_getinfo(m.get(), &info);
        // Planes are interleaved within a cell: a step in x is 3 values, a row 5 × 3 = 15, and two
        // rows 30. For float64 that makes 24, 120 and 240 bytes.
        EXPECT_EQ(info.dimstride[0], 3 * r.cellsize) << r.type;
        EXPECT_EQ(info.dimstride[1], 15 * r.cellsize) << r.type;
        EXPECT_EQ(info.size, 30 * r.cellsize) << r.type;
        const auto *p = static_cast<const unsigned char *>(vidra_matrix_getdata(m.get()));
        // Has to stop the test on null, because the loop below reads through the pointer to show
        // that new cells start at zero.
        ASSERT_NE(p, nullptr);
        for (long i = 0; i < info.size; ++i)
            ASSERT_EQ(p[i], 0) << r.type;
    }
}

TEST_F(VidraMatrix, bad_shapes_are_refused_and_leave_the_matrix)
{
    struct {
        const char *what;
        const char *type;
        long planes, dimcount, dim0;
    } rows[] = {
        {"type", "int16", 1, 1, 4},      {"no planes", "char", 0, 1, 4}, {"33 planes", "char", 33, 1, 4},
        {"no dims", "char", 1, 0, 4},    {"33 dims", "char", 1, 33, 4},  {"negative dim", "char", 1, 1, -1},
    };
    Matrix m = make("float32", 3, {4});
    for (const auto &r : rows) {
        t_vdr_matrix_info bad = shape(r.type, r.planes, {r.dim0});
        // Overwrites the count after the shape is built, so it can disagree with the single size
        // given. That isolates a wrong count from a wrong size.
        bad.dimcount = r.dimcount;
        EXPECT_EQ(vidra_matrix_new(&bad), nullptr) << r.what;
        EXPECT_EQ(vidra_matrix_setinfo(m.get(), &bad), ERR_FAILED) << r.what;
        t_vdr_matrix_info info;
        // A refusal must be complete: the type, planes and size are read again after each row to
        // show that nothing was half applied.
        vidra_matrix_getinfo(m.get(), &info);
        EXPECT_EQ(info.type, gensym("float32")) << r.what;
        EXPECT_EQ(info.planecount, 3) << r.what;
        EXPECT_EQ(info.dim[0], 4) << r.what;
    }
    // The upper limits are inclusive: 32 planes and 32 dimensions are accepted, where 33 of either
    // was refused above. All sizes but the last are 1, so this stays at 64 bytes when packed.
    const t_vdr_matrix_info most = shape("char", 32, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                      1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2});
    EXPECT_EQ(vidra_matrix_setinfo(m.get(), &most), ERR_NONE);
    EXPECT_EQ(vidra_matrix_frommatrix(nullptr, m.get(), nullptr), ERR_BAD_POINTER);
}

TEST_F(VidraMatrix, empty_matrix_has_no_data)
{
    // A size of zero is a valid shape, unlike -1: creation succeeds and only the data pointer is
    // null. Callers therefore have to test the data as well as the matrix.
    Matrix m = make("float32", 3, {0});
    ASSERT_TRUE(m);
    EXPECT_EQ(vidra_matrix_getdata(m.get()), nullptr);
    const t_vdr_matrix_info grown = shape("float32", 3, {2});
    EXPECT_EQ(vidra_matrix_setinfo(m.get(), &grown), ERR_NONE);
    EXPECT_NE(vidra_matrix_getdata(m.get()), nullptr);
    Matrix src = make("float32", 3, {2});
    // Copying into an empty destination succeeds and does nothing. The temporary matrix lives
    // until the end of the full expression, so its raw pointer is valid during the call.
    EXPECT_EQ(vidra_matrix_frommatrix(make("float32", 1, {0}).get(), src.get(), nullptr), ERR_NONE);
}

TEST_F(VidraMatrix, setinfo_keeps_cells_only_for_the_same_shape)
{
    Matrix m = make("long", 1, {3});
    cell<std::int32_t>(m.get(), 1, 0, 0) = 42;
    t_vdr_matrix_info info;
    vidra_matrix_getinfo(m.get(), &info);
    vidra_matrix_setinfo(m.get(), &info);
    EXPECT_EQ(cell<std::int32_t>(m.get(), 1, 0, 0), 42);
    // One more cell makes it a different shape, and the old contents aren't carried over: the 42
    // that survived the identical setinfo reads as 0.
    info.dim[0] = 4;
    vidra_matrix_setinfo(m.get(), &info);
    EXPECT_EQ(cell<std::int32_t>(m.get(), 1, 0, 0), 0);
}

TEST_F(VidraMatrix, setinfo_ex_keeps_wider_strides_and_refuses_narrow_ones)
{
    Matrix m = make("char", 1, {1});
    t_vdr_matrix_info info = shape("char", 2, {3, 2});
    // Two char planes need 2 bytes a cell, so 4 is wider than packed; a row then needs 3 × 4 = 12
    // bytes, and 16 leaves padding. The reported size counts the padding: 2 × 16 = 32.
    info.dimstride[0] = 4;
    info.dimstride[1] = 16;
    ASSERT_EQ(vidra_matrix_setinfo_ex(m.get(), &info), ERR_NONE);
    t_vdr_matrix_info got;
    vidra_matrix_getinfo(m.get(), &got);
    EXPECT_EQ(got.dimstride[0], 4);
    EXPECT_EQ(got.dimstride[1], 16);
    EXPECT_EQ(got.size, 32);

    info.dimstride[1] = 11; // below 3 cells × 4 bytes
    EXPECT_EQ(vidra_matrix_setinfo_ex(m.get(), &info), ERR_FAILED);
    vidra_matrix_setinfo(m.get(), &info); // plain setinfo packs
    vidra_matrix_getinfo(m.get(), &got);
    EXPECT_EQ(got.dimstride[0], 2);
    EXPECT_EQ(got.dimstride[1], 6);
}

TEST_F(VidraMatrix, frommatrix_converts_cell_types)
{
    Matrix src = make("float64", 1, {5});
    const double values[] = {-3.7, 2.9, 300.0, 1e12, 0.5};
    for (long i = 0; i < 5; ++i)
        cell<double>(src.get(), i, 0, 0) = values[i];
    // Integer targets drop the fraction toward zero and clamp to their range: -3.7 becomes 0 as
    // char but -3 as long, and 1e12 becomes 255 or 2147483647. The float32 row expects the value
    // rounded to float, hence the casts through float.
    struct {
        const char *type;
        double want[5];
    } rows[] = {
        {"char", {0, 2, 255, 255, 0}},
        {"long", {-3, 2, 300, 2147483647.0, 0}},
        {"float32", {double(-3.7f), double(2.9f), 300, double(1e12f), 0.5}},
    };
    for (const auto &r : rows) {
        Matrix dst = make(r.type, 1, {5});
        ASSERT_EQ(vidra_matrix_frommatrix(dst.get(), src.get(), nullptr), ERR_NONE);
        for (long i = 0; i < 5; ++i) {
            double got = 0;
            if (!std::strcmp(r.type, "char")) got = cell<std::uint8_t>(dst.get(), i, 0, 0);
            else if (!std::strcmp(r.type, "long")) got = cell<std::int32_t>(dst.get(), i, 0, 0);
            else got = cell<float>(dst.get(), i, 0, 0);
            EXPECT_EQ(got, r.want[i]) << r.type << " " << i;
        }
    }
}

TEST_F(VidraMatrix, frommatrix_copies_the_overlap_across_strides)
{
    Matrix src = make("float32", 1, {3, 2});
    for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 3; ++x)
            cell<float>(src.get(), x, y, 0) = float(10 * y + x);
    Matrix dst = make("float32", 1, {1});
    t_vdr_matrix_info wide = shape("float32", 1, {2, 3});
    // Strides differ on the two sides, 4 and 12 bytes in the packed source against 8 and 32 here,
    // so a copy that treats the data as one block would misplace cells. Only the shared 2 × 2
    // corner is copied.
    wide.dimstride[0] = 8;
    wide.dimstride[1] = 32;
    ASSERT_EQ(vidra_matrix_setinfo_ex(dst.get(), &wide), ERR_NONE);
    cell<float>(dst.get(), 0, 2, 0) = -1;
    ASSERT_EQ(vidra_matrix_frommatrix(dst.get(), src.get(), nullptr), ERR_NONE);
    EXPECT_EQ(cell<float>(dst.get(), 0, 0, 0), 0);
    EXPECT_EQ(cell<float>(dst.get(), 1, 0, 0), 1);
    EXPECT_EQ(cell<float>(dst.get(), 0, 1, 0), 10);
    EXPECT_EQ(cell<float>(dst.get(), 1, 1, 0), 11);
    EXPECT_EQ(cell<float>(dst.get(), 0, 2, 0), -1); // beyond the source: untouched
}

TEST_F(VidraMatrix, frommatrix_destination_ranges_and_plane_map)
{
    // Two 3-plane lists joined into one, as the matrix output does.
    Matrix a = make("float32", 3, {2}), b = make("float32", 3, {3});
    for (long i = 0; i < 2; ++i)
        for (long k = 0; k < 3; ++k)
            cell<float>(a.get(), i, 0, k) = float(100 + 10 * i + k);
    for (long i = 0; i < 3; ++i)
        for (long k = 0; k < 3; ++k)
            cell<float>(b.get(), i, 0, k) = float(200 + 10 * i + k);
    Matrix out = make("float32", 3, {5, 1});
    t_vdr_matrix_conv_info conv{};
    conv.flags = VDR_MATRIX_CONVERT_DSTDIM;
    // A zeroed map would point every entry at plane 0, so the identity has to be written out.
    for (long k = 0; k < VDR_MATRIX_MAX_PLANECOUNT; ++k)
        conv.planemap[k] = k;
    conv.dstdimstart[0] = 0;
    // End indices are inclusive: 0 to 1 covers the two cells of a, and 2 to 4 the three of b. The
    // second dimension keeps its zeroed range, row 0 to 0, which is the only row.
    conv.dstdimend[0] = 1;
    ASSERT_EQ(vidra_matrix_frommatrix(out.get(), a.get(), &conv), ERR_NONE);
    conv.dstdimstart[0] = 2;
    conv.dstdimend[0] = 4;
    ASSERT_EQ(vidra_matrix_frommatrix(out.get(), b.get(), &conv), ERR_NONE);
    const float want[5] = {100, 110, 200, 210, 220};
    for (long i = 0; i < 5; ++i)
        for (long k = 0; k < 3; ++k)
            EXPECT_EQ(cell<float>(out.get(), i, 0, k), want[i] + float(k)) << i << " " << k;

    // A swapped and a dropped plane; source ranges pick the middle cell.
    Matrix one = make("float32", 3, {1});
    // Resets the whole struct, so the destination ranges and identity map used above don't carry
    // over.
    conv = t_vdr_matrix_conv_info{};
    conv.flags = VDR_MATRIX_CONVERT_SRCDIM;
    conv.planemap[0] = 2;
    conv.planemap[1] = -1;
    conv.planemap[2] = 0;
    conv.srcdimstart[0] = conv.srcdimend[0] = 1;
    // Marks plane 1 beforehand: its map entry is -1, so the 7 must survive while planes 0 and 2
    // receive 212 and 210.
    cell<float>(one.get(), 0, 0, 1) = 7;
    ASSERT_EQ(vidra_matrix_frommatrix(one.get(), b.get(), &conv), ERR_NONE);
    EXPECT_EQ(cell<float>(one.get(), 0, 0, 0), 212);
    EXPECT_EQ(cell<float>(one.get(), 0, 0, 1), 7);
    EXPECT_EQ(cell<float>(one.get(), 0, 0, 2), 210);
}

} // namespace
