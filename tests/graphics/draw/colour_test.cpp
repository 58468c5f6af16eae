#include "graphics/draw/draw_records.h"
#include "graphics/draw/jgraphics_juce.h"
#include "tests/graphics/draw/draw_fixture.h"

#include "zov/jcolor.h"
#include "zov/symbol.h"

#include <cmath>
#include <string>

namespace {

class colour_test : public zov_test::draw_test {};

TEST_F(colour_test, rgba_becomes_bytes_with_half_rounding_up)
{
    t_jrgba c{0.5, 1.2, -0.1, 1};
    EXPECT_EQ(juce_color_from_jrgba(&c), juce::Colour(0xff80ff00));
    t_jrgba back;
    jrgba_from_juce_color(juce::Colour(0x80ff0000), &back);
    EXPECT_EQ(back.red, 1);
    EXPECT_EQ(back.alpha, 128 / 255.0);
}

TEST_F(colour_test, clip_clamps_in_place)
{
    t_jrgba c{-1, 0.5, 2, 1.5};
    jgraphics_clip_rgba(&c);
    EXPECT_EQ(c.red, 0);
    EXPECT_EQ(c.green, 0.5);
    EXPECT_EQ(c.blue, 1);
    EXPECT_EQ(c.alpha, 1);
}

TEST_F(colour_test, overlay)
{
    t_jrgba base{1.5, -0.5, 0.3, 1};
    t_jrgba clear{0, 0, 1, 0};
    t_jrgba out;
    jgraphics_jrgba_overlay(&out, &base, &clear);
    EXPECT_EQ(out.red, 1.5);
    EXPECT_EQ(out.green, -0.5);
    t_jrgba opaque{0, 0, 1, 1};
    jgraphics_jrgba_overlay(&out, &base, &opaque);
    EXPECT_EQ(out.red, 0);
    EXPECT_EQ(out.blue, 1);
}

// Text too close in brightness to its background moves away from it:
// darker when bright, brighter when dark; text that stands out is kept.
TEST_F(colour_test, readable_text_moves_away_from_a_background_too_close_to_it)
{
    const juce::Colour light(245, 245, 245), dark(26, 26, 26), pale(200, 220, 255);
    const struct {
        const char *name;
        juce::Colour text, background, drawn;
    } cases[] = {
        {"white on light", juce::Colours::white, light, juce::Colours::white.darker(0.75f)},
        {"pale blue on light", pale, light, pale.darker(0.75f)},
        {"dark grey on dark", juce::Colour(51, 51, 51), dark, juce::Colour(51, 51, 51).brighter(0.75f)},
        {"grey on light", juce::Colour(122, 122, 122), light, juce::Colour(122, 122, 122)},
        {"white on dark", juce::Colours::white, dark, juce::Colours::white},
        {"black on light", juce::Colours::black, light, juce::Colours::black},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zov_draw::readable_on(c.text, c.background), c.drawn) << c.name;
}

TEST_F(colour_test, operations_go_through_juce_colours)
{
    t_jrgba grey{0.5, 0.5, 0.5, 1};
    t_jrgba black{0, 0, 0, 1};
    t_jrgba white{1, 1, 1, 1};
    juce::Colour g = juce_color_from_jrgba(&grey);
    struct op_case {
        const char *name;
        t_jrgba (*run)(const t_jrgba &, const t_jrgba &, const t_jrgba &);
        juce::Colour expected;
    };
    const op_case cases[] = {
        {"darker", [](const t_jrgba &c, const t_jrgba &, const t_jrgba &) { t_jrgba o; jgraphics_jrgba_darker(&o, &c, 0.5); return o; },
         g.darker(0.5f)},
        {"brighter", [](const t_jrgba &c, const t_jrgba &, const t_jrgba &) { t_jrgba o; jgraphics_jrgba_brighter(&o, &c, 0.5); return o; },
         g.brighter(0.5f)},
        {"contrasting", [](const t_jrgba &c, const t_jrgba &, const t_jrgba &) { t_jrgba o; jgraphics_jrgba_contrasting(&o, &c, 0.3); return o; },
         g.contrasting(0.3f)},
        {"contrastwith", [](const t_jrgba &, const t_jrgba &b, const t_jrgba &w) { t_jrgba o; jgraphics_jrgba_contrastwith(&o, &b, &w); return o; },
         juce::Colour::contrasting(juce::Colours::black, juce::Colours::white)},
        {"interpolate", [](const t_jrgba &, const t_jrgba &b, const t_jrgba &w) { t_jrgba o; jgraphics_jrgba_interpolate(&o, &b, &w, 0.25); return o; },
         juce::Colours::black.interpolatedWith(juce::Colours::white, 0.25f)},
        {"brightness_up", [](const t_jrgba &c, const t_jrgba &, const t_jrgba &) { t_jrgba o = c; jgraphics_jrgba_set_brightness(&o, 0.4); return o; },
         g.brighter(0.4f)},
        {"brightness_down", [](const t_jrgba &c, const t_jrgba &, const t_jrgba &) { t_jrgba o = c; jgraphics_jrgba_set_brightness(&o, -0.4); return o; },
         g.darker(0.4f)},
        {"brightness_zero", [](const t_jrgba &c, const t_jrgba &, const t_jrgba &) { t_jrgba o = c; jgraphics_jrgba_set_brightness(&o, 0); return o; },
         g},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        t_jrgba out = k.run(grey, black, white);
        EXPECT_EQ(juce_color_from_jrgba(&out), k.expected);
    }
}

TEST_F(colour_test, hsb_both_ways)
{
    t_jrgba red{1, 0, 0, 1};
    double h, s, b;
    jgraphics_jrgba_gethsb(&red, &h, &s, &b);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(b, 1);
    t_jrgba out;
    jgraphics_jrgba_fromhsb(&out, 1.0 / 3, 1, 1, 0.5);
    EXPECT_EQ(juce_color_from_jrgba(&out), juce::Colour(0x8000ff00));
}

TEST_F(colour_test, hex_text)
{
    t_jrgba red{1, 0, 0, 1};
    EXPECT_EQ(std::string(jgraphics_jrgba_tohexstring(&red, 0)), "FF0000");
    EXPECT_EQ(std::string(jgraphics_jrgba_tohexstring(&red, 1)), "FFFF0000");
}

TEST_F(colour_test, theme_colours_truncate_their_bytes)
{
    jcolor_initclass();
    t_jrgba on{0.5, 0.5, 0.5, 0.5};
    t_jrgba off{1, 0, 0, 1};
    jcolor_new(gensym("i51_twotone"), &on, &off, 0, "Two tone", "Test", "all");
    jcolor_new(gensym("i51_single"), &on, &off, JCOLOR_FLAG_NOOFFCOLOR, "Single", "Test", "all");
    juce::Colour c1, c2;
    jcolor_getjucecolors(gensym("i51_twotone"), c1, c2);
    EXPECT_EQ(c1.getRed(), 127);
    EXPECT_EQ(c1.getAlpha(), 128);
    EXPECT_EQ(c2, juce::Colour(0xffff0000));
    juce::Colour d1, d2 = juce::Colours::green;
    jcolor_getjucecolors(gensym("i51_single"), d1, d2);
    EXPECT_EQ(d1.getRed(), 127);
    EXPECT_EQ(d2, juce::Colours::green);
    juce::Colour e1 = juce::Colours::blue, e2 = juce::Colours::blue;
    jcolor_getjucecolors(gensym("i51_no_such_colour"), e1, e2);
    EXPECT_EQ(e1, juce::Colours::blue);
    EXPECT_EQ(e2, juce::Colours::blue);
}

struct matrix_case {
    const char *name;
    void (*make)(t_jmatrix *);
    double x, y;   // in
    double mx, my; // mapped
};

const matrix_case matrix_cases[] = {
    {"rotate", [](t_jmatrix *m) { jgraphics_matrix_init_rotate(m, juce::MathConstants<double>::halfPi); }, 1, 0, 0, 1},
    {"multiply_a_first",
     [](t_jmatrix *m) {
         t_jmatrix t, s;
         jgraphics_matrix_init_translate(&t, 10, 0);
         jgraphics_matrix_init_scale(&s, 2, 2);
         jgraphics_matrix_multiply(m, &t, &s);
     },
     0, 0, 20, 0},
    {"multiply_into_an_input",
     [](t_jmatrix *m) {
         t_jmatrix s;
         jgraphics_matrix_init_translate(m, 10, 0);
         jgraphics_matrix_init_scale(&s, 2, 2);
         jgraphics_matrix_multiply(m, m, &s);
     },
     0, 0, 20, 0},
    {"translate_after_scale",
     [](t_jmatrix *m) {
         jgraphics_matrix_init_scale(m, 2, 2);
         jgraphics_matrix_translate(m, 10, 0);
     },
     1, 0, 12, 0},
    {"scale_after_translate",
     [](t_jmatrix *m) {
         jgraphics_matrix_init_translate(m, 1, 0);
         jgraphics_matrix_scale(m, 3, 3);
     },
     1, 1, 6, 3},
    {"rotate_after",
     [](t_jmatrix *m) {
         jgraphics_matrix_init_identity(m);
         jgraphics_matrix_rotate(m, juce::MathConstants<double>::pi);
     },
     1, 0, -1, 0},
    {"invert",
     [](t_jmatrix *m) {
         jgraphics_matrix_init(m, 2, 0, 0, 4, 10, 20);
         jgraphics_matrix_invert(m);
     },
     12, 24, 1, 1},
};

TEST_F(colour_test, matrices_map_points)
{
    for (const auto &k : matrix_cases) {
        SCOPED_TRACE(k.name);
        t_jmatrix m;
        k.make(&m);
        double x = k.x, y = k.y;
        jgraphics_matrix_transform_point(&m, &x, &y);
        EXPECT_NEAR(x, k.mx, 1e-5);
        EXPECT_NEAR(y, k.my, 1e-5);
    }
}

TEST_F(colour_test, init_stores_doubles_exactly)
{
    t_jmatrix m;
    jgraphics_matrix_init(&m, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6);
    EXPECT_EQ(m.xx, 0.1);
    EXPECT_EQ(m.y0, 0.6);
    jgraphics_matrix_translate(&m, 0, 0); // through floats
    EXPECT_EQ(m.xx, static_cast<double>(0.1f));
}

}
