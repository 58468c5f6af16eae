/*
 * Checks bitmap resampling from the single weight up to the whole picture. The filters are first
 * sampled at chosen distances, then bitwrap_interp runs them over small images whose results can
 * be worked out by hand. Each image owns its bytes and lends them out through a descriptor, which
 * is what the resampler reads and writes. The remaining tests give it one-pixel sides, a filter of
 * the test's own and descriptors it has to refuse, and call an entry point that only reports an
 * error.
 */
#include "zov/bitwrap.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A bitmap of four 8-bit channels with no padding between rows, so a row takes width * 4 bytes and
// at() can compute any position from that.
struct image {
    int width, height;
    std::vector<unsigned char> bytes;

    image(int w, int h, unsigned char fill = 0) : width(w), height(h), bytes(static_cast<size_t>(w * h * 4), fill) {}

    // The descriptor only borrows the bytes: the image must outlive it, and the vector must not be
    // resized meanwhile.
    t_bitwrap wrap() { return {bytes.data(), width, height, width * 4, 4, 8}; }
    unsigned char &at(int x, int y, int c = 0) { return bytes[static_cast<size_t>((y * width + x) * 4 + c)]; }
};

TEST(BitwrapFilters, give_their_weights_and_nothing_beyond_their_support)
{
    struct row {
        t_bitwrap_filter filter;
        double x, weight;
    };
    // Both ends of a support matter. The box gives 1 at 0.5 but 0 at -0.5, so a point exactly
    // between two pixels counts for one of them, not for both or neither. The other filters have
    // to be 0 at the very edge of their support.
    const row rows[] = {
        {bitwrap_box_filter, 0.5, 1},          {bitwrap_box_filter, -0.5, 0},
        {bitwrap_triangle_filter, 0.25, 0.75}, {bitwrap_triangle_filter, 1, 0},
        {bitwrap_filter_filter, 0.5, 0.5},     {bitwrap_filter_filter, -1, 0},
        {bitwrap_bell_filter, 0, 0.75},        {bitwrap_bell_filter, 1, 0.125},
        {bitwrap_bell_filter, 1.5, 0},         {bitwrap_bspline_filter, 0, 2.0 / 3},
        {bitwrap_bspline_filter, 1, 1.0 / 6},  {bitwrap_bspline_filter, 2, 0},
        {bitwrap_mitchell_filter, 0, 8.0 / 9}, {bitwrap_mitchell_filter, -1, 1.0 / 18},
        {bitwrap_mitchell_filter, 2, 0},       {bitwrap_lanczos3_filter, 0, 1},
        {bitwrap_lanczos3_filter, 1, 0},       {bitwrap_lanczos3_filter, 3, 0},
    };
    for (const row &r : rows)
        EXPECT_NEAR(r.filter(r.x), r.weight, 1e-12) << "at " << r.x;
    // Lanczos is sinc(x) times sinc(x / 3). At 0.5 that is sin(π/2)/(π/2) ≈ 0.637 times
    // sin(π/6)/(π/6) ≈ 0.955, about 0.608.
    const double half = std::sin(M_PI / 2) / (M_PI / 2) * std::sin(M_PI / 6) / (M_PI / 6);
    EXPECT_NEAR(bitwrap_lanczos3_filter(0.5), half, 1e-12);
    EXPECT_EQ(bitwrap_filter_default(nullptr, nullptr), bitwrap_mitchell_filter);
}

image pattern(int w, int h)
{
    // Column, row and channel have different factors, so a swap of any two shows up in the bytes.
    // Pixel (1, 0) starts 37, 90, 143, 196, while pixel (0, 1) starts 11, 64.
    image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                img.at(x, y, c) = static_cast<unsigned char>((x * 37 + y * 11 + c * 53) % 251);
    return img;
}

TEST(Bitwrap, box_filter_at_the_same_size_copies_exactly)
{
    image src = pattern(7, 5), dst(7, 5);
    t_bitwrap s = src.wrap(), d = dst.wrap();
    ASSERT_EQ(bitwrap_interp(&s, &d, bitwrap_box_filter, 0), 0);
    EXPECT_EQ(dst.bytes, src.bytes);
}

// Along a row: 8/9 of the pixel and 1/18 of each neighbour; at the left
// edge the inner neighbour twice, at the right the edge pixel itself.
TEST(Bitwrap, mitchell_at_the_same_size_blurs_by_its_weights)
{
    // Only channel 0 is filled and compared. All three rows are alike, so the vertical weights,
    // 8/9 + 2/18 = 1, leave the row's values as they are.
    const unsigned char row[5] = {10, 200, 40, 90, 250};
    image src(5, 3), dst(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            src.at(x, y) = row[x];
    t_bitwrap s = src.wrap(), d = dst.wrap();
    ASSERT_EQ(bitwrap_interp(&s, &d, bitwrap_mitchell_filter, 0), 0);
    auto p = [&](int i) { return static_cast<double>(row[i]); };
    // Worked for the left edge: 8/9 × 10 + 2/18 × 200 = 31.1, stored as 31. For the right edge:
    // 8/9 × 250 + (90 + 250) / 18 = 241.1, stored as 241.
    const double expected[5] = {
        8.0 / 9 * p(0) + 2.0 / 18 * p(1),
        8.0 / 9 * p(1) + (p(0) + p(2)) / 18,
        8.0 / 9 * p(2) + (p(1) + p(3)) / 18,
        8.0 / 9 * p(3) + (p(2) + p(4)) / 18,
        8.0 / 9 * p(4) + (p(3) + p(4)) / 18,
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst.at(x, y), static_cast<int>(expected[x] + 0.5)) << x << "," << y;
}

TEST(Bitwrap, negative_lobes_are_clamped_not_wrapped)
{
    // The sizes give a whole scale of 4 both ways: 28 / 7 and 12 / 3 steps. Column 17 therefore
    // lies at 4.25 in the source and column 11 at 2.75, on either side of the step from 0 to 255
    // at column 4.
    image src(8, 4), dst(29, 13);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
                src.at(x, y, c) = 255;
    t_bitwrap s = src.wrap(), d = dst.wrap();
    ASSERT_EQ(bitwrap_interp(&s, &d, bitwrap_lanczos3_filter, 0), 0);
    // Rows 4 apart fall on source rows; columns 17 and 11 beside the edge
    // sum to about 283 and below 0.
    for (int y = 0; y < dst.height; y += 4) {
        EXPECT_EQ(dst.at(0, y), 0) << y;
        EXPECT_EQ(dst.at(dst.width - 1, y), 255) << y;
        // Without the clamp a sum of 283 would wrap to 27 in a byte, a dark dot in the bright
        // half. On the rows visited the vertical Lanczos weights are 1 at the centre and 0 at
        // other whole distances, so they cannot hide it.
        EXPECT_EQ(dst.at(17, y), 255) << y;
        EXPECT_EQ(dst.at(11, y), 0) << y;
    }
}

// One pixel in either direction: scale 1, every index mirrored back into it.
TEST(Bitwrap, one_pixel_sides_stay_inside_the_bitmaps)
{
    struct row {
        int sw, sh, dw, dh;
    };
    // The rows cover a one-pixel source, a one-pixel target, and a mix of both by side. A flat 120
    // has to stay flat whichever pixels contribute; the tolerance of 1 leaves room for rounding.
    for (const row r : {row{1, 1, 9, 6}, row{6, 5, 1, 1}, row{1, 4, 3, 1}}) {
        image src(r.sw, r.sh, 120), dst(r.dw, r.dh);
        t_bitwrap s = src.wrap(), d = dst.wrap();
        ASSERT_EQ(bitwrap_interp(&s, &d, bitwrap_mitchell_filter, 0), 0);
        for (unsigned char b : dst.bytes)
            EXPECT_NEAR(b, 120, 1);
    }
}

TEST(Bitwrap, a_filter_of_ones_own_reaches_as_far_as_its_support)
{
    // The comparison includes 1.0 itself, so at the same size the neighbours at distance 1 count.
    // The weights add up to 0.75, not 1, which shows that the resampler does not even them out.
    // The unary plus below turns the lambda into the plain function pointer the call takes.
    auto flat = [](double x) { return std::fabs(x) <= 1.0 ? 0.25 : 0.0; };
    image src(4, 1, 100), dst(4, 1);
    t_bitwrap s = src.wrap(), d = dst.wrap();
    // Support 1: three contributors of 0.25 each way; 0: one.
    ASSERT_EQ(bitwrap_interp(&s, &d, +flat, 1.0), 0);
    EXPECT_EQ(dst.at(1, 0), 56); // 100 × 0.75 × 0.75 + 0.5
    ASSERT_EQ(bitwrap_interp(&s, &d, +flat, 0.0), 0);
    EXPECT_EQ(dst.at(1, 0), 6); // 100 × 0.25 × 0.25 + 0.5
}

TEST(Bitwrap, refuses_descriptors_it_cannot_read_or_write)
{
    // The target starts as all 7, so a refused call that had already written something would be
    // seen.
    image src = pattern(4, 4), dst(4, 4, 7);
    struct row {
        const char *what;
        void (*spoil)(t_bitwrap &s, t_bitwrap &d);
        t_bitwrap_filter filter = bitwrap_mitchell_filter;
    };
    // Each row spoils one property of otherwise usable descriptors. The stride of 15 is one byte
    // less than the 4 × 4 = 16 that a row needs; only the last row replaces the default filter,
    // with null.
    const row rows[] = {
        {"three channels", [](t_bitwrap &s, t_bitwrap &d) { s.channels = d.channels = 3; }},
        {"different bits", [](t_bitwrap &, t_bitwrap &d) { d.bits = 16; }},
        {"null source pixels", [](t_bitwrap &s, t_bitwrap &) { s.pixels = nullptr; }},
        {"null destination pixels", [](t_bitwrap &, t_bitwrap &d) { d.pixels = nullptr; }},
        {"no width", [](t_bitwrap &s, t_bitwrap &) { s.width = 0; }},
        {"negative height", [](t_bitwrap &, t_bitwrap &d) { d.height = -2; }},
        {"short rows", [](t_bitwrap &, t_bitwrap &d) { d.row_stride = 15; }},
        {"no filter", [](t_bitwrap &, t_bitwrap &) {}, nullptr},
    };
    for (const row &r : rows) {
        // Fresh descriptors for each row, so that one row's damage does not carry over into the
        // next.
        t_bitwrap s = src.wrap(), d = dst.wrap();
        r.spoil(s, d);
        EXPECT_EQ(bitwrap_interp(&s, &d, r.filter, 0), -1) << r.what;
        EXPECT_EQ(dst.bytes, std::vector<unsigned char>(64, 7)) << r.what;
    }
    EXPECT_EQ(bitwrap_interp(nullptr, nullptr, bitwrap_box_filter, 0), -1);
}

TEST(Bitwrap, the_old_entry_point_reports_a_program_error)
{
    zov_test::kernel_init();
    zov_test::console_capture console;
    EXPECT_EQ(bitwrap_wrap_gworld(nullptr, nullptr), 1);
    // An assertion, because the lines below index the first row and would read past the end of an
    // empty capture.
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 3);
    EXPECT_NE(console.texts()[0].find("bitwrap_wrap_gworld: no longer supported"), std::string::npos);
}

}
