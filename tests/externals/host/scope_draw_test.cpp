// The scope's drawing steps painted into an image surface and read back:
// grid columns and rows from the step and offset rules, waveform extents
// from the value mapping, and the decay's fixed-point fading.
#include "externals/host/scope_draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zov_test {
namespace {

constexpr t_jrgba black{0, 0, 0, 1};
constexpr t_jrgba white{1, 1, 1, 1};

struct picture {
    t_jsurface *s;
    picture(int w, int h) : s(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h)) {}
    ~picture() { jgraphics_surface_destroy(s); }
    template <class Draw> void draw(Draw &&d)
    {
        t_jgraphics *g = jgraphics_create(s);
        d(g);
        jgraphics_destroy(g);
    }
    t_jrgba at(int x, int y) const
    {
        t_jrgba c{};
        jgraphics_image_surface_get_pixel(s, x, y, &c);
        return c;
    }
    // Columns of row y whose red is above one half.
    std::vector<int> lit_columns(int y) const
    {
        std::vector<int> out;
        for (int x = 0; x < jgraphics_image_surface_get_width(s); ++x)
            if (at(x, y).red > 0.5)
                out.push_back(x);
        return out;
    }
    std::vector<int> lit_rows(int x) const
    {
        std::vector<int> out;
        for (int y = 0; y < jgraphics_image_surface_get_height(s); ++y)
            if (at(x, y).red > 0.5)
                out.push_back(y);
        return out;
    }
    // Rows of column x with any paint at all.
    std::vector<int> painted_rows(int x) const
    {
        std::vector<int> out;
        for (int y = 0; y < jgraphics_image_surface_get_height(s); ++y)
            if (at(x, y).alpha > 0.05)
                out.push_back(y);
        return out;
    }
};

scope_background_look grid_look(long grid, long h, long v, double line_width)
{
    return scope_background_look{black, white, 0, grid, h, v, line_width};
}

TEST(scope_draw, grid_lines_fall_on_the_step_less_the_offset)
{
    struct {
        long grid, h, v;
        double line_width;
        std::vector<int> columns; // lit in row 30
        std::vector<int> rows;    // lit in column 10
    } cases[] = {
        // 184 / 4 = 46: lines at 45.5, 91.5, 137.5.
        {scope_grid_horizontal, 4, 3, 1, {45, 91, 137}, {}},
        // Width 2, offset 0: lines over 45-46, 91-92, 137-138.
        {scope_grid_horizontal, 4, 3, 2, {45, 46, 91, 92, 137, 138}, {}},
        {scope_grid_horizontal, 1, 3, 1, {}, {}},
        // 68 / 3 rounds to 23: lines at 22.5 and 45.5.
        {scope_grid_vertical, 4, 3, 1, {}, {22, 45}},
        {scope_grid_vertical, 4, 1, 1, {}, {}},
        {scope_grid_both, 2, 2, 1, {91}, {33}},
        {scope_grid_off, 4, 3, 1, {}, {}},
    };
    for (const auto &c : cases) {
        picture p(184, 68);
        p.draw([&](t_jgraphics *g) { scope_draw_background(g, 184, 68, grid_look(c.grid, c.h, c.v, c.line_width)); });
        std::vector<int> columns = p.lit_columns(30), rows = p.lit_rows(10);
        if (c.grid == scope_grid_both) {
            EXPECT_EQ(p.lit_columns(10), c.columns); // the grid's crossing rows aside
            EXPECT_EQ(p.lit_rows(50), c.rows);
            continue;
        }
        EXPECT_EQ(columns, c.columns) << c.grid << " " << c.h << " " << c.line_width;
        EXPECT_EQ(rows, c.rows) << c.grid << " " << c.v;
    }
}

TEST(scope_draw, the_background_fills_the_rounded_box)
{
    picture p(184, 68);
    scope_background_look look = grid_look(scope_grid_off, 4, 3, 1);
    look.background = t_jrgba{0, 0, 1, 1};
    look.rounded = 9;
    p.draw([&](t_jgraphics *g) { scope_draw_background(g, 184, 68, look); });
    EXPECT_DOUBLE_EQ(p.at(92, 34).blue, 1.0);
    EXPECT_LT(p.at(0, 0).alpha, 0.2); // the corner lies outside the oval
}

std::vector<scope_column> constant(size_t n, double high, double low)
{
    return std::vector<scope_column>(n, scope_column{high, low});
}

scope_waveform_look wave_look(double low, double high, long smooth)
{
    return scope_waveform_look{white, 1, low, high, smooth};
}

TEST(scope_draw, waveform_maps_the_range_onto_the_height)
{
    struct {
        double low, high;
        long smooth;
        double maximum, minimum;
        int first_row, last_row; // rows painted in column 50
    } cases[] = {
        // Off: a vertical stroke from y(0.5) = 17 to y(-0.5) = 51.
        {-1, 1, scope_smooth_off, 0.5, -0.5, 16, 51},
        // Type 2 on a constant: the straight mid-line at 34.
        {-1, 1, scope_smooth_type2, 0.5, 0.5 - 1, 33, 34},
        // Equal ends: every value on the bottom edge.
        {0.3, 0.3, scope_smooth_off, 0.9, -0.9, 67, 67},
        // Reversed ends: 0.9 near the bottom (y 64.6) instead of the top.
        {1, -1, scope_smooth_type2, 0.9, 0.9, 64, 65},
        {-1, 1, scope_smooth_type2, 0.9, 0.9, 2, 3}, // y 3.4
    };
    for (const auto &c : cases) {
        picture p(184, 68);
        p.draw([&](t_jgraphics *g) {
            scope_draw_waveform(g, 184, 68, constant(185, c.maximum, c.minimum), wave_look(c.low, c.high, c.smooth));
        });
        const std::vector<int> rows = p.painted_rows(50);
        ASSERT_FALSE(rows.empty()) << c.low << " " << c.high << " " << c.smooth;
        EXPECT_EQ(rows.front(), c.first_row) << c.low << " " << c.high << " " << c.smooth;
        EXPECT_EQ(rows.back(), c.last_row) << c.low << " " << c.high << " " << c.smooth;
    }
}

TEST(scope_draw, smoothing_off_strokes_each_column_over_its_extent)
{
    // Columns alternate between a short and a tall extent.
    std::vector<scope_column> columns;
    for (int i = 0; i < 185; ++i)
        columns.push_back(i % 2 ? scope_column{0.5, -0.5} : scope_column{0.1, -0.1});
    picture p(184, 68);
    p.draw([&](t_jgraphics *g) { scope_draw_waveform(g, 184, 68, columns, wave_look(-1, 1, scope_smooth_off)); });
    // Between two strokes (x 50.5 to 51.5) only the joins at their ends paint.
    const std::vector<int> tall = p.painted_rows(51);
    ASSERT_FALSE(tall.empty());
    EXPECT_LE(tall.front(), 17);
    EXPECT_GE(tall.back(), 50);
}

TEST(scope_draw, decay_keeps_the_part_of_the_time_left)
{
    struct {
        double decay_time;
        int64_t elapsed;
        uint32_t k;
    } cases[] = {
        {500, 16, static_cast<uint32_t>(484.0 / 500 * 65536)},
        {500, 0, 65536},  // below a millisecond: unchanged
        {500, 600, 0},
        {500, -5, 65536}, // a clock step back keeps at most all of it
        {0, 16, 0},
        {-20, 16, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scope_decay_factor(c.decay_time, c.elapsed), c.k) << c.decay_time << " " << c.elapsed;

    unsigned char decay[] = {200, 200, 0, 255};
    const unsigned char wave[] = {10, 150, 7, 0};
    scope_decay_blend(decay, wave, 4, 32768);
    EXPECT_EQ(std::vector<int>(decay, decay + 4), (std::vector<int>{100, 150, 7, 127}));
    // A factor of 0 (the first pass) copies the waveform.
    scope_decay_blend(decay, wave, 4, 0);
    EXPECT_EQ(std::vector<int>(decay, decay + 4), (std::vector<int>{10, 150, 7, 0}));
}

}
}
