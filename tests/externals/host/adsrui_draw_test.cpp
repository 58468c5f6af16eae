// The envelope editor's paint into an image surface: the snapped points
// against the margin and warp rules, then pixels read back for the handles'
// colours and fills, the corner marks and the switches that hide handles.
#include "externals/host/adsrui_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace zov_test {
namespace {

constexpr t_jrgba black{0, 0, 0, 1};
constexpr t_jrgba red{1, 0, 0, 1};
constexpr t_jrgba green{0, 1, 0, 1};
constexpr t_jrgba blue{0, 0, 1, 1};
constexpr t_jrgba white{1, 1, 1, 1};

struct picture {
    t_jsurface *s;
    picture(int w, int h) : s(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h)) {}
    ~picture() { jgraphics_surface_destroy(s); }
    void paint(const adsrui_values &v, const adsrui_look &look, adsrui_handle hover, adsrui_handle drag)
    {
        t_jgraphics *g = jgraphics_create(s);
        adsrui_paint(g, jgraphics_image_surface_get_width(s), jgraphics_image_surface_get_height(s), v, look, hover,
                     drag);
        jgraphics_destroy(g);
    }
    t_jrgba at(int x, int y) const
    {
        t_jrgba c{};
        jgraphics_image_surface_get_pixel(s, x, y, &c);
        return c;
    }
    // Pixels mostly of one primary: the handles' colours are told apart so.
    int count(double t_jrgba::*channel) const
    {
        int n = 0;
        for (int y = 0; y < jgraphics_image_surface_get_height(s); ++y)
            for (int x = 0; x < jgraphics_image_surface_get_width(s); ++x) {
                const t_jrgba c = at(x, y);
                const double sum = c.red + c.green + c.blue;
                if (c.*channel > 0.3 && c.*channel > 0.8 * sum)
                    ++n;
            }
        return n;
    }
};

constexpr adsrui_look look{black, red, green, blue, white, true, false};

TEST(adsrui_draw, points_snap_inside_the_margin)
{
    const adsrui_values v;
    const adsrui_pixel_points p = adsrui_pixels(v, 184, 68);
    const long columns[5] = {5, 5, 29, 121, 133}, rows[5] = {63, 5, 5, 5, 63};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p.column[i], columns[i]) << "P" << i;
        EXPECT_EQ(p.row[i], rows[i]) << "P" << i;
    }
    const struct {
        adsrui_handle h;
        double x, y;
    } diamonds[] = {{adsrui_attack_slope, 5.5, 34.5}, {adsrui_decay_slope, 17.5, 5.5}, {adsrui_release_slope, 127.5, 61.5}};
    for (const auto &d : diamonds) {
        const adsrui_point c = adsrui_slope_centre(v, d.h, 184, 68);
        EXPECT_EQ(c.x, d.x) << d.h;
        EXPECT_EQ(c.y, d.y) << d.h;
    }
    // The smallest box: inner area 90 x 40, the release from column 65.
    const adsrui_pixel_points small = adsrui_pixels(v, 100, 50);
    EXPECT_EQ(small.column[3], 65);
    EXPECT_EQ(small.row[0], 45);
    EXPECT_EQ(small.row[1], 5);
}

TEST(adsrui_draw, handles_take_their_state_colours)
{
    const adsrui_values v;
    // The final square spans 130.5 .. 135.5 and 60.5 .. 65.5: (132, 60) is
    // on its outline, (134, 61) inside, away from the line and the diamond.
    const struct {
        const char *name;
        adsrui_look look;
        adsrui_handle hover, drag;
        t_jrgba outline, inside;
    } rows[] = {
        {"plain", look, adsrui_none, adsrui_none, green, black},
        {"grabbed is filled", look, adsrui_none, adsrui_final, green, green},
        {"hovered", look, adsrui_final, adsrui_none, white, black},
        {"hover unused when inactive", {black, red, green, blue, white, false, false}, adsrui_final, adsrui_final, green,
         green},
    };
    for (const auto &r : rows) {
        picture pic(184, 68);
        pic.paint(v, r.look, r.hover, r.drag);
        const t_jrgba o = pic.at(132, 60), in = pic.at(134, 61);
        EXPECT_NEAR(o.red, r.outline.red, 0.05) << r.name;
        EXPECT_NEAR(o.green, r.outline.green, 0.05) << r.name;
        EXPECT_NEAR(in.green, r.inside.green, 0.05) << r.name;
        EXPECT_NEAR(in.red, r.inside.red, 0.05) << r.name;
    }
}

TEST(adsrui_draw, switches_hide_what_they_name)
{
    const adsrui_values v;
    picture plain(184, 68);
    plain.paint(v, look, adsrui_none, adsrui_none);
    EXPECT_GT(plain.count(&t_jrgba::blue), 0);
    EXPECT_NEAR(plain.at(4, 0).red, 0, 0.05);
    EXPECT_NEAR(plain.at(2, 61).green, 1, 0.05); // the initial square's outline
    // The attack at the bottom of its domain is one vertical line.
    for (int y = 8; y < 30; ++y)
        EXPECT_NEAR(plain.at(5, y).red, 1, 0.05) << y;

    adsrui_values hidden = v;
    hidden.show_slopehandles = false;
    hidden.enable_initial = false;
    adsrui_look bounds = look;
    bounds.show_bounds = true;
    picture pic(184, 68);
    pic.paint(hidden, bounds, adsrui_none, adsrui_none);
    EXPECT_EQ(pic.count(&t_jrgba::blue), 0);
    EXPECT_NEAR(pic.at(2, 61).green, 0, 0.05);
    EXPECT_NEAR(pic.at(5, 62).red, 1, 0.05); // the line still starts at P0
    for (auto [x, y] : {std::pair{4, 0}, {0, 4}, {179, 0}, {183, 4}, {179, 67}, {183, 63}, {4, 67}, {0, 63}})
        EXPECT_NEAR(pic.at(x, y).red, 1, 0.05) << x << "," << y;
    EXPECT_NEAR(pic.at(12, 0).red, 0, 0.05);
}

} // namespace
} // namespace zov_test
