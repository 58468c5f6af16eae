// The sketch image's integer rules on single pixels and regions.
#include "graphics/scripted/sketch_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using namespace zov_scripted;
using px = std::array<unsigned char, 4>; // blue, green, red, alpha

// The view borrows the buffer, so the functions under test write straight into the vector. The
// buffer must not be empty, because front() is taken, and the division drops an incomplete last
// row.
pixels view(std::vector<px> &buffer, int width)
{
    return {buffer.front().data(), width, static_cast<int>(buffer.size()) / width, 4L * width};
}

// The product with 255 is cut, not rounded: 0.5 gives 127.5 and so 127, 0.999 gives 254.745 and so
// 254.
TEST(sketch_pixels, floats_become_bytes_clamped_and_truncated)
{
    const struct {
        float in;
        int out;
    } cases[] = {{-1, 0}, {0, 0}, {0.5f, 127}, {0.999f, 254}, {1, 255}, {2, 255}};
    for (const auto &c : cases)
        EXPECT_EQ(float_to_byte(c.in), c.out) << c.in;
}

// The distance is the sum of the three absolute channel differences, 0 to 765. Up to E it gives
// the minimum alpha, from E + F the maximum, and between them a ramp in whole numbers: 25 * 256 /
// 51 is 125, and 125 * 255 >> 8 is 124.
TEST(sketch_pixels, alphachroma_ramps_alpha_across_the_fade_band)
{
    // Key pure green, tolerance 0.1 (E 25) and fade 0.2 (F 51).
    const struct {
        px pixel;
        int alpha;
    } cases[] = {
        {{0, 255, 0, 255}, 0},    // the key colour: minimum
        {{0, 0, 255, 9}, 255},    // pure red is 510 away: maximum
        {{0, 205, 0, 255}, 124},  // 50 away: ((25 * 256 / 51) * 255) >> 8
        {{0, 230, 0, 255}, 0},    // 25 away: still inside the tolerance
        {{0, 179, 0, 255}, 255},  // 76 away: past tolerance plus fade
    };
    for (const auto &c : cases) {
        std::vector<px> buffer{c.pixel};
        // The key lists red first, while a pixel stores blue first. The pixel's own alpha plays no
        // part: pure red starts at 9 and ends at 255.
        alphachroma(view(buffer, 1), {0, 1, 0, 0.1f, 0.2f, 0, 1});
        EXPECT_EQ(buffer[0][3], c.alpha) << int(c.pixel[1]) << " " << int(c.pixel[2]);
        EXPECT_EQ(buffer[0][1], c.pixel[1]) << "colour bytes stay";
    }
}

TEST(sketch_pixels, alphachroma_without_fade_is_a_hard_key_and_clamps_its_arguments)
{
    // The first pixel is the key itself and gets the minimum, 0.2 * 255 = 51. The second is 30
    // away and gets the maximum, 7 clamped to 1. Were red left at -5, black would be 1275 from the
    // key and the first check would fail.
    std::vector<px> buffer{{0, 0, 0, 255}, {0, 0, 30, 255}};
    // Key black, tolerance 0.1 (E 25), no fade; alpha range clamped to 0.2 .. 1.
    alphachroma(view(buffer, 2), {-5, 0, 0, -0.1f, 0, 0.2f, 7});
    EXPECT_EQ(buffer[0][3], 51);
    EXPECT_EQ(buffer[1][3], 255);
}

TEST(sketch_pixels, premultiply_and_unpremultiply_round_colour_by_alpha)
{
    // Premultiplying adds 127 before the shift: (200 * 128 + 127) >> 8 is 100, and 255 at alpha 1
    // becomes 1, not 0. Opaque pixels are skipped, as the formula would turn 255 into 254. At
    // alpha 0 the colour is lost, so it comes back as zeros.
    const struct {
        px stored;
        px premultiplied;
        px back;
    } cases[] = {
        {{0, 0, 200, 128}, {0, 0, 100, 128}, {0, 0, 200, 128}},
        {{90, 40, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{90, 40, 255, 255}, {90, 40, 255, 255}, {90, 40, 255, 255}},
        {{255, 255, 255, 1}, {1, 1, 1, 1}, {255, 255, 255, 1}},
    };
    for (const auto &c : cases) {
        std::vector<px> buffer{c.stored};
        premultiply(view(buffer, 1));
        EXPECT_EQ(buffer[0], c.premultiplied);
        unpremultiply(view(buffer, 1));
        EXPECT_EQ(buffer[0], c.back);
    }
    // Unpremultiplied colour never passes 255.
    std::vector<px> over{{200, 0, 0, 100}};
    unpremultiply(view(over, 1));
    EXPECT_EQ(over[0][0], 255);
}

TEST(sketch_pixels, adjust_channel_scales_offsets_and_clamps)
{
    std::vector<px> buffer{{0, 100, 0, 255}, {0, 200, 0, 255}, {0, 10, 0, 255}};
    // The scale counts in 256ths and the offset in bytes, cut towards zero: 100 gives (512 * 100
    // >> 8) - 127 = 73. 200 gives 273 and stops at 255, 10 gives -107 and stops at 0.
    adjust_channel(view(buffer, 3), channel_byte("green"), 2, -0.5f); // S 512, O -127
    EXPECT_EQ(buffer[0][1], 73);
    EXPECT_EQ(buffer[1][1], 255);
    EXPECT_EQ(buffer[2][1], 0);
    EXPECT_EQ(buffer[0][0], 0) << "other channels stay";
}

TEST(sketch_pixels, channel_names_pick_their_byte)
{
    // The result is the byte's index in a pixel. Matching is case-sensitive, and an unknown or
    // null name gives -1.
    EXPECT_EQ(channel_byte("red"), 2);
    EXPECT_EQ(channel_byte("green"), 1);
    EXPECT_EQ(channel_byte("blue"), 0);
    EXPECT_EQ(channel_byte("alpha"), 3);
    EXPECT_EQ(channel_byte("Red"), -1);
    EXPECT_EQ(channel_byte(nullptr), -1);
}

TEST(sketch_pixels, regions_are_clipped_to_both_images)
{
    // Source 10 x 10 into 32 x 32 unless said otherwise.
    const struct {
        const char *what;
        // Destination x and y, source x and y, then width and height. A size of 0 takes the rest
        // of the source. What is cut off on the left moves the source start: x -2 gives source x 2
        // and width 10 - 2 = 8.
        region in;
        long dst_w, dst_h;
        clipped out;
    } cases[] = {
        {"whole source at 5, 5", {5, 5, 0, 0, 0, 0}, 32, 32, {5, 5, 0, 0, 10, 10}},
        {"cut at the right and bottom", {5, 5, 0, 0, 0, 0}, 8, 8, {5, 5, 0, 0, 3, 3}},
        {"negative x moves into the source", {-2, 0, 0, 0, 0, 0}, 32, 32, {0, 0, 2, 0, 8, 10}},
        {"source offset and size", {0, 0, 3, 4, 4, 2}, 32, 32, {0, 0, 3, 4, 4, 2}},
        {"source overflow on the right", {0, 0, 8, 0, 6, 3}, 32, 32, {0, 0, 8, 0, 2, 3}},
        {"source overflow at the bottom", {0, 0, 0, 8, 3, 6}, 32, 32, {0, 0, 0, 8, 3, 2}},
        {"negative source position is 0", {0, 0, -4, -4, 2, 2}, 32, 32, {0, 0, 0, 0, 2, 2}},
        {"entirely left of the image", {-10, 0, 0, 0, 0, 0}, 32, 32, {0, 0, 0, 0, 0, 0}},
        {"past the right edge", {33, 0, 0, 0, 0, 0}, 32, 32, {0, 0, 0, 0, 0, 0}},
        {"at the right edge copies nothing", {32, 0, 0, 0, 0, 0}, 32, 32, {0, 0, 0, 0, 0, 0}},
        {"source x at its edge copies nothing", {0, 0, 10, 0, 0, 0}, 32, 32, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        clipped got = clip_region(c.in, 10, 10, c.dst_w, c.dst_h);
        // A width of 0 in the table means nothing to copy. Either size at or below zero will do,
        // and the positions are then not compared.
        if (c.out.width == 0) {
            EXPECT_TRUE(got.width <= 0 || got.height <= 0) << c.what;
            continue;
        }
        EXPECT_EQ(got.dst_x, c.out.dst_x) << c.what;
        EXPECT_EQ(got.dst_y, c.out.dst_y) << c.what;
        EXPECT_EQ(got.src_x, c.out.src_x) << c.what;
        EXPECT_EQ(got.src_y, c.out.src_y) << c.what;
        EXPECT_EQ(got.width, c.out.width) << c.what;
        EXPECT_EQ(got.height, c.out.height) << c.what;
    }
}

// An image weighs its own alpha times the argument. A rendering uses the argument alone, so a
// source alpha of 0 still blends there. A blend leaves the destination's alpha of 50 in place,
// while an image copy takes all four bytes and disregards the argument.
TEST(sketch_pixels, blends_weigh_source_alpha_for_images_and_the_argument_for_renderings)
{
    const clipped one{0, 0, 0, 0, 1, 1};
    const struct {
        const char *what;
        source_kind kind;
        copy_mode mode;
        float alpha;
        px src, dst, out;
    } cases[] = {
        // k 128, q (128 * 255) >> 8 = 127: (127 * s + 129 * d) >> 8.
        {"image blend at 0.5", source_kind::image, copy_mode::blend, 0.5f, {200, 100, 0, 255}, {0, 100, 200, 50},
         {99, 100, 100, 50}},
        // Alpha 1 of an opaque source gives q 255, taken as 256: the source.
        {"image blend at 1", source_kind::image, copy_mode::blend, 1, {200, 100, 0, 255}, {0, 100, 200, 50},
         {200, 100, 0, 50}},
        // A transparent source leaves the destination.
        {"image blend of transparent", source_kind::image, copy_mode::blend, 1, {200, 100, 0, 0}, {0, 100, 200, 50},
         {0, 100, 200, 50}},
        {"image copy keeps the word", source_kind::image, copy_mode::copy, 0.2f, {1, 2, 3, 4}, {9, 9, 9, 9},
         {1, 2, 3, 4}},
        // o = 0.5 * 255 = 127: (127 * s + 129 * d) >> 8.
        {"rendering blend at 0.5", source_kind::rendering, copy_mode::blend, 0.5f, {200, 100, 0, 0}, {0, 100, 200, 50},
         {99, 100, 100, 50}},
        {"rendering copy sets alpha", source_kind::rendering, copy_mode::copy, 1, {1, 2, 3, 4}, {9, 9, 9, 9},
         {1, 2, 3, 255}},
        {"rendering copy at 2 clamps", source_kind::rendering, copy_mode::copy, 2, {1, 2, 3, 4}, {9, 9, 9, 9},
         {1, 2, 3, 255}},
    };
    for (const auto &c : cases) {
        std::vector<px> s{c.src}, d{c.dst};
        copy_region(view(s, 1), c.kind, view(d, 1), one, c.mode, c.alpha);
        EXPECT_EQ(d[0], c.out) << c.what;
    }
}

TEST(sketch_pixels, double_size_renderings_are_read_as_two_by_two_averages)
{
    std::vector<px> s{{0, 10, 100, 255}, {3, 20, 100, 255}, {0, 30, 100, 0}, {0, 41, 103, 0}};
    std::vector<px> d{{9, 9, 9, 9}};
    // The region counts destination pixels, so 1 by 1 reads 2 by 2 of the source. Sums are divided
    // by 4 and cut: green 101 gives 25, red 403 gives 100.
    copy_region(view(s, 2), source_kind::rendering2x, view(d, 1), {0, 0, 0, 0, 1, 1}, copy_mode::copy, 1);
    EXPECT_EQ(d[0], (px{0, 25, 100, 255})) << "colour averaged, alpha from the argument";
    copy_region(view(s, 2), source_kind::rendering2x, view(d, 1), {0, 0, 0, 0, 1, 1}, copy_mode::plain, 1);
    EXPECT_EQ(d[0], (px{0, 25, 100, 127})) << "creation averages alpha too";
}

TEST(sketch_pixels, channel_copies_invert_and_blend_the_overlap)
{
    std::vector<px> s{{0, 0, 0, 55}, {0, 0, 0, 155}};
    std::vector<px> d{{0, 0, 10, 255}, {0, 0, 10, 255}, {0, 0, 10, 255}};
    // The flags are invert, then blend: 255 - 55 = 200 and 255 - 155 = 100. The calls below start
    // from the red values this one leaves, so their order matters.
    copy_channel(view(s, 2), channel_byte("alpha"), view(d, 3), channel_byte("red"), true, false, 1);
    EXPECT_EQ(d[0][2], 200);
    EXPECT_EQ(d[1][2], 100);
    EXPECT_EQ(d[2][2], 10) << "outside the overlap";
    // k = 0.5 * 256 = 128: (128 * 55 + 128 * 200) >> 8.
    copy_channel(view(s, 2), channel_byte("alpha"), view(d, 3), channel_byte("red"), false, true, 0.5f);
    EXPECT_EQ(d[0][2], 127);
    // An unclamped alpha keeps only the low eight bits: (512 * 55 - 256 * 127) >> 8 = -17.
    copy_channel(view(s, 2), channel_byte("alpha"), view(d, 3), channel_byte("red"), false, true, 2);
    EXPECT_EQ(d[0][2], (-17) & 0xff);
}

TEST(sketch_pixels, flips_mirror_whole_pixels)
{
    // Two rows, 1 2 3 over 4 5 6. The first flip gives 3 2 1 over 6 5 4; the second works on that
    // and gives 6 5 4 over 3 2 1.
    std::vector<px> b{{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 0}, {6, 0, 0, 0}};
    flip(view(b, 3), true, false);
    EXPECT_EQ(b[0][0], 3);
    EXPECT_EQ(b[2][0], 1);
    EXPECT_EQ(b[4][0], 5);
    flip(view(b, 3), false, true);
    EXPECT_EQ(b[0][0], 6);
    EXPECT_EQ(b[5][0], 1);
}

}

namespace {

// Rows long enough for the loops that take several pixels at once, with a
// remainder, against the rules worked pixel by pixel.
std::vector<px> noise(int n, unsigned seed)
{
    // n must be at least 4, because the first four alphas are overwritten below.
    std::vector<px> out(static_cast<size_t>(n));
    for (auto &p : out)
        for (auto &b : p) {
            // A seed gives the same pixels in each run, so a failure can be repeated. The byte
            // comes from bits 16 to 23, as the lowest bits of such a generator repeat quickly.
            seed = seed * 1103515245u + 12345u;
            b = static_cast<unsigned char>(seed >> 16);
        }
    // Every case of alpha the rules single out.
    out[0][3] = 0;
    out[1][3] = 255;
    out[2][3] = 254;
    out[3][3] = 1;
    return out;
}

// The rules pixel by pixel.
std::vector<px> premultiplied(std::vector<px> image)
{
    for (auto &p : image)
        if (p[3] != 255)
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned char>((p[c] * p[3] + 127) >> 8);
    return image;
}

std::vector<px> blended(const std::vector<px> &src, std::vector<px> dst, float alpha)
{
    const int k = static_cast<int>(alpha * 256.0f);
    for (size_t i = 0; i < dst.size(); ++i) {
        int q = (k * src[i][3]) >> 8;
        // For an alpha of 0 to 1, a weight of 255 arises just when k is 256 and the pixel is
        // opaque. Raised to 256 it yields the source exactly; at 255 a source of 200 over 0 would
        // come out as 199.
        if (q == 255)
            q = 256;
        for (int c = 0; c < 3; ++c)
            dst[i][c] = static_cast<unsigned char>((q * src[i][c] + (256 - q) * dst[i][c]) >> 8);
    }
    return dst;
}

// Every loop the machine has (eight, four pixels at a time, plain), each
// held to the same rule; the machine's best again afterwards.
class loop_width : public ::testing::TestWithParam<int> {
protected:
    // The setting outlasts a test, so each test sets its own width first and TearDown puts 8 back
    // for those that follow.
    void SetUp() override { set_widest_pixel_loop(GetParam()); }
    void TearDown() override { set_widest_pixel_loop(8); }
};

INSTANTIATE_TEST_SUITE_P(sketch_pixels, loop_width, ::testing::Values(8, 4, 0),
                         [](const auto &info) { return "width_" + std::to_string(info.param); });

TEST_P(loop_width, wide_rows_follow_the_pixel_rules)
{
    // 37 is 4 * 8 + 4 + 1, so a row has work for eights, for a four and for a single pixel.
    const int width = 37;
    std::vector<px> image = noise(width * 3, 7);
    // Worked out first, because premultiply changes the image in place.
    const std::vector<px> expected = premultiplied(image);
    premultiply(view(image, width));
    EXPECT_EQ(image, expected) << "premultiply";

    // 0.999 gives k 255, so even an opaque source weighs 254 and is not raised to 256. 0.004 gives
    // k 1, whose weight is 255 >> 8 = 0, so the destination stays.
    for (float alpha : {1.0f, 0.5f, 0.0f, 0.73f, 0.999f, 0.004f}) {
        std::vector<px> src = noise(width * 3, 11), dst = noise(width * 3, 13);
        const std::vector<px> want = blended(src, dst, alpha);
        copy_region(view(src, width), source_kind::image, view(dst, width), {0, 0, 0, 0, width, 3},
                    copy_mode::blend, alpha);
        EXPECT_EQ(dst, want) << "blend at " << alpha;
    }
}

TEST_P(loop_width, premultiply_rounds_every_colour_and_alpha)
{
    // All 65,536 pairs of colour byte and alpha, in rows with a remainder.
    const int width = 259;
    std::vector<px> image;
    // Each colour byte runs through all 256 values for each alpha, yet the three differ within a
    // pixel, which would expose swapped channels.
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            image.push_back({static_cast<unsigned char>(c), static_cast<unsigned char>(255 - c),
                             static_cast<unsigned char>(c ^ 0x5a), static_cast<unsigned char>(a)});
    // view needs whole rows. 65,536 pixels fill 253 rows of 259 and 9 pixels of the next, so a
    // filler completes row 254.
    image.resize((image.size() / width + 1) * width, px{7, 8, 9, 10});
    const std::vector<px> want = premultiplied(image);
    premultiply(view(image, width));
    EXPECT_EQ(image, want);
}

TEST_P(loop_width, blends_take_every_source_alpha_and_extreme_colours)
{
    // Every source alpha against opposite colours, in both directions.
    std::vector<px> src, dst;
    for (int a = 0; a < 256; ++a) {
        const auto b = static_cast<unsigned char>(a);
        src.push_back({255, 0, b, b});
        // The destination's alpha is scrambled so that a blend which overwrote it would show.
        dst.push_back({0, 255, static_cast<unsigned char>(255 - a), static_cast<unsigned char>(a ^ 0x33)});
    }
    for (float alpha : {1.0f, 0.5f, 0.9961f, 0.0f}) {
        std::vector<px> d = dst;
        const std::vector<px> want = blended(src, dst, alpha);
        copy_region(view(src, 32), source_kind::image, view(d, 32), {0, 0, 0, 0, 32, 8}, copy_mode::blend, alpha);
        EXPECT_EQ(d, want) << "blend at " << alpha;
    }
}

// Noise, then every distance from black (0 to 765), in rows of 41.
std::vector<px> every_distance()
{
    std::vector<px> pixels = noise(41 * 2, 5);
    // Red fills up first, then green, then blue, so the channels sum to d: 300 is red 255 and
    // green 45. The alpha is d modulo 256, a varied start that the key must replace.
    for (int d = 0; d <= 765; ++d) {
        const int r = std::min(d, 255), g = std::min(d - r, 255);
        pixels.push_back({static_cast<unsigned char>(d - r - g), static_cast<unsigned char>(g),
                          static_cast<unsigned char>(r), static_cast<unsigned char>(d)});
    }
    pixels.resize((pixels.size() / 41 + 1) * 41, px{1, 2, 3, 4});
    return pixels;
}

std::vector<px> keyed(std::vector<px> image, const chroma_key &key)
{
    const int R = int(key.red * 255.0f), G = int(key.green * 255.0f), B = int(key.blue * 255.0f);
    const long E = long(key.tolerance * 256.0f), F = long(key.fade * 256.0f);
    const long lo = long(key.min_alpha * 255.0f), hi = long(key.max_alpha * 255.0f);
    for (auto &p : image) {
        // The order of the tests below matters: with F at 0, distances past E satisfy d >= E + F,
        // so the division by F is not reached. With E 2 and F 153, 50 away gives 48 * 256 / 153 =
        // 80, then 80 * 255 >> 8 = 79.
        const long d = std::abs(p[2] - R) + std::abs(p[1] - G) + std::abs(p[0] - B);
        p[3] = static_cast<unsigned char>(d <= E ? lo : d >= E + F ? hi : lo + ((((d - E) * 256) / F * (hi - lo)) >> 8));
    }
    return image;
}

TEST_P(loop_width, every_fade_ramps_by_the_exact_quotient)
{
    // The ramp's quotient by multiplication against the division, for every
    // fade the distances can reach and some past them.
    const std::vector<px> pixels = every_distance();
    std::vector<long> fades;
    // With E at 25 the ramp is entered by at most 765 - 25 = 740, so larger fades end before the
    // maximum alpha.
    for (long f = 1; f <= 4096; ++f)
        fades.push_back(f);
    for (long f : {65535L, 1L << 20, (1L << 20) + 5})
        fades.push_back(f);
    for (long f : fades) {
        // Dividing these fades by 256 is exact in a float, so multiplying again gives back f.
        const chroma_key key{0, 0, 0, 0.1f, static_cast<float>(f) / 256.0f, 0.1f, 0.95f};
        std::vector<px> image = pixels;
        alphachroma(view(image, 41), key);
        ASSERT_EQ(image, keyed(pixels, key)) << "fade " << f;
    }
}

TEST_P(loop_width, wide_rows_key_alpha_by_the_pixel_rule)
{
    const std::vector<px> pixels = every_distance();
    const struct {
        chroma_key key;
    } keys[] = {
        {{0.2f, 0.5f, 0.3f, 0.1f, 0.3f, 0.1f, 0.9f}},
        {{1, 1, 1, 0, 0.01f, 0, 1}},
        {{0, 0, 0, 0.5f, 3.0f, 1, 0}},       // minimum above maximum: the ramp falls
        {{0.5f, 0.5f, 0.5f, 5, 5, 0, 1}},    // everything inside the tolerance
        {{0, 0, 0, 0.3f, 0, 0.2f, 0.8f}},    // no fade: a hard key
        {{0, 0, 0, 0, 1.0f / 256, 0, 1}},    // a fade of 1
        {{0, 0, 0, 0.01f, 0.6f, 0, 1}},      // a fade of 153, not a power of two
        {{0, 0, 0, 0.2f, 700, 0.1f, 0.9f}},  // a fade far past the distances
        {{0, 0, 0, 0, 2.99f, 0.01f, 0.99f}}, // a fade of 765
        {{0.1f, 0.9f, 0.4f, 0.7f, 1.3f, 0.3f, 0.6f}},
    };
    // Where the ramp falls, the shift rounds down, not towards zero: with E 128 and F 768, 512
    // away gives 128 * -255 >> 8 = -128 and so alpha 255 - 128 = 127.
    for (const auto &k : keys) {
        std::vector<px> image = pixels;
        alphachroma(view(image, 41), k.key);
        EXPECT_EQ(image, keyed(pixels, k.key)) << k.key.tolerance << " " << k.key.fade;
    }
}

}
